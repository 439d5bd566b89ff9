/*
 * Lays out the rebuild's progress dialog in dialog units, converted to pixels through QueryDialog,
 * and updates its bar and counter whenever showProgress receives the keys counted so far. The bar
 * only moves forward, while the counter is rewritten on every call. Any rejection sets the
 * cancelled flag before the dialog closes.
 */
#include "mapdb/gui/BuildProgressDialog.h"

#include "mapdb/DatabaseBuilder.h"
#include "mapdb/gui/QueryDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

// Converts a rectangle given in dialog units to pixels, one coordinate at a time.
QRect unitsRect(int x, int y, int width, int height)
{
    return { QueryDialog::unitsToPixels(x), QueryDialog::unitsToPixels(y), QueryDialog::unitsToPixels(width),
        QueryDialog::unitsToPixels(height) };
}

}

BuildProgressDialog::BuildProgressDialog(QWidget* parent)
    : QDialog(parent)
    , m_bar(new QProgressBar(this))
    , m_counter(new QLabel(QString::fromStdString(mapdb::buildCounterText(0)), this))
    , m_cancelButton(new QPushButton(QString::fromUtf8(mapdb::BUILD_CANCEL_TEXT), this))
{
    setWindowTitle(QString::fromUtf8(mapdb::BUILD_DIALOG_TITLE));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(QueryDialog::dialogFont());
    setFixedSize(unitsRect(0, 0, 187, 61).size());
    m_bar->setGeometry(unitsRect(15, 9, 163, 15));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_counter->setGeometry(unitsRect(53, 29, 81, 9));
    m_counter->setAlignment(Qt::AlignCenter);
    m_cancelButton->setGeometry(unitsRect(68, 44, 50, 14));
    m_cancelButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, &BuildProgressDialog::reject);
}

QString BuildProgressDialog::counterText() const { return m_counter->text(); }

int BuildProgressDialog::percent() const { return m_bar->value(); }

void BuildProgressDialog::showProgress(std::uint64_t counted)
{
    // Counts above the key total are clamped to it, so the narrowing cast cannot wrap and the
    // counter never passes all keys.
    const auto done = static_cast<std::uint32_t>(std::min<std::uint64_t>(counted, mapdb::MAPDB_KEY_COUNT));
    const int percent = mapdb::buildPercent(done);
    if (percent > m_shownPercent) {
        m_bar->setValue(percent);
        m_shownPercent = percent;
    }
    m_counter->setText(QString::fromStdString(mapdb::buildCounterText(done)));
}

void BuildProgressDialog::reject()
{
    // Set before the base reject, so cancelled() is already true when rejected is emitted.
    m_cancelled = true;
    QDialog::reject();
}
