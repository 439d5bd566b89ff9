/*
 * Holds the tool's fixed table of sub-commands. Each entry pairs a name with its usage lines, its
 * help text and the run function that the header declares. commands() and findCommand() read that
 * table for the dispatcher. toolHelp() joins every help text in table order, after the tool's
 * usage and before a closing section on file places, option syntax and exit statuses. The usage
 * and help texts are written by hand and are kept apart from the parsing each run function
 * declares, so an option that is added or renamed in a command needs its usage and help changed
 * here as well.
 */
#include "cli/Commands.h"

#include <string>

namespace cli {

namespace {

    // Shown after the one-line message of a usage error, so it holds only the usage line; like
    // every usage text here it ends with a newline, so nothing has to be added when it is printed.
    constexpr std::string_view REPORT_USAGE
        = "usage: corvane report RANK SEED [--start N] [--count N] [--no-times] [--sjis]\n";

    // Printed for report --help and inside toolHelp(). The ranges and defaults it states are text
    // only; nothing here checks them against what the command's parser accepts.
    constexpr std::string_view REPORT_HELP = R"(corvane report RANK SEED [--start N] [--count N] [--no-times] [--sjis]
    Generates the map of the key (RANK, SEED) and prints its map report.
    RANK and SEED are hexadecimal and read as the map window reads them:
    leading blanks and a sign are allowed, reading stops at the first
    character that is no hexadecimal digit; only the low 8 bits of RANK
    count ("1B7" is B7); an unreadable RANK is 02 and an unreadable SEED 0;
    seeds above FFFF are kept whole.
    --start N    first seconds value of the chest time table (default 2);
                 a negative value leaves the table out, as in the window
    --count N    number of rows of the time table, 0..10000 (default 1)
    --no-times   leave the time table out
    --sjis       write the report as raw Shift_JIS (CP932) bytes with CR LF;
                 without it the report is converted to UTF-8 with LF
    A RANK outside 02..F8 prints the rank message and exits with status 1.
)";

    // One line; the brackets mark both options as optional, matching the two declarations made in
    // runBuildDb.
    constexpr std::string_view BUILD_DB_USAGE = "usage: corvane build-db [--out PATH] [--threads N]\n";

