#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

// The report box: a multi-line edit showing the map report. The report is Shift_JIS text
// with CR LF lines and is read back byte for byte through the window link, so the box keeps
// the exact bytes it was given and hands them back as long as nobody has edited the text.
class ReportBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ReportBox(QWidget* parent = nullptr);

    void setCp932Text(std::string_view cp932);
    // The text as set, or after an edit the shown text with CR LF line ends.
    std::string cp932Text() const;

    // Half-width and full-width characters are exactly one and two columns wide in this
    // font, so the floor drawings of the report line up.
    static QFont reportFont();

private:
    std::string m_text;
    bool m_edited = false;
    bool m_setting = false;
};
