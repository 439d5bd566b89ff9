#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A text edit with an up-down arrow pair, as the planner's numeric settings use: the arrows
// (and the Up/Down keys) step the number within a range, while typed text is not limited;
// whatever the edit holds is read when it is needed.
class UpDownEdit : public QWidget
{
    Q_OBJECT
public:
    UpDownEdit(int minimum, int maximum, int step, const QString& text, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setText(const QString& text);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int step() const { return m_step; }

    // One arrow step up (+1) or down (-1).
    void stepBy(int direction);

signals:
    void textChanged(const QString& text);

private:
    QLineEdit* m_edit;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum;
    int m_maximum;
    int m_step;
    int m_position; // the arrows' own position, used when the edit holds no number
};
