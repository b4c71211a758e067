/*
 * Runs each piece of work on a thread of its own, to be joined later from another one. A thread
 * cannot join itself, so run only marks its entry as ended, and a later start, waitAll or the
 * destructor collects it through reap. mutex_ guards the list, the counts and closing_; changed_
 * is signalled whenever running_ or joining_ falls.
 */
#include "platform/thread/WorkerGroup.h"

#include <system_error>
#include <vector>

namespace workers {

Group::~Group()
{
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.wait(lock, [this] { return running_ == 0; });
    reap(lock);
    changed_.wait(lock, [this] { return joining_ == 0; });
}

Group &Group::forProcess()
{
    return *new Group;
}

bool Group::start(std::function<void()> work, int atMost)
{
    std::unique_lock lock(mutex_);
    // reap may let go of the lock, so closing_ and the limit are checked after it. With atMost 2
    // and two running the start is refused; 0 sets no limit.
    reap(lock);
    if (closing_ || (atMost > 0 && running_ >= atMost))
        return false;
    // A list keeps this iterator valid while other entries come and go.
    const auto self = workers_.emplace(workers_.end());
    try {
        self->thread = std::thread([this, self, work = std::move(work)]() mutable { run(self, work); });
    } catch (const std::system_error &) {
        workers_.erase(self);
        return false;
    }
    // The lock is still held, so the worker cannot lower running_ before it is raised here.
    ++running_;
    return true;
}

void Group::run(std::list<Worker>::iterator self, std::function<void()> &work)
{
    {
        // The work and what it holds go before the worker counts as ended.
        const std::function<void()> mine = std::move(work);
        mine();
    }
    std::lock_guard lock(mutex_);
    self->ended = true;
    --running_;
    changed_.notify_all();
}

void Group::reap(std::unique_lock<std::mutex> &lock)
{
    std::vector<std::thread> ended;
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->ended) {
            ended.push_back(std::move(it->thread));
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    if (ended.empty())
        return;
    joining_ += int(ended.size());
    lock.unlock();
    // An ended worker only leaves its thread now: this join is short.
    for (std::thread &thread : ended)
        thread.join();
    lock.lock();
    joining_ -= int(ended.size());
    changed_.notify_all();
}

int Group::running() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

bool Group::waitAll(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, deadline, [this] { return running_ == 0; }))
        return false;
    reap(lock);
    // Covers threads that a reap in another call has taken out of the list and is still joining.
    // Both waits share one deadline.
    return changed_.wait_until(lock, deadline, [this] { return running_ == 0 && joining_ == 0; });
}

void Group::close()
{
    std::lock_guard lock(mutex_);
    closing_ = true;
}

bool Group::closing() const
{
    std::lock_guard lock(mutex_);
    return closing_;
}

Group::Member::Member(Group &group) : group_(group)
{
    std::lock_guard lock(group_.mutex_);
    ++group_.running_;
}

Group::Member::~Member()
{
    std::lock_guard lock(group_.mutex_);
    --group_.running_;
    group_.changed_.notify_all();
}

}  // namespace workers
