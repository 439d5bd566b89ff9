#pragma once

#include "platform/TextScan.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down arrow pair bound to an edit box (its buddy): the arrows, and the Up and Down keys
// while the edit has the focus, step the number in the edit by the increment within
// minimum..maximum, without wrapping, by setting the edit's text (which runs the edit's change
// handler). The up arrow adds the increment, so a negative increment makes it count down.
// Typed text is never limited; a text that is no number leaves the last position as the start.
class UpDownControl : public QWidget
{
    Q_OBJECT
public:
    // Where a step starts when the edit holds a number (textscan::arrowStep); in range, the
    // edit's text is selected after the step, ready to be typed over.
    using StepStart = textscan::StepStart;

    UpDownControl(QLineEdit* buddy, QWidget* parent, StepStart start = StepStart::TypedNumber);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void setIncrement(int increment) { m_increment = increment; }
    int increment() const { return m_increment; }
    // The last value set through the control or read from the edit.
    int position() const { return m_position; }
    void setPosition(int position);

    // One step as the up (+1) or down (-1) arrow does it.
    void step(int direction);

    QLineEdit* buddy() const { return m_buddy; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    StepStart m_start;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_increment = 1;
    int m_position = 0;
};

// An edit box and its up-down arrows in one widget, the arrows at the right: for settings whose
// typed text is not limited and is read when it is needed, while the arrows step within a range.
class UpDownEdit : public QWidget
{
    Q_OBJECT
public:
    UpDownEdit(int minimum, int maximum, int step, const QString& text, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    UpDownControl* arrows() const { return m_arrows; }
    QString text() const;
    void setText(const QString& text);
    int minimum() const;
    int maximum() const;
    int step() const;

    // One arrow step up (+1) or down (-1).
    void stepBy(int direction);

signals:
    void textChanged(const QString& text);

private:
    QLineEdit* m_edit;
    UpDownControl* m_arrows;
};
