#pragma once

#include "shopsearch/ShopReport.h"

#include <string>

namespace cli {

// How the shop report's bold, blue and red runs show in text.
enum class RunMarking
{
    None, // plain text
    Terminal, // terminal colours and bold (SGR escape sequences)
    Marks, // «bold», {blue} and [red]; under --sjis ≪bold≫, as Shift_JIS has no « »
};

// One line of the shop report in the output encoding (see Output.h), without its line end.
std::string markedLine(const shop::ReportLine& line, RunMarking marking, bool sjis);

}
