#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// An up-down control bound to an edit box: its arrows step the number in the edit by the
// increment within minimum..maximum, without wrapping, by setting the edit's text (which runs
// the edit's change handler). The up arrow adds the increment, so a negative increment makes
// the up arrow count down. While the edit has the focus, its Up and Down keys do the same.
class UpDownControl : public QWidget
{
    Q_OBJECT
public:
    UpDownControl(QLineEdit* buddy, QWidget* parent);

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

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_increment = 1;
    int m_position = 0;
};
