#pragma once

#include "platform/TextCodec.h"

#include <QString>

#include <string>
#include <string_view>

// Text between the windows (QString) and the core: Shift_JIS bytes, UTF-8 tables and texts,
// and the system's own messages.
namespace codec {

inline QString toQString(std::string_view cp932) { return QString::fromStdString(fromCp932(cp932)); }

inline std::string toCp932(const QString& text) { return toCp932(text.toStdString()); }

// UTF-8 text of the core (its tables, messages and labels).
inline QString fromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Text the system hands over in the locale's encoding, such as the reason of a failed call.
inline QString fromSystemText(std::string_view text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}
