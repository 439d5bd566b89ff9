/*
 * Tests that platform::StopFlag reports the stop state of whatever it was made from, whether a
 * StopRequest, an atomic bool or a std::stop_token, and that workerThreads turns a requested count
 * into a thread count.
 */
#include "platform/StopFlag.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <thread>

namespace {

TEST(StopFlag, FollowsTheFlagOrTheTokenItViews)
{
    // A default-constructed flag has no source and never reports a stop.
    EXPECT_FALSE(platform::StopFlag().stop_requested());

    platform::StopRequest request;
    const platform::StopFlag fromRequest = request.flag();
    std::atomic<bool> raw { false };
    // The flag views raw rather than copying its value, as the later check after raw.store shows.
    const platform::StopFlag fromAtomic = raw;
    std::stop_source source;
    const platform::StopFlag fromToken = source.get_token();
    EXPECT_FALSE(fromRequest.stop_requested());
    EXPECT_FALSE(fromAtomic.stop_requested());
    EXPECT_FALSE(fromToken.stop_requested());

    // Copies taken before the request see it: a job holds its flag by value.
    request.request_stop();
    raw.store(true);
    source.request_stop();
    EXPECT_TRUE(fromRequest.stop_requested());
    EXPECT_TRUE(request.stop_requested());
    EXPECT_TRUE(fromAtomic.stop_requested());
    EXPECT_TRUE(fromToken.stop_requested());
}

TEST(WorkerThreads, TakesTheCountAskedForOrEveryCore)
{
    EXPECT_EQ(platform::workerThreads(1), 1);
    EXPECT_EQ(platform::workerThreads(7), 7);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // Zero asks for one thread per core; hardware_concurrency may report 0 when unknown, and then
    // one thread is expected.
    EXPECT_EQ(platform::workerThreads(0), cores > 0 ? cores : 1);
    // A negative count is treated exactly like zero.
    EXPECT_EQ(platform::workerThreads(-3), platform::workerThreads(0));
}

}
