#include "platform/gui/JobRunner.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <atomic>
#include <thread>

// The ThreadSanitizer canary, built and run in the tsan tree only. A job on a window's job
// runner and a slot of that window, called through Qt's event queue, both write one counter
// with nothing ordering them: a data race in the project's own code, in a slot's usual stack
// (Qt's event loop, the queued call's event and slot object). The test passes only when
// ThreadSanitizer reports it with both functions below in the report, so the suppressions kept
// for Qt's own threads can never hide a race in a window's slot.
class CanaryWindow : public QWidget
{
    Q_OBJECT

public:
    JobRunner jobs { this };
    // Written by the job and by the slot, unguarded on purpose.
    int count = 0;
    // The two steps of the race, relaxed only, so that ThreadSanitizer sees no ordering
    // through them: the job writes once the slot runs, the slot writes once the job has. The
    // job's write then falls inside the slot, after the last moment (the window's event loop
    // reading its wake-up) that could order it before; so the race is there on every run.
    // Each on a cache line of its own: the slot's many loads must not push the job's write
    // out of the sanitizer's record of the counter's memory.
    alignas(64) std::atomic<bool> slotEntered { false };
    alignas(64) std::atomic<bool> jobWrote { false };

    void countFromTheJob()
    {
        while (!slotEntered.load(std::memory_order_relaxed))
            std::this_thread::yield();
        ++count;
        jobWrote.store(true, std::memory_order_relaxed);
    }

public slots:
    void countFromTheWindow()
    {
        slotEntered.store(true, std::memory_order_relaxed);
        while (!jobWrote.load(std::memory_order_relaxed))
            std::this_thread::yield();
        ++count;
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication app(argc, argv);
    CanaryWindow window;
    QObject::connect(&window.jobs, &JobRunner::finished, &app, &QApplication::quit);
    if (!window.jobs.start([&window](std::stop_token, JobRunner::Progress&) { window.countFromTheJob(); }, [] {}))
        return 1;
    QMetaObject::invokeMethod(&window, &CanaryWindow::countFromTheWindow, Qt::QueuedConnection);
    return QApplication::exec();
}

#include "TsanCanary.moc"
