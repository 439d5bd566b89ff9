#pragma once

#include "shopsearch/ShopModel.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The search report as the result area shows it: lines made of runs of CP932 text, each run
// plain, bold, blue or red. The window only renders them; the plain-text form is for the
// command-line tool and the clipboard.
namespace shop {

inline constexpr std::uint32_t SHOP_RGB_BLUE = 0x0000FF; // RGB (0, 0, 255)
inline constexpr std::uint32_t SHOP_RGB_RED = 0xFF0000; // RGB (255, 0, 0)

struct ReportRun
{
    std::string text; // CP932
    bool bold = false;
    bool blue = false; // text colour pure blue
    bool red = false; // text colour pure red

    bool isPlain() const { return !bold && !blue && !red; }
    bool operator==(const ReportRun&) const = default;
};

// One line of the result area. A line with no run is an empty line.
struct ReportLine
{
    std::vector<ReportRun> runs;

    std::string text() const; // the runs' texts joined
    bool operator==(const ReportLine&) const = default;
};

// Builds lines run by run: adjacent runs are never merged, so every run covers exactly the text
// appended with its style.
class LineBuilder
{
public:
    void plain(std::string_view text) { append(text, false, false, false); }
    void bold(std::string_view text) { append(text, true, false, false); }
    void blue(std::string_view text) { append(text, false, true, false); }
    void red(std::string_view text) { append(text, false, false, true); }
    bool empty() const { return m_line.runs.empty(); }
    // The pending line, and a fresh one started.
    ReportLine take();

private:
    void append(std::string_view text, bool bold, bool blue, bool red);
    ReportLine m_line;
};

// A line of one plain run (refusals and the summary).
ReportLine plainLine(std::string_view cp932);

// What the report needs to describe one candidate.
struct ReportContext
{
    std::span<const std::uint32_t> mapSeeds; // MapSeeds
    std::span<const std::string> mapLabels; // MapLabels (CP932)
    bool mapDataLoaded = false; // map names came from the map database: the seed is printed too
    std::span<const ActionEntry> actions;
    std::span<const JumpPair> jumps;
    std::span<const std::string> productNames; // ProductNames (CP932)
    const WantedSet* wanted = nullptr;
    const OfferDrawer* drawer = nullptr;
    bool productOrder = false; // orderCheck: place marks instead of the full-width blank
};

struct CandidateRef
{
    std::uint32_t map = 0; // map entry index
    std::uint32_t action = 0; // action entry index
    bool operator==(const CandidateRef&) const = default;
};

// The two lines of one candidate: map label in blue, action label and offset in red; then the six
// products of its offer, the wanted ones in bold.
void appendCandidateBlock(const ReportContext& context, CandidateRef candidate, std::vector<ReportLine>& out);

// A hit of one to three candidates: their blocks in order and an empty line.
void appendHit(const ReportContext& context, std::span<const CandidateRef> candidates, std::vector<ReportLine>& out);

// The distinct offsets of the list in ascending order, in runs of alternate colour (blue and red
// from one run of consecutive values to the next), ", " between them, a line ending after the
// value that brings it to 96 characters or more.
std::vector<ReportLine> offsetsListing(std::span<const ActionEntry> entries);

// The report as text: one line per line, each ended by `lineEnd`.
std::string reportText(std::span<const ReportLine> lines, std::string_view lineEnd = "\r\n");

// A styled range in the positions of the report text with CR LF line ends, counted in bytes:
// the positions a rich edit control of the game's platform uses for its selection.
struct StyledRange
{
    std::size_t start = 0;
    std::size_t end = 0;
    bool bold = false;
    bool blue = false;
    bool red = false;
};
std::vector<StyledRange> styledRanges(std::span<const ReportLine> lines);

}
