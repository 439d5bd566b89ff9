/*
 * Checks pastedMapKey on clipboard text. The first two fields, separated by a comma, blank or tab,
 * become the rank and seed texts, and any further cells are ignored. A text with one field, an
 * over-long field or a field whose hexadecimal value is 0 gives no key.
 */
#include "chesttimer/ClipboardKey.h"

#include <gtest/gtest.h>

using namespace chesttimer;

namespace {
using Tokens = std::vector<std::string>;
}

TEST(ClipboardKey, PastedKeys)
{
    struct Case
    {
        const char* text;
        std::optional<std::pair<std::string, std::string>> key;
    };
    const Case cases[] = {
        { "B7,3CA2", std::pair { "B7", "3CA2" } },
        { "B7 3CA2", std::pair { "B7", "3CA2" } },
        { "B7\t3CA2", std::pair { "B7", "3CA2" } },
        { "B7\t3CA2\t\xE2\x80\xA6 more cells", std::pair { "B7", "3CA2" } },
        { "8 1", std::pair { "8", "1" } },
        { "00 1234", std::nullopt }, // the rank's value is 0
        { "B7 12345", std::nullopt }, // seed longer than 4 characters
        { "1B7 3CA2", std::nullopt }, // rank longer than 2 characters
        { "ZZ 3CA2", std::nullopt }, // no hexadecimal digit: value 0
        { "B7", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases) {
        // Rank and seed come back as the pasted texts, so they are compared as strings.
        const std::optional<MapKeyTexts> key = pastedMapKey(c.text);
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.text;
        if (key) {
            EXPECT_EQ(key->rank, c.key->first);
            EXPECT_EQ(key->seed, c.key->second);
        }
    }
}
