/*
 * Builds a numeric edit from a line edit with two auto-repeating arrow buttons stacked to its
 * right. The buttons, and Up/Down key presses caught by an event filter on the edit, all go
 * through stepBy. stepBy first adopts whatever decimal the edit holds, clamped to the range, and
 * otherwise falls back to the remembered position; it then moves one step and writes the number
 * back as text. Text typed by hand is never limited and is passed on as textChanged.
 */
#include "shopplanner/gui/UpDownEdit.h"

#include "shopplanner/PlannerSettings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Installed on the inner line edit and parented to the owning widget, so it is deleted along with
// it.
class ArrowKeyFilter : public QObject {
public:
    ArrowKeyFilter(UpDownEdit* owner)
        : QObject(owner)
        , m_owner(owner)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Returning true consumes the key, so the line edit never moves its cursor on Up or
            // Down.
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                m_owner->stepBy(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    UpDownEdit* m_owner;
};

}

UpDownEdit::UpDownEdit(int minimum, int maximum, int step, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(text, this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_position(std::clamp(textscan::readDecimalTrimmed(text.toStdString()).value_or(minimum), minimum, maximum))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : { m_up, m_down }) {
        b->setAutoRepeat(true);
        // Without focus the buttons leave keyboard focus in the edit, so the key filter keeps
        // working after a click.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(15);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_edit, 1);
    row->addLayout(arrows);
    // Focusing the widget, for example through a label's buddy, puts the caret in the edit.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(new ArrowKeyFilter(this));

    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_edit, &QLineEdit::textChanged, this, &UpDownEdit::textChanged);
}

QString UpDownEdit::text() const { return m_edit->text(); }

void UpDownEdit::setText(const QString& text) { m_edit->setText(text); }

void UpDownEdit::stepBy(int direction)
{
    // The arrows take up the number the edit holds (kept within their range), else their own.
    if (const auto typed = textscan::readDecimalTrimmed(m_edit->text().toStdString()))
        m_position = std::clamp<int>(*typed, m_minimum, m_maximum);
    // The sum is taken in long long so that it cannot overflow int before the clamp; for example,
    // 2147483000 + 1000 becomes 2147484000 and is clamped back to the maximum.
    const long long next = static_cast<long long>(m_position) + static_cast<long long>(direction) * m_step;
    m_position = static_cast<int>(std::clamp<long long>(next, m_minimum, m_maximum));
    m_edit->setText(QString::number(m_position));
    // Selecting the number lets the next typed digits replace it.
    m_edit->selectAll();
}
