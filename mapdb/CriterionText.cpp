/*
 * Reads what the user typed for a search criterion into a set of list entries, and turns a failure
 * into a sentence. parseCriterionText splits the text at commas, trims each item and hands it to
 * readItem. For numeric criteria, readItem matches a number or a range against the numbers that
 * the list's entries spell; otherwise it matches "no"/"yes" for flags, or an entry name through
 * findCriterionEntry. The first item that fails empties the whole set and records its error and
 * text. describe picks the English or Japanese sentence for that error and fills in the item and
 * the list's span.
 */
#include "mapdb/CriterionText.h"

#include "platform/TextScan.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace mapdb {

namespace {

    // A whole decimal number of digits only; nullopt for anything else. Numbers beyond any
    // list saturate, which keeps "5-999999999999" meaning 5 or more.
    std::optional<int> decimal(std::string_view text)
    {
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        long long value = 0;
        for (const char c : text)
            value = std::min<long long>(value * 10 + (c - '0'), 1'000'000);
        return static_cast<int>(value);
    }

    bool isFlag(SearchCriterion criterion)
    {
        return criterion == CRITERION_NO_ENEMIES || criterion == CRITERION_ONLY_ONE || criterion == CRITERION_REDUCED;
    }

    // The number an entry of a numeric list stands for.
    int entryNumber(SearchCriterion criterion, std::size_t entry)
    {
        // An entry that is not plain digits gives -1, which no decimal() result equals and which
        // no range includes, since a range's low end is never below 0.
        return decimal(criterionEntries(criterion)[entry]).value_or(-1);
    }

    // Adds the entries of one item to set; the error when the item is not understood.
    CriterionTextError readItem(SearchCriterion criterion, std::string_view item, EntrySet& set)
    {
        if (item.empty())
            return CriterionTextError::EmptyItem;
        const std::size_t entries = criterionEntries(criterion).size();
        if (criterionInfo(criterion).numeric) {
            const std::size_t dash = item.find('-');
            if (dash == std::string_view::npos) {
                const std::optional<int> n = decimal(item);
                // Entries are searched from index 1. A non-number leaves n empty, so the loop
                // never runs and the item is UnknownEntry, as is "20" against a list of 0..15.
                for (std::size_t e = 1; n && e < entries; ++e) {
                    if (entryNumber(criterion, e) == *n) {
                        set.add(static_cast<int>(e));
                        return CriterionTextError::None;
                    }
                }
                return CriterionTextError::UnknownEntry;
            }
            const std::string_view lowText = textscan::trimBlanks(item.substr(0, dash));
            const std::string_view highText = textscan::trimBlanks(item.substr(dash + 1));
            // An open end takes the widest bound: "-b" is 0..b and "a-" is a..1,000,000. A lone
            // "-" has both ends empty and is refused, and "9-2" fails because high < low.
            const std::optional<int> low = lowText.empty() ? std::optional<int>(0) : decimal(lowText);
            const std::optional<int> high = highText.empty() ? std::optional<int>(1'000'000) : decimal(highText);
            if (!low || !high || (lowText.empty() && highText.empty()) || *high < *low)
                return CriterionTextError::BadRange;
            bool any = false;
            for (std::size_t e = 1; e < entries; ++e) {
                const int number = entryNumber(criterion, e);
                if (number >= *low && number <= *high) {
                    set.add(static_cast<int>(e));
                    any = true;
                }
            }
            // A readable range that covers no list number, such as "20-30" over 0..15, is
            // EmptyRange rather than an empty match.
            return any ? CriterionTextError::None : CriterionTextError::EmptyRange;
        }
        // For flag criteria, "no" maps to entry 1 and "yes" to entry 2, in any letter case. This
        // is checked before names, so these words win over findCriterionEntry.
        if (isFlag(criterion)
            && (textscan::equalIgnoringLatinCase(item, "no") || textscan::equalIgnoringLatinCase(item, "yes"))) {
            set.add(textscan::equalIgnoringLatinCase(item, "no") ? 1 : 2);
            return CriterionTextError::None;
        }
        const int entry = findCriterionEntry(criterion, item);
        if (entry >= 1) {
            set.add(entry);
            return CriterionTextError::None;
        }
        // A word item holding a dash gets BadRange, which describe words as "only numeric criteria
        // take ranges" for non-numeric lists.
        return item.find('-') != std::string_view::npos ? CriterionTextError::BadRange
                                                        : CriterionTextError::UnknownEntry;
    }

}

