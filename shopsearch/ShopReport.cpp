/*
 * Builds the result-area report as lines of styled CP932 runs, then turns it into plain text or
 * into byte ranges for styling. LineBuilder collects the runs of one line, and take hands the line
 * over and starts a fresh one. appendHit and appendCandidateBlock draw each candidate's offer
 * through the context's drawer and write its two lines, and offsetsListing lays out the sorted
 * distinct offsets. reportText and styledRanges walk the same lines, so the ranges point into text
 * that reportText makes with a two-byte line end.
 */
#include "shopsearch/ShopReport.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdio>

namespace shop {

namespace {
    // The separator between products when no place marks are shown; it is converted once, on first
    // use, and kept for the program's life.
    const std::string& fullWidthBlank()
    {
        static const std::string blank = codec::toCp932("　");
        return blank;
    }

    // Offsets-listing lines end once they reach this many characters.
    constexpr std::size_t LISTING_LINE_WIDTH = 96;
}

std::string ReportLine::text() const
{
    std::string out;
    for (const ReportRun& run : runs)
        out += run.text;
    return out;
}

void LineBuilder::append(std::string_view text, bool bold, bool blue, bool red)
{
    m_line.runs.push_back(ReportRun { std::string(text), bold, blue, red });
}

ReportLine LineBuilder::take()
{
    ReportLine line = std::move(m_line);
    // Resetting after the move leaves the builder ready for the next line, so one builder serves
    // both lines of a candidate block.
    m_line = {};
    return line;
}

ReportLine plainLine(std::string_view cp932)
{
    ReportLine line;
    // An empty text gives a line with no runs, which the report treats as an empty line.
    if (!cp932.empty())
        line.runs.push_back(ReportRun { std::string(cp932) });
    return line;
}

void appendCandidateBlock(const ReportContext& context, CandidateRef candidate, std::vector<ReportLine>& out)
{
    // The candidate's indices go straight into the context spans, so they must lie within
    // mapSeeds, mapLabels, actions and jumps.
    const std::uint32_t seed = context.mapSeeds[candidate.map];
    const ActionEntry& action = context.actions[candidate.action];
    LineBuilder line;
    line.blue(" [" + context.mapLabels[candidate.map] + "] ");
    // With map names from the database the label no longer shows the seed, so it is printed here.
    std::string seedText;
    if (context.mapDataLoaded) {
        char buffer[16];
        // The seed prints as at least four upper-case hex digits and a colon. For seed 0x1A2B and
        // offset 12 the red run reads "label (1A2B:12)"; without map data seedText stays empty and
        // the run reads "label (12)".
        std::snprintf(buffer, sizeof buffer, "%04X:", static_cast<unsigned>(seed));
        seedText = buffer;
    }
    line.red(action.label + " (" + seedText + std::to_string(action.offset) + ")");
    out.push_back(line.take());

    const ShopOffer offer = context.drawer->draw(shopState(seed, context.jumps[candidate.action]));
    const auto places = offerPlaces(offer);
    // Each product gets its own run, bold when wanted, followed by a plain run holding either its
    // place in parentheses and a space, or the full-width blank.
    for (int i = 0; i < SHOP_OFFER_SIZE; ++i) {
        const std::uint32_t product = offer.products[i];
        const std::string& name = context.productNames[product];
        if (context.wanted->isWanted(product))
            line.bold(name);
        else
            line.plain(name);
        if (context.productOrder)
            line.plain(std::string("(").append(std::to_string(places[i])).append(") "));
        else
            line.plain(fullWidthBlank());
    }
    out.push_back(line.take());
}

void appendHit(const ReportContext& context, std::span<const CandidateRef> candidates, std::vector<ReportLine>& out)
{
    for (const CandidateRef& c : candidates)
        appendCandidateBlock(context, c, out);
    out.emplace_back();
}

std::vector<ReportLine> offsetsListing(std::span<const ActionEntry> entries)
{
    std::vector<std::int32_t> offsets;
    offsets.reserve(entries.size());
    for (const ActionEntry& e : entries)
        offsets.push_back(e.offset);
    std::sort(offsets.begin(), offsets.end());
    // Sorting first lets unique drop every duplicate, so each offset is listed once.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());

    std::vector<ReportLine> out;
    LineBuilder line;
    bool blue = true;
    std::int64_t previous = 0;
    std::size_t width = 0; // characters of the line so far (digits, signs, separators)
    for (std::int32_t v : offsets) {
        const std::string digits = std::to_string(v);
        width += digits.size();
        // Each run of consecutive offsets keeps one colour; the next run takes the other.
        if (v != previous + 1)
            blue = !blue;
        if (blue)
            line.blue(digits);
        else
            line.red(digits);
        previous = v;
        // The width is tested after the value's digits are counted, so the line that is pushed
        // ends on that value with no separator after it.
        if (width < LISTING_LINE_WIDTH) {
            width += 2;
            line.plain(", ");
        } else {
            out.push_back(line.take());
            width = 0;
        }
    }
    // A pending line still under the width is kept as it stands, including the ", " after its last
    // value.
    if (width != 0)
        out.push_back(line.take());
    return out;
}

std::string reportText(std::span<const ReportLine> lines, std::string_view lineEnd)
{
    std::string out;
    for (const ReportLine& line : lines) {
        for (const ReportRun& run : line.runs)
            out += run.text;
        out += lineEnd;
    }
    return out;
}

std::vector<StyledRange> styledRanges(std::span<const ReportLine> lines)
{
    std::vector<StyledRange> ranges;
    std::size_t position = 0;
    for (const ReportLine& line : lines) {
        for (const ReportRun& run : line.runs) {
            if (!run.isPlain())
                ranges.push_back({ position, position + run.text.size(), run.bold, run.blue, run.red });
            position += run.text.size();
        }
        // Two bytes per line end match the CR LF of reportText's default, so these ranges fit only
        // text made with a two-byte lineEnd.
        position += 2;
    }
    return ranges;
}

}