    // Its --threads range 1..256 is the one runBuildDb passes to CommandLine::number, and the
    // statuses it names, 1 and 130, are runBuildDb's returns for an unwritable file and a stopped
    // build.
    constexpr std::string_view BUILD_DB_HELP = R"(corvane build-db [--out PATH] [--threads N]
    Rebuilds the map database: generates all 786432 maps (12 rank classes x
    65536 seeds) and writes the 13,369,344-byte file, the same bytes as the
    map window's rebuild. The file is written to a temporary file and renamed
    over PATH only when the build is complete; Ctrl-C stops the build and
    writes nothing (exit status 130). A progress bar is drawn on stderr when
    it is a terminal.
    --out PATH   the file to write (default: the mapdata.bin the windows use,
                 see "Files" below and corvane paths)
    --threads N  worker threads, 1..256 (default: one per core); the file is
                 the same for any number
    Exit status 1 when the file cannot be written.
)";

    // Four lines, the last three indented under the first, and a usage error shows all of them.
    // The criterion names listed here must match by hand the options that runSearch builds from
    // criterionOptionName.
    constexpr std::string_view SEARCH_USAGE
        = "usage: corvane search [CRITERIA...] [--seeds RANGE] [--sort COLUMN]... [--db PATH] [--sjis]\n"
          "       CRITERIA: --rank --enemy-rank --terrain --depth --boss --word1 --word2 --word3 --level\n"
          "                 --no-enemies --only-one --reduced --s-chests .. --i-chests\n"
          "       (each with an entry, a comma list of entries, or for numbers a range a-b, a- or -b)\n";

    // Kept in UTF-8 like every help text, Japanese entry and heading names included; with --sjis
    // the conversion happens where CommandLine prints it. The CSV and summary behaviour it
    // describes is carried out in runSearch.
    constexpr std::string_view SEARCH_HELP
        = R"(corvane search [CRITERIA...] [--seeds RANGE] [--sort COLUMN]... [--db PATH] [--sjis]
    Searches the map database as the map window's search does and prints the
    hits as CSV with the window's 26 columns (header line first), UTF-8 with
    LF line ends, or with --sjis the window's own CSV bytes (CR LF). The
    window's summary line ("N個/M中", time) goes to stderr. Each criterion
    takes what its box in the window takes when typed into: an entry of its
    list, spelled as the list shows it, or several separated by commas
    meaning any of them (--boss 9,C, --terrain 洞窟,遺跡); the numeric ones
    (--enemy-rank, --depth, --level, the chest counts) also take ranges:
    a-b, a- (a or more), -b (b or less), e.g. --level 90-99, --s-chests 2-,
    --depth 14-. Criteria not given match anything:
    --rank R          rank class: 02 38 3D 4C 51 65 79 8D A1 B5 C9 DD
    --enemy-rank N    enemy rank 1..9
    --terrain T       洞窟 遺跡 氷 水 火山
    --depth N         number of floors 2..16
    --boss B          1黒竜丸 .. Cグレイナル, or the digit 1..9, A, B, C, or the name
    --word1 W         first name word (はかなき .. 大いなる)
    --word2 W         second name word (花の .. 神々の)
    --word3 W         third name word (洞くつ .. じごく)
    --level N         level 1..99
    --no-enemies F    a floor without monsters: 無 / 有 (or no / yes)
    --only-one F      a floor with a single monster kind: 無 / 有 (or no / yes)
    --reduced F       a floor with fewer monster kinds: 無 / 有 (or no / yes)
    --s-chests N .. --i-chests N
                      number of chests of rank S, A, B, C, D, E, F, G, H, I: 0..15
                      (--s-chests --a-chests --b-chests --c-chests --d-chests
                      --e-chests --f-chests --g-chests --h-chests --i-chests)
    --seeds RANGE     seed range as typed in the window: "lo-hi", "lo-", "-hi"
                      or one seed, hexadecimal (default 0000-FFFF, every seed;
                      the window starts with 0000-7FFF)
    --sort COLUMN     a click on a column of the list: its number 0..25 or its
                      heading where no other column has it (R, 地図名, ボス,
                      地形, 敵, 深, 名1, 名2, 名3, LV, A .. I, 宝, 敵無, ｵﾝﾘｰ, 敵減,
                      ｵﾝﾘｰﾓﾝｽﾀｰ; the two columns headed S by number, 1 and 11);
                      repeat for more clicks (the last is the main key; a
                      second click on the same column sorts it descending)
    --db PATH         the database file (default: the mapdata.bin the windows
                      use, see "Files" below and corvane paths)
    --sjis            print raw Shift_JIS (CP932) bytes, the summary included;
                      arguments that are not UTF-8 are then read as Shift_JIS
    Example: corvane search --boss 9,C --depth 14- --s-chests 2- --level 90-99
    Exit status 1 when the database file cannot be read.
)";

    // Two usage lines, one per form of the command; the second differs from the first only by the
    // required --find ITEM.
    constexpr std::string_view CHESTS_USAGE
        = "usage: corvane chests RANK SEED --floor F [--from T] [--rows N] [--sjis]\n"
          "       corvane chests RANK SEED --floor F --find ITEM [--from T] [--rows N] [--sjis]\n";

    // Covers both forms in one text, each under its own heading line, with a blank line between
    // them inside the string.
    constexpr std::string_view CHESTS_HELP = R"(corvane chests RANK SEED --floor F [--from T] [--rows N] [--sjis]
    Prints the chest timer's prediction grid for floor F of the map (RANK,
    SEED): what each chest of the floor gives when opened at each second.
    The map report is made as the map window makes it (time table 2, 1) and
    parsed as the chest timer parses it; the seed of the predictions is SEED
    read as the chest timer reads it (every character a hexadecimal digit,
    others count as 0). The first line holds the chest letters in the order
    of the chests' positions (by x, then y); then one line per second from T,
    the second first, then the item of each chest, the columns separated by
    at least one blank. Seconds below 7 have no items, as in the timer. The
    rows are printed as they are made, in constant memory.
    --floor F    the floor, 1..the map's depth (required)
    --from T     the first second, -2147483648..2147483647 (default -5, the
                 timer's start value); seconds wrap around at 32 bits
    --rows N     the number of seconds, 0..4294967296 (default 21, the
                 timer's grid)
    --sjis       print raw Shift_JIS (CP932) bytes with CR LF
    A RANK outside 02..F8 prints the rank message and exits with status 1;
    a floor the map does not have exits with status 1.

corvane chests RANK SEED --floor F --find ITEM [--from T] [--rows N] [--sjis]
    Finds an item: for each second t from T to T+N-1 ascending, and within a
    second for each chest in column order whose prediction at t is ITEM, one
    line "t c L": the second, the chest's column 1..3 and its full-width
    letter, separated by single blanks. No line when there is none (exit 0).
    The predictions are exactly those of the grid above (same seed reading,
    nothing below second 7); T and N default as there (-5 and 21).
    --find ITEM  an item name of the chest item table (UTF-8, or Shift_JIS
                 with --sjis); a name that is no item is a usage error
)";

    // The continuation lines are indented by 20 blanks so they start under MAPLIST; --mapdata and
    // --no-mapdata share one bracket with a bar, marking them as alternatives.
    constexpr std::string_view SHOP_USAGE
        = "usage: corvane shop MAPLIST INI [--actions N] [--kinds M] [--connections C] [--cutoff Z]\n"
          "                    [--guest-room] [--guest-first P] [--guest-last P] [--no-inn] [--same]\n"
          "                    [--offset-first O] [--offset-last O] [--order] [--offsets]\n"
          "                    [--want LIST] [--mapdata PATH | --no-mapdata] [--marks] [--sjis]\n";

    // Its heading shows [OPTIONS] in place of SHOP_USAGE's full option list. Unlike the other
    // commands, it gives status 2 for unreadable files as well as for wrong usage.
    constexpr std::string_view SHOP_HELP = R"(corvane shop MAPLIST INI [OPTIONS]
    Runs the shop planner's search: which actions, done after starting from
    which map of the map list, make the online shop offer the wanted products
    over one to three connections. MAPLIST is a map file as the planner saves
    it ("rank,seed[, ... ,nickname]" per line, "$" disables a line); INI is the
    planner's product file ("[list]" products, "[target]" wanted ones). The
    report is printed as text (UTF-8 unless --sjis), each hit as it is found,
    its bold, blue and red runs in bold and colour when standard output is a
    terminal (unless NO_COLOR is set), else plain; the status-bar text
    ("該当なし", "N個の結果を発見" ...) goes to stderr.
    Settings default to the planner window's start values; each number must
    lie within the range of the window's arrows:
    --actions N        最大行動数, most actions in a sequence, 0..20 (4); 0
                       selects the offset search over --offset-first..--offset-last
    --kinds M          最大行動種類, most kinds in a sequence, 1..4 (4)
    --connections C    接続回数, shop connections, 1..3 (1)
    --cutoff Z         打ち切り, end after Z hits, 1..100 (30)
    --guest-room       １階の客室を使う: add guest-room views
    --guest-first P, --guest-last P
                       客室人数, people in the guest room, 3..6 (3 to 6)
    --no-inn           leave out 宿の出入り (the inn actions are in by default)
    --same             同一オフセットを表示: keep sequences of repeated offsets
    --offset-first O, --offset-last O
                       オフセット探索 range, 1..9999 (30 to 63)
    --order            商品番号での順番を表示: place marks after the products
    --offsets          検索対象オフセットの表示: list the offsets, no search
    --want LIST        wanted product numbers, e.g. 0,2,4 (default: the INI's
                       [target] products)
    --mapdata PATH     map database for map names (default: the mapdata.bin the
                       windows use, when it is there; else seeds as labels)
    --no-mapdata       no map names: every label shows its seed
    --marks            mark the runs in any output: «bold», {blue}, [red]
                       (with --sjis ≪bold≫, as Shift_JIS has no « »)
    --sjis             print raw Shift_JIS (CP932) bytes with CR LF
    Ctrl-C ends a long search early and prints what was found.
    Exit status 1 when the search refuses (nothing wanted, too many wanted,
    fewer than six products), 2 on wrong usage or unreadable files.
)";

    constexpr std::string_view PAGE_USAGE = "usage: corvane page FILE [--sjis]\n";

    // Status 2 here also covers an unreadable FILE, not only a usage error.
    constexpr std::string_view PAGE_HELP = R"(corvane page FILE [--sjis]
    Reads a product page saved from a browser (the Shift_JIS bytes the shop's
    server sends, or UTF-8 when the page says so by a byte order mark or a
    meta charset) as the shop planner reads a fetched page, and prints the
    [list] section the planner would write to its INI file afterwards:
    "[list]", then "TITLE=" and the title when there is one, "EXPIRE=" and
    the expiry when the page gives one other than 2147483647, then "ITEM="
    and a name for each product in page order. Names and the title are
    cleaned as the INI file keeps them (no line break inside a value).
    --sjis       print raw Shift_JIS (CP932) bytes with CR LF; without it
                 UTF-8 with LF
    Exit status 1 when the page gives no product list (empty, compressed, no
    product rows, more than 10000 products): the planner would keep its list.
    Exit status 2 when FILE cannot be read.
)";

    constexpr std::string_view PATHS_USAGE = "usage: corvane paths [--sjis]\n";

    // The only help text in the table that names no exit status.
    constexpr std::string_view PATHS_HELP = R"(corvane paths [--sjis]
    Prints where the programs keep their files when started from here: the
    mode (beside the program, or per user), the programs' folder, and the
    paths of mapdata.bin, pelmora.ini and vantrel.ini in effect. build-db,
    search and shop use that mapdata.bin unless told otherwise.
)";

    // Table order sets the order of commands() and of toolHelp(), and it matches the names listed
    // in TOOL_USAGE. Names must stay distinct, because findCommand() returns the first match. The
    // table holds only string_views onto the literals above and function pointers, so it can be
    // constexpr and needs no construction at start-up.
    constexpr Command COMMANDS[] = {
        { "report", REPORT_USAGE, REPORT_HELP, runReport },
        { "build-db", BUILD_DB_USAGE, BUILD_DB_HELP, runBuildDb },
        { "search", SEARCH_USAGE, SEARCH_HELP, runSearch },
        { "chests", CHESTS_USAGE, CHESTS_HELP, runChests },
        { "shop", SHOP_USAGE, SHOP_HELP, runShop },
        { "page", PAGE_USAGE, PAGE_HELP, runPage },
        { "paths", PATHS_USAGE, PATHS_HELP, runPaths },
    };

}

