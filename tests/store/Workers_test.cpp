// SPDX-License-Identifier: GPL-3.0-or-later

// The threads kept for tasks: every task of a call runs once and has ended when
// the call returns, however many threads there are and when two threads call
// at once.

#include "store/Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Runs `count` tasks on `threads` threads; false unless each ran exactly once.
bool EachRanOnce(size_t count, size_t threads)
{
    std::vector<std::atomic<int>> runs(count);
    RunTasks(count, threads, [&](size_t task) { runs[task].fetch_add(1); });
    for (const std::atomic<int>& ran : runs)
        if (ran.load() != 1)
            return false;
    return true;
}

TEST(Workers, EveryTaskRunsOnceAndHasEndedWhenTheCallReturns)
{
    const size_t sizes[][2] = {{0, 4}, {1, 4}, {5, 1}, {3, 8}, {64, 4}, {64, 8}};
    for (const auto& [count, threads] : sizes)
        for (int call = 0; call < 50; ++call)
            ASSERT_TRUE(EachRanOnce(count, threads))
                << count << " tasks, " << threads << " threads";

    // Two callers at once: one has the threads, the other runs its tasks alone.
    std::atomic<bool> ok{true};
    std::vector<std::thread> callers;
    callers.reserve(2);
    for (int c = 0; c < 2; ++c)
        callers.emplace_back([&] {
            for (int call = 0; call < 200; ++call)
                if (!EachRanOnce(16, 4))
                    ok = false;
        });
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_TRUE(ok.load());
}

} // namespace
