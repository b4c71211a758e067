// The owner of worker threads: what it counts, what it refuses, and that its waits end only
// once the workers have left their threads.

#include "platform/thread/WorkerGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A worker held until the test lets it go.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::function<void()> holdThen(std::function<void()> after = {})
    {
        return [f = opened, after] {
            f.wait();
            if (after)
                after();
        };
    }
};

// Set by a thread-local object's destructor: the worker's thread itself has ended.
std::atomic<int> threadsLeft{0};
struct LeavesWithThread {
    ~LeavesWithThread() { ++threadsLeft; }
};

}  // namespace

TEST(WorkerGroup, CountsItsWorkersAndItsWaitEndsOnlyWhenTheyHaveLeftTheirThreads)
{
    workers::Group group;
    Gate gate;
    threadsLeft = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(group.start(gate.holdThen([] {
            thread_local LeavesWithThread mark;
            (void)mark;
        })));
    }
    {
        workers::Group::Member foreign(group);
        EXPECT_EQ(group.running(), 9);
        EXPECT_FALSE(group.waitAll(50ms));
        gate.open.set_value();
        // A thread the group did not start counts as long as it says so.
        EXPECT_FALSE(group.waitAll(50ms));
    }
    ASSERT_TRUE(group.waitAll(60s));
    EXPECT_EQ(group.running(), 0);
    EXPECT_EQ(threadsLeft.load(), 8);
}

TEST(WorkerGroup, RefusesOnceClosingAndBeyondItsLimit)
{
    workers::Group group;
    Gate gate;
    ASSERT_TRUE(group.start(gate.holdThen(), 1));
    EXPECT_FALSE(group.start([] {}, 1));
    EXPECT_TRUE(group.start(gate.holdThen(), 2));
    group.close();
    EXPECT_TRUE(group.closing());
    std::atomic<bool> ran{false};
    EXPECT_FALSE(group.start([&ran] { ran = true; }));
    EXPECT_EQ(group.running(), 2);
    gate.open.set_value();
    ASSERT_TRUE(group.waitAll(60s));
    EXPECT_FALSE(ran.load());
}

TEST(WorkerGroup, WhatAWorkerUsesMayGoOnceTheGroupIsDestroyed)
{
    auto used = std::make_unique<std::atomic<int>>(0);
    {
        workers::Group group;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(group.start([p = used.get()] {
                std::this_thread::sleep_for(50ms);
                ++*p;
            }));
        }
    }
    EXPECT_EQ(used->load(), 4);
    used.reset();
}

TEST(WorkerGroup, TheWorkAndWhatItHoldsGoBeforeTheWorkerCountsAsEnded)
{
    workers::Group group;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    ASSERT_TRUE(group.start([held = std::move(held)] {}));
    ASSERT_TRUE(group.waitAll(60s));
    EXPECT_TRUE(watch.expired());
}