// Gets external linkage only because the header's extern declaration comes before it; a
// namespace-scope const defined without one would be private to this file.
const std::string_view TOOL_USAGE = "usage: corvane COMMAND [ARGUMENTS...]   (COMMAND: report, build-db, search, "
                                    "chests, shop, page, paths)\n"
                                    "       corvane COMMAND --help            (that command's help)\n"
                                    "       corvane help COMMAND\n"
                                    "       corvane --help                    (every command's help)\n";

// The array has static storage, so the returned span stays valid for the whole run; its size of
// seven comes from the array's bound.
std::span<const Command> commands() { return COMMANDS; }

const Command* findCommand(std::string_view name)
{
    // A linear scan over the seven entries. The string_view comparison is exact and
    // case-sensitive, so "Report" or "report " finds nothing.
    for (const Command& c : COMMANDS) {
        if (c.name == name)
            return &c;
    }
    // Reached for any name that is not in the table; the caller must check for nullptr before
    // calling run.
    return nullptr;
}

std::string toolHelp()
{
    // The two newlines leave a blank line between this heading and the usage block.
    std::string help = "corvane: the headless face of the treasure-map suite.\n\n";
    help += TOOL_USAGE;
    for (const Command& c : COMMANDS) {
        // Every help text ends with a newline, so this newline leaves a blank line before the next
        // command's heading.
        help += '\n';
        help += c.help;
    }
    // The raw string starts with a newline, which puts a blank line after the last help in the
    // table (paths). The exit statuses listed at its end are report's alone.
    help += R"(
Files. The programs keep their files in one of two places, chosen at start
by the same rule in all four (corvane paths prints the places in effect):
  - beside the program, when it runs from a folder the user owns and may
    write (build/bin, an unpacked copy): mapdata.bin, pelmora.ini and
    vantrel.ini sit next to the programs;
  - per user otherwise, and always for programs installed under /usr:
    mapdata.bin in $XDG_DATA_HOME/corvane (default ~/.local/share/corvane),
    pelmora.ini and vantrel.ini in $XDG_CONFIG_HOME/corvane (default
    ~/.config/corvane).
build-db writes, and search and shop read, the mapdata.bin of that place
unless --out, --db or --mapdata names another file.

Every option takes the form --name VALUE as well as --name=VALUE; given twice,
the last one counts. Numbers are whole decimal numbers within the range shown.
A usage error names the argument and what is wrong with it, then shows the
usage of that command, and exits with status 2 in every command. Without
--sjis everything is printed as UTF-8 with LF line ends; with --sjis as
Shift_JIS (CP932) with CR LF, messages on stderr included.
Exit status of report: 0 success, 1 rank out of range, 2 wrong usage.
)";
    return help;
}

}
