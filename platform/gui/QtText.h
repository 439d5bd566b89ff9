#pragma once

#include "platform/TextCodec.h"

#include <QString>

#include <string>
#include <string_view>

// Text between the windows (QString) and the core (Shift_JIS bytes).
namespace codec {

inline QString toQString(std::string_view cp932) { return QString::fromStdString(fromCp932(cp932)); }

inline std::string toCp932(const QString& text) { return toCp932(text.toStdString()); }

}
