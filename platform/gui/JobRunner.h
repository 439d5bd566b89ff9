#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

// Runs a window's background work, one job at a time. The work runs on a worker thread and
// gets a stop token and an atomic progress counter; a timer on the window's thread polls the
// counter (progressChanged); the result comes back to the window's thread by a queued call
// and is handed to the job's done function there. Stopping a job (stopAndJoin, or destroying
// the runner when its window closes) requests the stop, joins the worker and drops the
// result: done is then never called.
class JobRunner : public QObject
{
    Q_OBJECT

public:
    using Progress = std::atomic<std::uint64_t>;

    explicit JobRunner(QObject* parent = nullptr);
    ~JobRunner() override;

    // Starts work(std::stop_token, Progress&) on a worker thread; done(result) runs on this
    // object's thread once the work has returned (done() without an argument for work that
    // returns nothing). false, and nothing started, while another job runs.
    template <class Work, class Done> [[nodiscard]] bool start(Work work, Done done);

    bool isRunning() const { return m_running; }
    // Asks the running job to stop; its done still runs when the work returns.
    void requestStop();
    // Asks the running job to stop and waits for its worker; its done is never called.
    void stopAndJoin();

    std::uint64_t progress() const { return m_progress.load(std::memory_order_relaxed); }
    void setPollInterval(std::chrono::milliseconds interval);

signals:
    void started();
    // The progress counter, as polled on the window's thread while the job runs.
    void progressChanged(std::uint64_t value);
    // After the job's done function has run (not after stopAndJoin).
    void finished();

private:
    void begin();
    void pollProgress();
    // Called on the window's thread by the worker's queued call: joins the worker and returns
    // whether the job's result is still wanted.
    bool end(std::uint64_t generation);

    std::jthread m_worker;
    Progress m_progress { 0 };
    std::uint64_t m_lastPolled = 0;
    std::uint64_t m_generation = 0;
    bool m_running = false;
    QTimer m_poll;
};

template <class Work, class Done> bool JobRunner::start(Work work, Done done)
{
    if (m_running)
        return false;
    begin();
    const std::uint64_t generation = m_generation;
    // The done function travels through Qt's queued call, which copies; keep it in one place.
    auto onDone = std::make_shared<Done>(std::move(done));
    m_worker = std::jthread([this, generation, onDone, work = std::move(work)](std::stop_token stop) mutable {
        using Result = std::invoke_result_t<Work&, std::stop_token, Progress&>;
        if constexpr (std::is_void_v<Result>) {
            work(stop, m_progress);
            QMetaObject::invokeMethod(
                this,
                [this, generation, onDone] {
                    if (end(generation)) {
                        (*onDone)();
                        emit finished();
                    }
                },
                Qt::QueuedConnection);
        } else {
            auto result = std::make_shared<Result>(work(stop, m_progress));
            QMetaObject::invokeMethod(
                this,
                [this, generation, onDone, result] {
                    if (end(generation)) {
                        (*onDone)(std::move(*result));
                        emit finished();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    emit started();
    return true;
}
