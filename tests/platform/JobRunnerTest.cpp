/*
 * Checks JobRunner, which runs one work function on a worker thread and hands its return value to
 * a done callback on the thread that started it, then emits finished. The work gets a stop_token
 * and a Progress counter; the runner polls the counter and emits progressChanged. The cases cover
 * one job at a time, a stop request that still delivers a result, and stopAndJoin or destruction,
 * after which done is not called even if a result was already posted. QSignalSpy::wait and the
 * QTRY macro run the event loop that delivers results and timer ticks.
 */
#include "platform/gui/JobRunner.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(JobRunner, HandsTheResultBackOnTheWindowThread)
{
    JobRunner runner;
    const auto windowThread = std::this_thread::get_id();
    std::thread::id doneThread;
    std::string result;
    QSignalSpy finished(&runner, &JobRunner::finished);
    ASSERT_TRUE(runner.start(
        [](std::stop_token, JobRunner::Progress& progress) {
            // The value written before returning can still be read through progress() after the
            // job finishes.
            progress = 7;
            return std::string("done");
        },
        [&](std::string value) {
            doneThread = std::this_thread::get_id();
            result = std::move(value);
        }));
    EXPECT_TRUE(runner.isRunning());
    // wait runs the event loop, which is how the result reaches the window thread.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(result, "done");
    EXPECT_EQ(doneThread, windowThread);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.progress(), 7u);
}

TEST(JobRunner, RefusesASecondJobWhileOneRuns)
{
    JobRunner runner;
    std::atomic<bool> release { false };
    int done = 0;
    ASSERT_TRUE(runner.start(
        [&](std::stop_token, JobRunner::Progress&) {
            while (!release)
                std::this_thread::yield();
        },
        [&] { ++done; }));
    // A second start while a job runs returns false, and its callback is dropped, so done ends at
    // 1, not 11.
    EXPECT_FALSE(runner.start([](std::stop_token, JobRunner::Progress&) {}, [&] { done += 10; }));
    release = true;
    // The spy can be made after release because finished is only emitted from the event loop that
    // wait runs.
    QSignalSpy finished(&runner, &JobRunner::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(done, 1);
    // Free again: a new job runs.
    ASSERT_TRUE(runner.start([](std::stop_token, JobRunner::Progress&) {}, [&] { done += 100; }));
    ASSERT_TRUE(finished.wait(5000));
    // The total is 1 from the first job plus 100 from the third; the refused job adds nothing.
    EXPECT_EQ(done, 101);
}

TEST(JobRunner, PollsTheProgressCounter)
{
    JobRunner runner;
    // A 5 ms poll interval makes progressChanged arrive soon after the work sets the counter.
    runner.setPollInterval(std::chrono::milliseconds(5));
    std::atomic<bool> release { false };
    QSignalSpy progress(&runner, &JobRunner::progressChanged);
    ASSERT_TRUE(runner.start(
        [&](std::stop_token, JobRunner::Progress& counter) {
            counter = 42;
            while (!release)
                std::this_thread::yield();
        },
        [] {}));
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 5000);
    // The first argument of the first emission carries the polled counter value.
    EXPECT_EQ(progress.first().first().value<std::uint64_t>(), 42u);
    release = true;
    QSignalSpy finished(&runner, &JobRunner::finished);
    ASSERT_TRUE(finished.wait(5000));
}

TEST(JobRunner, RequestStopReachesTheWorkAndDoneStillRuns)
{
    JobRunner runner;
    bool stopped = false;
    QSignalSpy finished(&runner, &JobRunner::finished);
    ASSERT_TRUE(runner.start(
        [](std::stop_token stop, JobRunner::Progress&) {
            while (!stop.stop_requested())
                std::this_thread::yield();
            return true;
        },
        [&](bool value) { stopped = value; }));
    runner.requestStop();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(stopped);
}

TEST(JobRunner, StopAndJoinDropsTheResult)
{
    int done = 0;
    JobRunner runner;
    ASSERT_TRUE(runner.start(
        [](std::stop_token stop, JobRunner::Progress&) {
            while (!stop.stop_requested())
                std::this_thread::yield();
        },
        [&] { ++done; }));
    // stopAndJoin requests a stop and waits for the thread, so isRunning is false when it returns.
    runner.stopAndJoin();
    EXPECT_FALSE(runner.isRunning());
    // The joined worker posted its result before it returned; delivering it calls nothing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
}

TEST(JobRunner, DestroyingTheRunnerStopsAndJoinsTheJob)
{
    int done = 0;
    std::atomic<bool> stopSeen { false };
    std::atomic<bool> workReturned { false };
    auto runner = std::make_unique<JobRunner>();
    ASSERT_TRUE(runner->start(
        [&](std::stop_token stop, JobRunner::Progress& progress) {
            while (!stop.stop_requested())
                std::this_thread::yield();
            stopSeen = true;
            // Some work after the stop: the runner must wait for it, counter and all.
            for (int i = 0; i < 10000; ++i) {
                progress.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::yield();
            }
            workReturned = true;
        },
        [&] { ++done; }));
    // Destroying the runner must request a stop and wait for all the work after it, so both flags
    // are already true when reset returns.
    runner.reset();
    EXPECT_TRUE(stopSeen);
    EXPECT_TRUE(workReturned);
    // Nothing is called afterwards.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, 0);
}

}
