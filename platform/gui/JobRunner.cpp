#include "platform/gui/JobRunner.h"

JobRunner::JobRunner(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(std::chrono::milliseconds(50));
    connect(&m_poll, &QTimer::timeout, this, &JobRunner::pollProgress);
}

JobRunner::~JobRunner()
{
    // The queued call of a job that ends now is dropped with this object.
    stopAndJoin();
}

void JobRunner::setPollInterval(std::chrono::milliseconds interval) { m_poll.setInterval(interval); }

void JobRunner::begin()
{
    if (m_worker.joinable())
        m_worker.join();
    ++m_generation;
    m_progress.store(0, std::memory_order_relaxed);
    m_lastPolled = 0;
    m_running = true;
    m_poll.start();
}

void JobRunner::requestStop()
{
    if (m_running)
        m_worker.request_stop();
}

void JobRunner::stopAndJoin()
{
    if (m_worker.joinable()) {
        m_worker.request_stop();
        m_worker.join();
    }
    // A result already queued belongs to an older generation and is ignored.
    ++m_generation;
    m_running = false;
    m_poll.stop();
}

void JobRunner::pollProgress()
{
    const std::uint64_t value = progress();
    if (value != m_lastPolled) {
        m_lastPolled = value;
        emit progressChanged(value);
    }
}

bool JobRunner::end(std::uint64_t generation)
{
    if (generation != m_generation)
        return false;
    // The worker has posted its result and is returning.
    if (m_worker.joinable())
        m_worker.join();
    m_running = false;
    m_poll.stop();
    pollProgress();
    return true;
}
