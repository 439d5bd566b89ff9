/*
 * UpDownControl steps the number in a line edit. Its two auto-repeating arrow buttons, and the Up
 * and Down keys caught by an event filter on the edit, all call step. step asks
 * textscan::arrowStep for the new position from the edit's current text and the stored position,
 * then writes that position back into the edit. UpDownEdit lays out an edit beside a fixed-width
 * UpDownControl and seeds the control's range, increment and position from its constructor
 * arguments.
 */
#include "platform/gui/UpDownControl.h"

#include "platform/TextScan.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// Holding an arrow waits this long before repeating, then repeats at the interval below.
constexpr int ARROW_REPEAT_DELAY_MS = 400;
constexpr int ARROW_REPEAT_INTERVAL_MS = 80;
// The width of the arrows beside an UpDownEdit's edit.
constexpr int EDIT_ARROWS_WIDTH = 15;

}

UpDownControl::UpDownControl(QLineEdit* buddy, QWidget* parent, StepStart start)
    : QWidget(parent)
    , m_buddy(buddy)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
    , m_start(start)
{
    // NoFocus keeps keyboard focus in the edit when an arrow is clicked, so the Up/Down key filter
    // stays in effect.
    for (QToolButton* b : { m_up, m_down }) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(ARROW_REPEAT_DELAY_MS);
        b->setAutoRepeatInterval(ARROW_REPEAT_INTERVAL_MS);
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
    // A maximum below the minimum collapses the range to the minimum alone (setRange(10, 5) gives
    // 10..10), so std::clamp in setPosition never gets bounds in the wrong order.
    m_maximum = std::max(minimum, maximum);
}

void UpDownControl::setPosition(int position) { m_position = std::clamp(position, m_minimum, m_maximum); }

void UpDownControl::step(int direction)
{
    m_position = textscan::arrowStep(
        m_buddy->text().toStdString(), m_position, m_minimum, m_maximum, m_increment, direction, m_start);
    // Setting the text fires the edit's textChanged, which UpDownEdit passes on as its own signal.
    m_buddy->setText(QString::number(m_position));
    if (m_start == StepStart::TypedNumberInRange)
        m_buddy->selectAll();
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? +1 : -1);
            // Returning true consumes the key, so the edit itself never receives Up or Down.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An odd height gives the extra pixel to the down arrow: a height of 21 yields 10 and 11.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

UpDownEdit::UpDownEdit(int minimum, int maximum, int step, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(text, this))
    , m_arrows(new UpDownControl(m_edit, this, UpDownControl::StepStart::TypedNumberInRange))
{
    m_arrows->setRange(minimum, maximum);
    m_arrows->setIncrement(step);
    // This must follow setRange so the clamp uses the new bounds; text that is not a decimal
    // starts at minimum.
    m_arrows->setPosition(textscan::readDecimalTrimmed(text.toStdString()).value_or(minimum));
    m_arrows->setFixedWidth(EDIT_ARROWS_WIDTH);
    m_arrows->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_arrows);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &UpDownEdit::textChanged);
}

QString UpDownEdit::text() const { return m_edit->text(); }

void UpDownEdit::setText(const QString& text) { m_edit->setText(text); }

int UpDownEdit::minimum() const { return m_arrows->minimum(); }

int UpDownEdit::maximum() const { return m_arrows->maximum(); }

int UpDownEdit::step() const { return m_arrows->increment(); }

void UpDownEdit::stepBy(int direction) { m_arrows->step(direction); }