CriterionText parseCriterionText(SearchCriterion criterion, std::string_view utf8)
{
    CriterionText result;
    // Blank text returns no entries and no error, meaning any value is accepted.
    if (textscan::trimBlanks(utf8).empty())
        return result;
    std::string_view rest = utf8;
    for (;;) {
        const std::size_t comma = rest.find(',');
        // When no comma remains, substr takes the rest. A leading, doubled or trailing comma thus
        // yields an empty item and EmptyItem.
        const std::string_view item = textscan::trimBlanks(rest.substr(0, comma));
        const CriterionTextError error = readItem(criterion, item, result.entries);
        if (error != CriterionTextError::None) {
            // The set is cleared on the first failure, so a partly understood text never narrows
            // the search.
            result.entries = {};
            result.error = error;
            result.item = std::string(item);
            return result;
        }
        if (comma == std::string_view::npos)
            return result;
        rest.remove_prefix(comma + 1);
    }
}

namespace {

    // The sentences of the reasons, one set per language: {item} stands for the item that was
    // not understood, {span} for the first and last entry of the list.
    struct ErrorPhrases
    {
        const char* itemOpen;
        const char* itemClose;
        const char* spanJoin;
        const char* emptyItem;
        const char* notOneOf;
        const char* notInList;
        const char* notARange;
        const char* rangeOfWords;
        const char* emptyRange;
    };

    constexpr ErrorPhrases ENGLISH { "\"", "\"", " .. ", "an empty item between commas", "{item} is not one of {span}",
        "{item} is not an entry of the list", "{item} is not a range (a-b, a- or -b)",
        "{item}: only numeric criteria take ranges", "{item} holds none of {span}" };

    constexpr ErrorPhrases JAPANESE { "「", "」", "～", "「,」の前後に値がありません",
        "{item}は {span} のどれでもありません", "{item}は一覧にありません",
        "{item}は範囲として読めません（a-b、a-、-b）", "{item}：範囲は数の条件にだけ使えます",
        "{item}の範囲には {span} の値がありません" };

    // The sentence with its placeholders filled in one pass (the item may hold braces itself).
    std::string fill(std::string_view sentence, std::string_view item, std::string_view span)
    {
        std::string out;
        // Placeholders are replaced in a single left-to-right pass. An item that itself contains
        // "{span}" is copied as typed, never expanded again.
        for (std::size_t i = 0; i < sentence.size();) {
            if (sentence.substr(i).starts_with("{item}")) {
                out += item;
                i += 6;
            } else if (sentence.substr(i).starts_with("{span}")) {
                out += span;
                i += 6;
            } else {
                out += sentence[i++];
            }
        }
        return out;
    }

    std::string describe(SearchCriterion criterion, const CriterionText& text, const ErrorPhrases& phrases)
    {
        const auto entries = criterionEntries(criterion);
        const std::string item = phrases.itemOpen + text.item + phrases.itemClose;
        // The span names the first and last entries from index 1, such as "0 .. 15". It stays
        // empty when the list has one entry or none.
        const std::string span = entries.size() > 1 ? entries[1] + phrases.spanJoin + entries.back() : std::string();
        const bool numeric = criterionInfo(criterion).numeric;
        const char* sentence = nullptr;
        switch (text.error) {
        case CriterionTextError::None:
            return {};
        case CriterionTextError::EmptyItem:
            sentence = phrases.emptyItem;
            break;
        case CriterionTextError::UnknownEntry:
            sentence = numeric ? phrases.notOneOf : phrases.notInList;
            break;
        case CriterionTextError::BadRange:
            sentence = numeric ? phrases.notARange : phrases.rangeOfWords;
            break;
        case CriterionTextError::EmptyRange:
            sentence = phrases.emptyRange;
            break;
        }
        // sentence stays null only for an error value outside the listed cases, which gives an
        // empty string.
        return sentence == nullptr ? std::string() : fill(sentence, item, span);
    }

}

std::string describeCriterionError(SearchCriterion criterion, const CriterionText& text)
{
    return describe(criterion, text, ENGLISH);
}

std::string criterionDisplayName(SearchCriterion criterion)
{
    switch (criterion) {
    case CRITERION_WORD1:
        return "地図名 1語目";
    case CRITERION_WORD2:
        return "地図名 2語目";
    case CRITERION_WORD3:
        return "地図名 3語目";
    default:
        return std::string(criterionInfo(criterion).label);
    }
}

std::string criterionProblemText(SearchCriterion criterion, const CriterionText& text)
{
    if (text.ok())
        return {};
    // The Japanese reason is prefixed with the criterion's display name and a full-width colon.
    // The English one from describeCriterionError carries no name.
    return criterionDisplayName(criterion) + "：" + describe(criterion, text, JAPANESE);
}

}
