#include "mapdb/MapWindowCaptions.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

// The note of the web's search when the browser kept no copy of the database: the reason the
// browser gave, or the page's own when the page is served where the browser keeps nothing.
TEST(MapWindowCaptions, TheDatabaseNotKeptNoteCarriesItsReason)
{
    const std::pair<std::string_view, std::string> cases[] = {
        { mapdb::INSECURE_PAGE_REASON,
            "データベースをこのブラウザに保存できませんでした（https か 127.0.0.1 "
            "で開いたページでだけ保存できます）。次に開いたときにまた作成します。" },
        { "QuotaExceededError",
            "データベースをこのブラウザに保存できませんでした（QuotaExceededError）。次に開いたときにまた作成します"
            "。" },
        { "", "データベースをこのブラウザに保存できませんでした（）。次に開いたときにまた作成します。" },
    };
    for (const auto& [reason, note] : cases)
        EXPECT_EQ(mapdb::databaseNotKeptNote(reason), note);
}
