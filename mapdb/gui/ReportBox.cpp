/*
 * Shows CP932 report text in a read-write plain-text box while keeping the bytes it was given.
 * Programmatic sets are fenced by m_setting, so only a user's change counts as an edit. Until such
 * an edit, cp932Text() hands back the stored bytes unchanged.
 */
#include "mapdb/gui/ReportBox.h"

#include "platform/gui/QtText.h"

ReportBox::ReportBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFont(reportFont());
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_setting)
            m_edited = true;
    });
}

QFont ReportBox::reportFont()
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(12);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    return font;
}

void ReportBox::setCp932Text(std::string_view cp932)
{
    m_text = std::string(cp932);
    QString shown = codec::toQString(cp932);
    // The document starts a new line at every CR and every LF; a CR LF pair is one line end.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF is replaced before lone CR, so "a\r\nb" shows two lines, not three.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_setting = true;
    setPlainText(shown);
    m_setting = false;
    m_edited = false;
}

std::string ReportBox::cp932Text() const
{
    if (!m_edited)
        return m_text;
    QString text = toPlainText();
    // After an edit, every line end is rebuilt as CR LF, so a lone CR that was set comes back as
    // CR LF.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return codec::toCp932(text);
}
