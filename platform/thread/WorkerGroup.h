#pragma once
// The owner of a module's worker threads. Every worker runs on a thread of its own that the
// group keeps and joins: nothing is detached, so a close can wait for the workers before it
// frees what they use. The group says how many run, waits for all within a time, and refuses
// new starts once it is closing.
//
// The group's destructor closes it and joins every worker, however long they take. An owner
// that may not wait without a bound waits with waitAll() first; a group whose workers may still
// run when the process ends is made by forProcess(): a worker still running after the close's
// wait then ends with the process.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace workers {

class Group {
public:
    Group() = default;
    ~Group();
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    // A group that is never destroyed, for a module's workers that the close waits for within
    // a time, or not at all.
    static Group &forProcess();

    // Starts `work` on a thread of the group. False, and nothing started, once the group is
    // closing, when `atMost` workers run already, or when no thread can be made.
    bool start(std::function<void()> work, int atMost = 0);

    // Workers running now: started ones whose work has not ended, and the threads a Member counts.
    int running() const;

    // Waits at most `timeout` for every running worker to end; true when none runs any more.
    // A worker that ended has also left its thread (its thread-local objects are gone).
    bool waitAll(std::chrono::milliseconds timeout);

    // From now on start() refuses; running workers go on.
    void close();
    bool closing() const;

    // Counts the calling thread as one of the group's workers while it lives: work of the
    // group's owner that runs on a thread the group did not start (a connection thread).
    class Member {
    public:
        explicit Member(Group &group);
        ~Member();
        Member(const Member &) = delete;
        Member &operator=(const Member &) = delete;

    private:
        Group &group_;
    };

private:
    struct Worker {
        std::thread thread;
        bool ended = false;
    };

    void run(std::list<Worker>::iterator self, std::function<void()> &work);
    // Joins the threads of the workers that ended; the lock is let go meanwhile.
    void reap(std::unique_lock<std::mutex> &lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Worker> workers_;
    int running_ = 0;
    // Threads of ended workers that a reap has taken out of the list and is joining.
    int joining_ = 0;
    bool closing_ = false;
};

}  // namespace workers
