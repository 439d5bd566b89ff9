#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The progress dialog of the database rebuild: a bar in whole percent and the counter of
// keys done against all keys ("%05X/%05X"), refreshed every 500 ms from the builder's
// counter. "中止" (or Escape, or closing the dialog) cancels the rebuild at once; when the
// build has finished, the next refresh closes the dialog.
class BuildProgressDialog : public QDialog
{
    Q_OBJECT

public:
    BuildProgressDialog(
        std::function<std::uint32_t()> progress, std::function<bool()> finished, QWidget* parent = nullptr);

    bool cancelled() const { return m_cancelled; }
    QString counterText() const;
    int percent() const;
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    // One refresh (the timer calls it every 500 ms).
    void tick();
    void reject() override;

private:
    std::function<std::uint32_t()> m_progress;
    std::function<bool()> m_finished;
    QProgressBar* m_bar;
    QLabel* m_counter;
    QPushButton* m_cancelButton;
    QTimer* m_timer;
    int m_shownPercent = 0;
    bool m_cancelled = false;
};
