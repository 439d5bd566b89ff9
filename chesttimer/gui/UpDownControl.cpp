/*
 * Drives a number in a buddy line edit through two auto-repeating arrow buttons and the edit's Up
 * and Down keys, all of which go through step. The position is kept in m_position but read again
 * from the edit on each step, so a typed number takes effect on the next step.
 */
#include "chesttimer/gui/UpDownControl.h"

#include "chesttimer/ChestReport.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

UpDownControl::UpDownControl(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent)
    , m_buddy(buddy)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    for (QToolButton* b : { m_up, m_down }) {
        // NoFocus leaves the focus, and with it the key handling, on the edit when an arrow is
        // clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(80);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    m_buddy->installEventFilter(this);
}

void UpDownControl::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, so the clamps never get an empty range.
    m_maximum = std::max(minimum, maximum);
}

void UpDownControl::setPosition(int position) { m_position = std::clamp(position, m_minimum, m_maximum); }

void UpDownControl::step(int direction)
{
    // The edit's number is the current position when it is one; typed text that is not a
    // number leaves the last position.
    const std::optional<std::int32_t> typed = textscan::readDecimalAfterSpaces(m_buddy->text().toStdString());
    const std::int64_t current = typed ? *typed : m_position;
    // The sum is 64-bit so a large increment cannot overflow; for example current 99, increment 5,
    // maximum 100 gives 104, clamped to 100.
    const std::int64_t wanted = current + static_cast<std::int64_t>(direction) * m_increment;
    m_position = static_cast<int>(std::clamp<std::int64_t>(wanted, m_minimum, m_maximum));
    m_buddy->setText(QString::number(m_position));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            // The arrow keys are consumed so the edit does not also handle them.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}
