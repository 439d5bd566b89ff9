/*
 * Builds the database-not-kept note by placing the reason inside the sentence's full-width
 * parentheses.
 */
#include "mapdb/MapWindowCaptions.h"

namespace mapdb {

std::string databaseNotKeptNote(std::string_view reason)
{
    std::string note = "データベースをこのブラウザに保存できませんでした（";
    note += reason;
    note += "）。次に開いたときにまた作成します。";
    return note;
}

}
