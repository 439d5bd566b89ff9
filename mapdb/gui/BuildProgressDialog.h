#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress dialog of the database rebuild: a bar in whole percent and the counter of
// keys done against all keys ("%05X/%05X"). It only draws: the window feeds it the build's
// counter as the job runner polls it (every 500 ms) and closes it when the job has handed
// its result back. "中止" (or Escape, or closing the dialog) rejects it, which the window
// takes as the cancel of the rebuild.
class BuildProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BuildProgressDialog(QWidget* parent = nullptr);

    bool cancelled() const { return m_cancelled; }
    QString counterText() const;
    int percent() const;
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    // Shows the keys done so far; the bar never moves back.
    void showProgress(std::uint64_t done);
    void reject() override;

private:
    QProgressBar* m_bar;
    QLabel* m_counter;
    QPushButton* m_cancelButton;
    int m_shownPercent = 0;
    bool m_cancelled = false;
};
