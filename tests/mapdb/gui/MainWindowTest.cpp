#include "GuiTestSupport.h"

#include "mapdb/CsvExport.h"
#include "mapdb/MapSearch.h"
#include "mapdb/MapWindowCaptions.h"
#include "mapdb/SearchSession.h"
#include "mapdb/gui/BuildProgressDialog.h"
#include "mapdb/gui/MainWindow.h"
#include "mapdb/gui/MapWindowLink.h"
#include "mapdb/gui/QueryDialog.h"
#include "mapdb/gui/ReportBox.h"
#include "mapdb/gui/ResultsModel.h"
#include "mapgen/MapKeyText.h"
#include "mapgen/ReportWriter.h"
#include "platform/TextCodec.h"
#include "platform/gui/WindowLinkServer.h"
#include "tests/platform/LinkTestSupport.h"
#include "tests/platform/PrivateLinkDir.h"
#include "tests/support/Cp932.h"
#include "tests/support/OpenDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <sys/stat.h>

using guitest::expectedReport;
using guitest::SLICE_CLASS;
using guitest::SLICE_SEEDS;

namespace {

using testtext::sj;

class MainWindowTest : public ::testing::Test
{
protected:
    explicit MainWindowTest(std::unique_ptr<MapDatabase> db = guitest::sliceDatabase())
        : m_db(std::move(db))
        , window(*m_db, dir.path() / "mapdata.bin")
        , link(window)
    {
        window.show();
    }

    // A search or a rebuild hands its result back through the event loop.
    void waitUntilIdle()
    {
        if (window.isBusy()) {
            QSignalSpy idle(&window, &MainWindow::becameIdle);
            ASSERT_TRUE(idle.wait(300000));
        }
        ASSERT_FALSE(window.isBusy());
    }

    // The rebuild's progress dialog while it is open.
    static BuildProgressDialog* progressDialog() { return testsupport::activeDialog<BuildProgressDialog>(); }

    void search()
    {
        QTest::mouseClick(dialog()->searchButton(), Qt::LeftButton);
        waitUntilIdle();
    }

    QueryDialog* dialog() const { return window.queryDialog(); }
    QTableView* view() const { return dialog()->resultsView(); }
    ResultsModel* model() const { return window.resultsModel(); }
    std::string report() const { return dialog()->reportBox()->cp932Text(); }

    void compute(const QString& rank, const QString& seed)
    {
        dialog()->rankBox()->setText(rank);
        dialog()->seedBox()->setText(seed);
        QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    }

    // All 512 maps of the slice.
    void searchSlice()
    {
        dialog()->criterionBox(mapdb::CRITERION_RANK_CLASS)->setCurrentIndex(SLICE_CLASS + 1);
        dialog()->seedRangeBox()->setEditText(QStringLiteral("0000-01FF"));
        search();
    }

    void clickHeader(int column)
    {
        view()->scrollTo(model()->index(0, column));
        QHeaderView* header = view()->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }

    void selectRows(std::initializer_list<int> rows)
    {
        view()->clearSelection();
        for (int row : rows)
            view()->selectionModel()->select(
                model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::vector<std::uint32_t> columnValues(int column) const
    {
        std::vector<std::uint32_t> values;
        for (std::uint32_t key : model()->keys())
            values.push_back(mapdb::sortValue(*m_db, key, column));
        return values;
    }

    guitest::TempDir dir;
    std::unique_ptr<MapDatabase> m_db;
    MainWindow window;
    MapWindowLink link;
};

class EmptyDatabaseWindowTest : public MainWindowTest
{
protected:
    EmptyDatabaseWindowTest()
        : MainWindowTest(std::make_unique<MapDatabase>())
    {
    }
};

constexpr int LEVEL_COLUMN = 10;
constexpr int SEED_COLUMN = 1;

}

TEST_F(MainWindowTest, OpensWithTheTitleMenuAndInitialEntries)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvane"));
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Menu"));
    EXPECT_EQ(window.rebuildAction()->text(), QStringLiteral("データベースを再構築"));
    EXPECT_EQ(window.csvAction()->text(), QStringLiteral("選択範囲をCSVで保存"));
    EXPECT_EQ(window.centralWidget(), dialog());

    EXPECT_EQ(dialog()->rankBox()->text(), QStringLiteral("B7"));
    EXPECT_EQ(dialog()->seedBox()->text(), QStringLiteral("3CA2"));
    EXPECT_EQ(dialog()->startBox()->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog()->lengthBox()->text(), QStringLiteral("1"));
    EXPECT_TRUE(dialog()->timeTableBox()->isChecked());
    EXPECT_EQ(dialog()->timeTableBox()->text(), QStringLiteral("中断法秒数?"));
    EXPECT_EQ(dialog()->computeButton()->text(), QStringLiteral("計算"));
    EXPECT_EQ(dialog()->searchButton()->text(), QStringLiteral("検索"));
    EXPECT_TRUE(report().empty());
    for (int c = 0; c < mapdb::CRITERION_COUNT; ++c) {
        const auto criterion = static_cast<mapdb::SearchCriterion>(c);
        QComboBox* box = dialog()->criterionBox(criterion);
        SCOPED_TRACE(c);
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->count(), static_cast<int>(mapdb::criterionEntries(criterion).size()));
        // Every criterion takes typed ranges and lists.
        EXPECT_TRUE(box->isEditable());
        EXPECT_FALSE(dialog()->isMarkedNotUnderstood(criterion));
    }
    EXPECT_EQ(dialog()->seedRangeBox()->currentText(), QStringLiteral("0000-7FFF"));
    EXPECT_EQ(model()->columnCount(), 26);
    EXPECT_EQ(view()->columnWidth(2), 160);
    EXPECT_EQ(view()->columnWidth(25), 130);
}

TEST_F(MainWindowTest, TheLinkSeesTheDialogThenRankSeedReportAndComputeButton)
{
    const std::vector<winlink::WindowId> ids = link.children();
    // The dialog and the 57 controls of its template, labels included.
    ASSERT_EQ(ids.size(), 58u);
    EXPECT_EQ(link.text(ids[0]), "");
    ASSERT_TRUE(link.setText(ids[1], "C0"));
    EXPECT_EQ(dialog()->rankBox()->text(), QStringLiteral("C0"));
    ASSERT_TRUE(link.setText(ids[2], "1234"));
    EXPECT_EQ(dialog()->seedBox()->text(), QStringLiteral("1234"));
    ASSERT_TRUE(link.click(ids[4]));
    EXPECT_EQ(link.text(ids[3]), expectedReport(0xC0, 0x1234));
    EXPECT_EQ(link.text(ids[5]), "RANK");
    EXPECT_EQ(link.text(ids[6]), "SEED");

    // Texts cross as CP932 both ways.
    ASSERT_TRUE(link.setText(ids[3], sj("宝\r\n")));
    EXPECT_EQ(dialog()->reportBox()->toPlainText(), QStringLiteral("宝\n"));
    EXPECT_EQ(link.text(ids[3]), sj("宝\r\n"));
    EXPECT_FALSE(link.setText(0, "x"));
    EXPECT_FALSE(link.click(static_cast<winlink::WindowId>(ids.size() + 1)));
    EXPECT_FALSE(link.text(0xFFFFFFFF));
}

TEST_F(MainWindowTest, ComputeWritesTheReportOfTheKey)
{
    QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    EXPECT_EQ(report(), expectedReport(0xB7, 0x3CA2));
    EXPECT_EQ(window.currentMap().rank, 0xB7);

    // The time table follows the boxes at each compute.
    dialog()->startBox()->setText(QStringLiteral("10"));
    dialog()->lengthBox()->setText(QStringLiteral("3"));
    QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    EXPECT_EQ(report(), expectedReport(0xB7, 0x3CA2, { 10, 3, true }));
    dialog()->timeTableBox()->setChecked(false);
    QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    EXPECT_EQ(report(), expectedReport(0xB7, 0x3CA2, { 10, 3, false }));
}

TEST_F(MainWindowTest, AHugeLengthIsCutToTheCapAndTheStatusLineSaysSo)
{
    dialog()->lengthBox()->setText(QStringLiteral("300000"));
    QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    // The box keeps its text; the report holds the capped table, exactly as for the cap itself.
    EXPECT_EQ(dialog()->lengthBox()->text(), QStringLiteral("300000"));
    EXPECT_EQ(report(), expectedReport(0xB7, 0x3CA2, { 2, TIME_TABLE_ROWS_MAX, true }));
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("300000"))) << window.statusText().toStdString();
    EXPECT_TRUE(window.statusText().contains(QString::number(TIME_TABLE_ROWS_MAX)));

    // A length within the cap builds what it asks and takes the note away.
    dialog()->lengthBox()->setText(QStringLiteral("3"));
    QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    EXPECT_EQ(report(), expectedReport(0xB7, 0x3CA2, { 2, 3, true }));
    EXPECT_TRUE(window.statusText().isEmpty()) << window.statusText().toStdString();
}

// The window draws what the reading of its two boxes answers (the table of readings is
// MapKeyText's): a rank refused is the message and keeps the map; a rank read is its report.
TEST_F(MainWindowTest, RankAndSeedAreReadAsTheDialogReadsThem)
{
    // A rank read: the report of the key the boxes read as.
    compute(QStringLiteral("1B7"), QStringLiteral("3CA2"));
    EXPECT_EQ(report(), expectedReport(0xB7, 0x3CA2));
    // A rank refused: the message, and the map stays the one computed before.
    compute(QStringLiteral("F9"), QStringLiteral("3CA2"));
    EXPECT_EQ(report(), codec::toCp932(mapkey::RANK_MESSAGE));
    EXPECT_EQ(window.currentMap().rank, 0xB7);
    EXPECT_EQ(window.currentMap().seed, 0x3CA2u);
}

TEST_F(MainWindowTest, TheReportBoxFontGivesFullWidthCharactersTwoColumns)
{
    const QFont font = dialog()->reportBox()->font();
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
    const QFontMetrics metrics(font);
    const int half = metrics.horizontalAdvance(QLatin1Char('a'));
    ASSERT_GT(half, 0);
    for (const QString& full :
        { QStringLiteral("■"), QStringLiteral("　"), QStringLiteral("上"), QStringLiteral("宝"), QStringLiteral("Ｓ") })
        EXPECT_EQ(metrics.horizontalAdvance(full), 2 * half) << full.toStdString();
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("ｵﾝﾘｰ")), 4 * half);
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("B10:")), metrics.horizontalAdvance(QStringLiteral("B9 :")));
}

TEST_F(MainWindowTest, SearchListsTheHitsAndSummarises)
{
    searchSlice();
    EXPECT_EQ(model()->rowCount(), static_cast<int>(SLICE_SEEDS));
    const std::string summary = report();
    const std::string expectedStart = sj("512個/512中\r\n検索時間 ");
    EXPECT_EQ(summary.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(summary.substr(summary.size() - 3), "ms\n");
    EXPECT_FALSE(link.busy());
    // Cells come from the records.
    EXPECT_EQ(model()->data(model()->index(5, 0)).toString(), QStringLiteral("B5"));
    EXPECT_EQ(model()->data(model()->index(5, 1)).toString(), QStringLiteral("0005"));

    // A criterion narrows the hits: only maps of 12 floors (entry "12").
    dialog()->criterionBox(mapdb::CRITERION_DEPTH)->setCurrentIndex(11);
    ASSERT_EQ(dialog()->criterionBox(mapdb::CRITERION_DEPTH)->currentText(), QStringLiteral("12"));
    search();
    ASSERT_GT(model()->rowCount(), 0);
    EXPECT_LT(model()->rowCount(), static_cast<int>(SLICE_SEEDS));
    for (std::uint32_t key : model()->keys())
        EXPECT_EQ(m_db->FieldValue(key, mapdb::FIELD_FLOOR_COUNT), 12u);
}

TEST_F(MainWindowTest, InputWaitingDuringASearchIsHeldBack)
{
    // Events queued before the search are delivered while it runs: the dialog is disabled
    // then, so a click on the compute button does not start a compute in the middle of it.
    const QPoint centre = dialog()->computeButton()->rect().center();
    QCoreApplication::postEvent(dialog()->computeButton(),
        new QMouseEvent(QEvent::MouseButtonPress, centre, dialog()->computeButton()->mapToGlobal(centre),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(dialog()->computeButton(),
        new QMouseEvent(QEvent::MouseButtonRelease, centre, dialog()->computeButton()->mapToGlobal(centre),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    searchSlice();
    EXPECT_EQ(window.currentMap().rank, 0); // no map was computed
    EXPECT_EQ(report().substr(0, 3), sj("512"));
    EXPECT_EQ(model()->rowCount(), static_cast<int>(SLICE_SEEDS));
}

namespace {

// A scan that finds two hits among five records and then holds the search open until it is
// told to stop (at most 20 s, a guard against a hung test only).
mapdb::SearchOutcome scanUntilStopped(
    std::vector<std::uint32_t>& hits, std::stop_token stop, std::atomic<bool>& stopSeen)
{
    hits = { mapdb::makeResultKey(SLICE_CLASS, 1), mapdb::makeResultKey(SLICE_CLASS, 4) };
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    stopSeen = wake.wait_for(lock, stop, std::chrono::seconds(20), [] { return false; }) || stop.stop_requested();
    mapdb::SearchOutcome outcome;
    outcome.databaseLoaded = true;
    outcome.examined = 5;
    outcome.cancelled = stopSeen;
    return outcome;
}

}

TEST_F(MainWindowTest, EscapeStopsARunningSearchWhileTheWindowIsDisabled)
{
    std::atomic<bool> stopSeen { false };
    window.setSearchScan([&](const MapDatabase&, const mapdb::SearchCriteria&, std::vector<std::uint32_t>& hits,
                             std::stop_token stop) { return scanUntilStopped(hits, stop, stopSeen); });
    QTest::mouseClick(dialog()->searchButton(), Qt::LeftButton);
    // While the scan runs the dialog and the menu are disabled and the link waits.
    EXPECT_TRUE(window.isBusy());
    EXPECT_TRUE(link.busy());
    EXPECT_FALSE(dialog()->isEnabled());
    EXPECT_FALSE(window.rebuildAction()->isEnabled());
    EXPECT_FALSE(window.csvAction()->isEnabled());
    // The scan holds until it is stopped: whatever the event loop has to deliver, the window
    // stays busy.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isBusy());

    QTest::keyClick(&window, Qt::Key_Escape);
    waitUntilIdle();
    EXPECT_TRUE(stopSeen);
    EXPECT_TRUE(dialog()->isEnabled());
    EXPECT_TRUE(window.rebuildAction()->isEnabled());
    EXPECT_TRUE(window.csvAction()->isEnabled());
    // The hits found so far are listed with the records examined so far.
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(report().substr(0, sj("2個/5中\r\n").size()), sj("2個/5中\r\n"));
}

TEST_F(MainWindowTest, ClosingTheWindowStopsTheSearchAndDropsItsResult)
{
    std::atomic<bool> stopSeen { false };
    window.setSearchScan([&](const MapDatabase&, const mapdb::SearchCriteria&, std::vector<std::uint32_t>& hits,
                             std::stop_token stop) { return scanUntilStopped(hits, stop, stopSeen); });
    dialog()->reportBox()->setCp932Text("before");
    QTest::mouseClick(dialog()->searchButton(), Qt::LeftButton);
    ASSERT_TRUE(window.isBusy());
    EXPECT_TRUE(window.close());
    // The worker has been stopped and joined by the time close returns.
    EXPECT_TRUE(stopSeen);
    // The joined worker has posted whatever it was going to post; delivering it changes nothing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(report(), "before");
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(EmptyDatabaseWindowTest, SearchWithoutADatabaseSaysSo)
{
    search();
    EXPECT_EQ(report(), sj("mapdata.binがありません。\n"));
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(MainWindowTest, HeaderClicksSortAscendingThenDescendingAndStably)
{
    searchSlice();
    clickHeader(LEVEL_COLUMN);
    std::vector<std::uint32_t> levels = columnValues(LEVEL_COLUMN);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_EQ(model()->direction(LEVEL_COLUMN), mapdb::SortState::ASCENDING);
    // Ties keep the seed order the search gave.
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (levels[i] == levels[i - 1]) {
            EXPECT_LT(mapdb::keySeed(model()->keys()[i - 1]), mapdb::keySeed(model()->keys()[i]));
        }
    }

    clickHeader(LEVEL_COLUMN);
    levels = columnValues(LEVEL_COLUMN);
    EXPECT_TRUE(std::is_sorted(levels.rbegin(), levels.rend()));
    EXPECT_EQ(model()->direction(LEVEL_COLUMN), mapdb::SortState::DESCENDING);
    EXPECT_NE(levels.front(), levels.back());

    // Seed descending, then level ascending: equal levels in descending seed order.
    clickHeader(SEED_COLUMN);
    clickHeader(SEED_COLUMN);
    clickHeader(LEVEL_COLUMN);
    levels = columnValues(LEVEL_COLUMN);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    for (std::size_t i = 1; i < levels.size(); ++i) {
        if (levels[i] == levels[i - 1]) {
            EXPECT_GT(mapdb::keySeed(model()->keys()[i - 1]), mapdb::keySeed(model()->keys()[i]));
        }
    }
}

TEST_F(MainWindowTest, DoubleClickComputesTheFirstSelectedRow)
{
    searchSlice();
    clickHeader(LEVEL_COLUMN);
    const int row = 7;
    view()->scrollTo(model()->index(row, 2));
    const QPoint at = view()->visualRect(model()->index(row, 2)).center();
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    const std::uint32_t key = model()->keyAt(row);
    EXPECT_EQ(report(), expectedReport(maptables::RANK_CLASS_FIRST[SLICE_CLASS], mapdb::keySeed(key)));
    // The boxes now name that map, so 計算 computes it again.
    EXPECT_EQ(dialog()->rankBox()->text(), QStringLiteral("B5"));
    EXPECT_EQ(
        dialog()->seedBox()->text(), QStringLiteral("%1").arg(mapdb::keySeed(key), 4, 16, QLatin1Char('0')).toUpper());
    dialog()->reportBox()->setCp932Text("other");
    QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    EXPECT_EQ(report(), expectedReport(maptables::RANK_CLASS_FIRST[SLICE_CLASS], mapdb::keySeed(key)));

    // Several rows selected: the topmost counts.
    selectRows({ 40, 12 });
    window.computeSelectedRow();
    EXPECT_EQ(report(), expectedReport(maptables::RANK_CLASS_FIRST[SLICE_CLASS], mapdb::keySeed(model()->keyAt(12))));

    // No selection: nothing happens.
    view()->clearSelection();
    dialog()->reportBox()->setCp932Text("kept");
    window.computeSelectedRow();
    EXPECT_EQ(report(), "kept");
}

TEST_F(MainWindowTest, CsvHoldsTheSelectedRowsInListOrderAfterSorting)
{
    searchSlice();
    clickHeader(LEVEL_COLUMN);
    clickHeader(LEVEL_COLUMN);
    selectRows({ 9, 2 });
    const std::filesystem::path path = dir.path() / "two.csv";
    ASSERT_TRUE(window.writeSelectedRows(path));
    const std::uint32_t keys[] = { model()->keyAt(2), model()->keyAt(9) };
    const std::string csv = guitest::readFile(path);
    EXPECT_EQ(csv, mapdb::csvText(*m_db, keys));

    // Header and two lines, CR LF, the cells as the list shows them.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < csv.size();) {
        const std::size_t end = csv.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 4), "R,S,");
    std::string row2;
    for (int c = 0; c < mapdb::RESULT_COLUMN_COUNT; ++c) {
        if (c > 0)
            row2 += ',';
        row2 += model()->cellText(2, c);
    }
    EXPECT_EQ(lines[1], row2);
    EXPECT_EQ(lines[1].substr(0, 3), "B5,");
}

TEST_F(MainWindowTest, CsvMenuCommandAsksWithTheSaveDialog)
{
    searchSlice();
    selectRows({ 0 });
    // The menu command returns with the dialog open.
    window.csvAction()->trigger();
    auto* fileDialog = testsupport::activeDialog<QFileDialog>();
    ASSERT_NE(fileDialog, nullptr);
    EXPECT_EQ(fileDialog->windowTitle(), QStringLiteral("選択範囲をCsv形式で保存"));
    const QStringList filters = fileDialog->nameFilters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters[0], QStringLiteral("Csv Files(*.csv)"));
    EXPECT_TRUE(filters[1].startsWith(QStringLiteral("All files {*.*}")));
    EXPECT_EQ(fileDialog->selectedNameFilter(), filters[0]);
    EXPECT_EQ(fileDialog->defaultSuffix(), QStringLiteral("csv"));
    // A name typed without an extension.
    testsupport::chooseFile(*fileDialog, dir.path() / "typed");
    const std::uint32_t keys[] = { model()->keyAt(0) };
    EXPECT_EQ(guitest::readFile(dir.path() / "typed.csv"), mapdb::csvText(*m_db, keys));
}

// A FIFO in the place of the chosen file is refused; the status line names the file and
// why, and the FIFO stays a FIFO.
TEST_F(MainWindowTest, ACsvFileThatCannotBeSavedIsNamedOnTheStatusLineWithTheReason)
{
    searchSlice();
    selectRows({ 0 });
    const std::filesystem::path fifo = dir.path() / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    window.csvAction()->trigger();
    auto* fileDialog = testsupport::activeDialog<QFileDialog>();
    ASSERT_NE(fileDialog, nullptr);
    testsupport::chooseFile(*fileDialog, fifo);
    const QString status = window.statusText();
    EXPECT_TRUE(status.contains(QString::fromStdString(fifo.string()))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("保存できませんでした"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("FIFO"))) << status.toStdString();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(MainWindowTest, ReportBoxAndListStretchButNeverBelowFortyPixels)
{
    const QRect report0 = dialog()->reportBox()->geometry();
    const QRect list0 = view()->geometry();
    const int designWidth = QueryDialog::designSize().width();
    // As wide as designed: the report box reaches to 10 pixels from the edges, the list to 10
    // pixels from the bottom, both from their places.
    dialog()->resize(designWidth, 700);
    EXPECT_EQ(dialog()->reportBox()->geometry(), QRect(report0.topLeft(), QPoint(designWidth - 10 - 1, 700 - 10 - 1)));
    EXPECT_EQ(view()->geometry(), QRect(list0.left(), list0.top(), list0.width(), 700 - 10 - list0.top()));
    dialog()->resize(20, 20);
    EXPECT_EQ(dialog()->reportBox()->geometry(), QRect(report0.left(), report0.top(), 40, 40));
    EXPECT_EQ(view()->geometry(), QRect(list0.left(), list0.top(), list0.width(), 40));
}

TEST_F(MainWindowTest, TheListAndTheReportShareTheExtraWidth)
{
    const QRect report0 = dialog()->reportBox()->geometry();
    const QRect list0 = view()->geometry();
    const QRect rank0 = dialog()->rankBox()->geometry();
    const QRect compute0 = dialog()->computeButton()->geometry();
    const QRect search0 = dialog()->searchButton()->geometry();
    const int designWidth = QueryDialog::designSize().width();
    window.resize(1300, 700);
    const int width = dialog()->width();
    ASSERT_GE(width, 1290);
    const int half = (width - designWidth) / 2;
    EXPECT_EQ(view()->width(), list0.width() + half);
    EXPECT_EQ(dialog()->reportBox()->geometry().left(), report0.left() + half);
    EXPECT_EQ(dialog()->reportBox()->geometry().right(), width - 10 - 1);
    EXPECT_GE(dialog()->reportBox()->width(), report0.width() + half - 1);
    // The controls above the report box move with it; the criteria stay.
    EXPECT_EQ(dialog()->rankBox()->geometry(), rank0.translated(half, 0));
    EXPECT_EQ(dialog()->computeButton()->geometry(), compute0.translated(half, 0));
    EXPECT_EQ(dialog()->searchButton()->geometry(), search0);
    // Nothing overlaps: the list ends left of the report box.
    EXPECT_LT(view()->geometry().right(), dialog()->reportBox()->geometry().left());
}

// However small the user makes it, the window keeps every control whole and inside it, and
// the list and the report box keep room for a few rows.
TEST_F(MainWindowTest, AtItsMinimumSizeEveryControlIsWholeInsideTheWindow)
{
    const QSize designed = window.size();
    window.resize(500, 350);
    QApplication::processEvents();
    EXPECT_GT(window.width(), 500);
    window.resize(1, 1);
    QApplication::processEvents();
    const QSize smallest = window.size();
    EXPECT_EQ(smallest, window.minimumSize());
    EXPECT_LE(smallest.width(), designed.width());
    EXPECT_LE(smallest.height(), designed.height());
    const QRect inside = dialog()->rect();
    for (QWidget* child : dialog()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect g = child->geometry();
        const std::string name
            = child->metaObject()->className() + std::string(" ") + child->property("text").toString().toStdString();
        EXPECT_FALSE(g.isEmpty()) << name;
        EXPECT_TRUE(inside.contains(g)) << name << " at " << g.x() << "," << g.y() << " " << g.width() << "x"
                                        << g.height() << " outside " << inside.width() << "x" << inside.height();
    }
    EXPECT_GE(view()->height(), 80);
    EXPECT_GE(dialog()->reportBox()->height(), 80);
    EXPECT_GE(dialog()->reportBox()->width(), 80);
    // The dialog itself lies whole between the menu and the status line.
    EXPECT_TRUE(window.rect().contains(dialog()->geometry()));
    EXPECT_GE(window.statusBar()->geometry().top(), dialog()->geometry().bottom());
    EXPECT_TRUE(window.rect().contains(window.statusBar()->geometry()));

    // Growing again gives the room to the list and the report box.
    window.resize(designed);
    QApplication::processEvents();
    EXPECT_GT(view()->height(), 80);
}

TEST_F(MainWindowTest, TheSortedColumnShowsItsDirectionInTheHeader)
{
    searchSlice();
    QHeaderView* header = view()->horizontalHeader();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    clickHeader(LEVEL_COLUMN);
    EXPECT_EQ(header->sortIndicatorSection(), LEVEL_COLUMN);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(LEVEL_COLUMN);
    EXPECT_EQ(header->sortIndicatorSection(), LEVEL_COLUMN);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(SEED_COLUMN);
    EXPECT_EQ(header->sortIndicatorSection(), SEED_COLUMN);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A new search lists its hits in scan order again.
    search();
    EXPECT_EQ(header->sortIndicatorSection(), -1);
}

TEST_F(EmptyDatabaseWindowTest, CancelledRebuildWritesNothingAndChangesNothing)
{
    // The menu command returns at once with the window-modal progress dialog open.
    window.rebuildAction()->trigger();
    BuildProgressDialog* progress = progressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("データベース作成"));
    EXPECT_EQ(progress->counterText(), QStringLiteral("00000/C0000"));
    EXPECT_EQ(progress->cancelButton()->text(), QStringLiteral("中止"));
    EXPECT_EQ(progress->windowModality(), Qt::WindowModal);
    EXPECT_EQ(progress->parentWidget(), &window);
    // The window link waits while the build runs.
    EXPECT_TRUE(window.isBusy());
    EXPECT_TRUE(link.busy());
    QTest::keyClick(progress, Qt::Key_Escape);
    waitUntilIdle();
    EXPECT_EQ(progressDialog(), nullptr);
    EXPECT_FALSE(link.busy());
    EXPECT_FALSE(m_db->isLoaded());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "mapdata.bin"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("中止"))) << window.statusText().toStdString();
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("何も保存していません")))
        << window.statusText().toStdString();
    search();
    EXPECT_EQ(report(), sj("mapdata.binがありません。\n"));
}

// A second corvane101 opened by hand says the link is taken, and takes it over as soon as the
// first one closes: then the chest timer reaches it and the message goes.
TEST_F(MainWindowTest, ASecondWindowTakesTheLinkWhenTheFirstClosesAndClearsItsMessage)
{
    linktest::PrivateLinkDir runtime;
    linktest::FakeWindow firstWindow;
    auto first = std::make_unique<winlink::WindowLinkServer>(firstWindow, "CORVANE", "Corvane");
    ASSERT_TRUE(first->publish());
    winlink::WindowLinkServer server(link, "CORVANE", "Corvane");
    EXPECT_FALSE(publishMapWindowLink(server, window));
    const QString status = window.statusText();
    EXPECT_TRUE(status.contains(QStringLiteral("別の corvane101"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("引き継ぎます"))) << status.toStdString();

    first.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.isPublished(); }, 20000));
    EXPECT_TRUE(window.statusText().isEmpty()) << window.statusText().toStdString();
    EXPECT_EQ(server.socketPath(), runtime.linkDir() / "CORVANE.sock");
}

TEST_F(MainWindowTest, AnUnpublishedLinkIsToldOnceOnTheStatusLineWithItsDirectory)
{
    linktest::PrivateLinkDir runtime;
    std::filesystem::create_directory(runtime.path() / "elsewhere");
    std::filesystem::create_directory_symlink(runtime.path() / "elsewhere", runtime.linkDir());
    winlink::WindowLinkServer server(link, "CORVANE", "Corvane");
    EXPECT_FALSE(publishMapWindowLink(server, window));
    const QString status = window.statusText();
    EXPECT_TRUE(status.contains(QString::fromStdString(runtime.linkDir().string()))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("シンボリックリンク"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("pelmora"))) << status.toStdString();
    // It stays while other notes come and go, and the link's view of the window is unchanged.
    searchSlice();
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("シンボリックリンク")));
    EXPECT_EQ(link.children().size(), 58u);
}

TEST_F(MainWindowTest, APublishedLinkLeavesTheStatusLineAlone)
{
    linktest::PrivateLinkDir runtime;
    winlink::WindowLinkServer server(link, "CORVANE", "Corvane");
    EXPECT_TRUE(publishMapWindowLink(server, window));
    EXPECT_TRUE(window.statusText().isEmpty()) << window.statusText().toStdString();
}

TEST(MapWindowLink, EveryLinkProblemIsToldWithItsDirectory)
{
    using winlink::LinkProblem;
    for (const LinkProblem problem :
        { LinkProblem::DirectoryMissing, LinkProblem::CannotCreateDirectory, LinkProblem::NotADirectory,
            LinkProblem::SymbolicLink, LinkProblem::OtherOwner, LinkProblem::NotPrivate, LinkProblem::PathTooLong,
            LinkProblem::BadClassName, LinkProblem::WindowAlreadyAnswers, LinkProblem::SocketFailed }) {
        winlink::LinkCheck check;
        check.problem = problem;
        check.directory = "/run/user/1000/corvane-link";
        check.error = EACCES;
        const QString text = linkProblemText(check);
        EXPECT_TRUE(text.contains(QStringLiteral("/run/user/1000/corvane-link"))) << static_cast<int>(problem);
    }
    EXPECT_TRUE(linkProblemText({}).isEmpty());
}

TEST_F(EmptyDatabaseWindowTest, TheStatusLineSaysTheDatabaseIsMissingAndHowToBuildIt)
{
    const QString status = window.statusText();
    EXPECT_TRUE(status.contains(QStringLiteral("mapdata.bin"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("データベースを再構築"))) << status.toStdString();
    // The status line is below the dialog, not in it.
    EXPECT_EQ(link.children().size(), 58u);
    EXPECT_GE(window.statusBar()->geometry().top(), dialog()->geometry().bottom());
}

TEST_F(MainWindowTest, ALoadedDatabaseLeavesTheStatusLineEmpty) { EXPECT_TRUE(window.statusText().isEmpty()); }

TEST_F(EmptyDatabaseWindowTest, ACompletedRebuildSavesTheDatabaseAndSaysMapsAndSeconds)
{
    window.rebuildAction()->trigger();
    QPointer<BuildProgressDialog> progress = progressDialog();
    ASSERT_FALSE(progress.isNull());
    // The dialog is closed by the job's result, after it has shown the last count.
    QString counterWhenClosed;
    QObject::connect(progress, &QDialog::accepted, [&] { counterWhenClosed = progress->counterText(); });
    waitUntilIdle();
    EXPECT_EQ(counterWhenClosed, QStringLiteral("C0000/C0000"));
    EXPECT_TRUE(progress.isNull() || !progress->isVisible());
    EXPECT_TRUE(m_db->isLoaded());
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "mapdata.bin"), mapdb::MAPDB_FILE_SIZE);
    const QString status = window.statusText();
    EXPECT_TRUE(status.contains(QStringLiteral("786432 マップ"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("秒"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("mapdata.bin がありません"))) << status.toStdString();
    search();
    EXPECT_EQ(model()->rowCount(), 393216);
}

TEST_F(EmptyDatabaseWindowTest, ARebuildThatCannotBeSavedSaysWhyAndLeavesTheFifo)
{
    const std::filesystem::path fifo = dir.path() / "mapdata.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    window.rebuildAction()->trigger();
    // The rebuild runs on the job runner; its result arrives once the window is idle again.
    waitUntilIdle();
    EXPECT_FALSE(window.isBusy());
    // The database built serves this run all the same.
    EXPECT_TRUE(m_db->isLoaded());
    const QString status = window.statusText();
    EXPECT_TRUE(status.contains(QStringLiteral("786432 マップ"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromStdString(fifo.string()) + QStringLiteral(" には保存できませんでした")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("FIFO"))) << status.toStdString();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// The dialog hands its boxes' texts to the session's reading (whose table of texts is the
// session's own) and shows a box read as understood.
TEST_F(MainWindowTest, TypedTextReachesTheSameCriteriaAsTheCommandLineOption)
{
    const std::pair<mapdb::SearchCriterion, const char*> typed[] = {
        { mapdb::CRITERION_LEVEL, "90-99" },
        { mapdb::CRITERION_TERRAIN, "洞窟,遺跡" },
    };
    for (const auto& [criterion, text] : typed)
        dialog()->criterionBox(criterion)->setEditText(QString::fromUtf8(text));
    const mapdb::CriteriaReading reading = dialog()->readCriteria();
    ASSERT_TRUE(reading.ok()) << reading.note();
    for (const auto& [criterion, text] : typed) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(dialog()->isMarkedNotUnderstood(criterion));
        EXPECT_EQ(reading.criteria.accepted(criterion), mapdb::parseCriterionText(criterion, text).entries);
    }
    // The boxes left alone mean any value.
    EXPECT_TRUE(reading.criteria.accepted(mapdb::CRITERION_WORD1).empty());
}

TEST_F(MainWindowTest, AnEntryChosenFromTheListReadsAsBefore)
{
    QComboBox* chestS = dialog()->criterionBox(mapdb::CRITERION_CHEST_S);
    chestS->setCurrentIndex(3); // "2"
    dialog()->criterionBox(mapdb::CRITERION_BOSS)->setCurrentIndex(9);
    dialog()->criterionBox(mapdb::CRITERION_LEVEL)->setCurrentIndex(0); // the empty entry: any
    const mapdb::SearchCriteria criteria = dialog()->criteria();
    EXPECT_EQ(criteria.selection[mapdb::CRITERION_CHEST_S], 3);
    EXPECT_EQ(criteria.selection[mapdb::CRITERION_BOSS], 9);
    EXPECT_TRUE(criteria.accepted(mapdb::CRITERION_LEVEL).empty());
    EXPECT_TRUE(criteria.accepted(mapdb::CRITERION_DEPTH).empty());
    // An entry typed exactly as the list shows it is that entry.
    chestS->setEditText(QStringLiteral("2"));
    EXPECT_EQ(dialog()->criteria().accepted(mapdb::CRITERION_CHEST_S), mapdb::EntrySet::single(3));
}

TEST_F(MainWindowTest, TextNotUnderstoodIsMarkedAndTheSearchSaysSoInsteadOfSearchingEverything)
{
    searchSlice();
    const std::string before = report();
    QComboBox* chestS = dialog()->criterionBox(mapdb::CRITERION_CHEST_S);
    chestS->setEditText(QStringLiteral("20"));
    EXPECT_TRUE(dialog()->isMarkedNotUnderstood(mapdb::CRITERION_CHEST_S));
    EXPECT_TRUE(chestS->toolTip().contains(QStringLiteral("20")));
    model()->clear();
    QTest::mouseClick(dialog()->searchButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isBusy());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(report(), before);
    const QString status = window.statusText();
    EXPECT_TRUE(status.contains(QStringLiteral("宝S"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("「20」"))) << status.toStdString();

    // Mended, the mark goes and the search runs with the range.
    chestS->setEditText(QStringLiteral("2-"));
    EXPECT_FALSE(dialog()->isMarkedNotUnderstood(mapdb::CRITERION_CHEST_S));
    search();
    ASSERT_GT(model()->rowCount(), 0);
    for (const std::uint32_t key : model()->keys())
        EXPECT_GE(m_db->FieldValue(key, mapdb::FIELD_CHEST_S), 2u);
    EXPECT_FALSE(window.statusText().contains(QStringLiteral("「20」")));
}

TEST_F(MainWindowTest, ATypedRangeListsWhatTheCoreSearchFinds)
{
    dialog()->criterionBox(mapdb::CRITERION_LEVEL)->setEditText(QStringLiteral("-30,60-"));
    dialog()->criterionBox(mapdb::CRITERION_DEPTH)->setEditText(QStringLiteral("8-"));
    searchSlice();
    std::vector<std::uint32_t> expected;
    const mapdb::SearchOutcome outcome = mapdb::searchDatabase(*m_db, dialog()->criteria(), expected);
    EXPECT_EQ(outcome.examined, SLICE_SEEDS);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(model()->keys(), expected);
    for (const std::uint32_t key : expected) {
        const std::uint32_t level = m_db->FieldValue(key, mapdb::FIELD_LEVEL);
        EXPECT_TRUE(level <= 30 || level >= 60);
        EXPECT_GE(m_db->FieldValue(key, mapdb::FIELD_FLOOR_COUNT), 8u);
    }
}

namespace {

// Answers the question box that is open (if any) with the button of that text; returns the
// question's text.
QString answerQuestion(const QString& button)
{
    auto* box = testsupport::activeDialog<QMessageBox>();
    if (box == nullptr)
        return {};
    QString text = box->text();
    for (QAbstractButton* b : box->buttons()) {
        if (b->text() == button) {
            b->click();
            break;
        }
    }
    return text;
}

}

TEST_F(EmptyDatabaseWindowTest, TheOfferToBuildTheMissingDatabaseAsksOnce)
{
    // The question is window-modal and open when the call returns.
    EXPECT_TRUE(window.offerToBuildMissingDatabase());
    auto* box = testsupport::activeDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    const QString asked = answerQuestion(QStringLiteral("いいえ"));
    EXPECT_TRUE(asked.contains(QStringLiteral("mapdata.bin"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("作成しますか"))) << asked.toStdString();
    // The build takes seconds on two cores, not tens of seconds; the status line says the same.
    EXPECT_FALSE(asked.contains(QStringLiteral("数十秒"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("数秒"))) << asked.toStdString();
    EXPECT_FALSE(window.statusText().contains(QStringLiteral("数十秒"))) << window.statusText().toStdString();
    EXPECT_FALSE(window.isBusy());
    EXPECT_FALSE(m_db->isLoaded());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A second call asks nothing.
    EXPECT_FALSE(window.offerToBuildMissingDatabase());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(EmptyDatabaseWindowTest, YesToTheOfferRunsTheRebuildWithItsProgressAndCancel)
{
    ASSERT_TRUE(window.offerToBuildMissingDatabase());
    answerQuestion(QStringLiteral("はい"));
    // After yes, the rebuild's progress dialog is open; cancel it.
    BuildProgressDialog* progress = progressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("データベース作成"));
    EXPECT_TRUE(window.isBusy());
    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
    waitUntilIdle();
    EXPECT_FALSE(m_db->isLoaded());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(window.statusText().contains(QStringLiteral("中止"))) << window.statusText().toStdString();
}

TEST_F(MainWindowTest, WithADatabaseNothingIsOffered)
{
    EXPECT_FALSE(window.offerToBuildMissingDatabase());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(BuildProgressDialog, ShowsTheCounterInHexadecimalAndTheBarInWholePercent)
{
    BuildProgressDialog dialog;
    EXPECT_EQ(dialog.counterText(), QStringLiteral("00000/C0000"));
    EXPECT_EQ(dialog.percent(), 0);
    dialog.showProgress(0x18000);
    EXPECT_EQ(dialog.counterText(), QStringLiteral("18000/C0000"));
    EXPECT_EQ(dialog.percent(), 12);
    dialog.showProgress(0xBFFFF);
    EXPECT_EQ(dialog.counterText(), QStringLiteral("BFFFF/C0000"));
    EXPECT_EQ(dialog.percent(), 99);
    dialog.showProgress(0xC0000);
    EXPECT_EQ(dialog.counterText(), QStringLiteral("C0000/C0000"));
    EXPECT_EQ(dialog.percent(), 100);
    EXPECT_FALSE(dialog.cancelled());
}

TEST(BuildProgressDialog, CancelButtonCancels)
{
    BuildProgressDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.cancelled());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// What the web app is given through its binding (labels, entries, captions, the seed ranges and
// the first one, the columns, the time table's cut note) is what this window shows.
TEST_F(MainWindowTest, TheSearchsBoundConstantsAreWhatTheWindowShows)
{
    for (int c = 0; c < mapdb::CRITERION_COUNT; ++c) {
        const auto criterion = static_cast<mapdb::SearchCriterion>(c);
        SCOPED_TRACE(c);
        QComboBox* box = dialog()->criterionBox(criterion);
        QString label;
        for (const QLabel* l : dialog()->findChildren<QLabel*>()) {
            if (l->buddy() == box)
                label = l->text();
        }
        EXPECT_EQ(label.toStdString(), mapdb::criterionInfo(criterion).label);
        // The caption the web gives a box is the window's label wherever the window has one.
        if (!label.isEmpty()) {
            EXPECT_EQ(mapdb::criterionCaption(criterion), label.toStdString());
        }
        const auto entries = mapdb::criterionEntries(criterion);
        ASSERT_EQ(static_cast<std::size_t>(box->count()), entries.size());
        for (int e = 0; e < box->count(); ++e)
            EXPECT_EQ(box->itemText(e).toStdString(), entries[static_cast<std::size_t>(e)]);
    }
    QComboBox* seeds = dialog()->seedRangeBox();
    for (const QLabel* l : dialog()->findChildren<QLabel*>()) {
        if (l->buddy() == seeds) {
            EXPECT_EQ(l->text().toStdString(), mapdb::SEED_RANGE_LABEL);
        }
    }
    ASSERT_EQ(static_cast<std::size_t>(seeds->count()), mapdb::SEED_RANGE_ENTRIES.size());
    for (int e = 0; e < seeds->count(); ++e)
        EXPECT_EQ(seeds->itemText(e).toStdString(), mapdb::SEED_RANGE_ENTRIES[static_cast<std::size_t>(e)]);
    EXPECT_EQ(seeds->currentText().toStdString(), mapdb::defaultSeedRangeText());
    const auto columns = mapdb::resultColumns();
    for (int c = 0; c < mapdb::RESULT_COLUMN_COUNT; ++c) {
        EXPECT_EQ(model()->headerData(c, Qt::Horizontal).toString().toStdString(),
            columns[static_cast<std::size_t>(c)].heading);
        EXPECT_EQ(dialog()->resultsView()->columnWidth(c), columns[static_cast<std::size_t>(c)].width);
    }
    // The buttons and the time table's boxes, with their captions as the window has always had them.
    QString startLabel;
    QString lengthLabel;
    for (const QLabel* l : dialog()->findChildren<QLabel*>()) {
        if (l->buddy() == dialog()->startBox())
            startLabel = l->text();
        if (l->buddy() == dialog()->lengthBox())
            lengthLabel = l->text();
    }
    const std::tuple<QString, std::string_view, const char*> shown[] = {
        { dialog()->computeButton()->text(), mapdb::COMPUTE_CAPTION, "計算" },
        { dialog()->searchButton()->text(), mapdb::SEARCH_CAPTION, "検索" },
        { dialog()->timeTableBox()->text(), mapdb::TIME_TABLE_CAPTION, "中断法秒数?" },
        { startLabel, mapdb::TIME_START_CAPTION, "開始" },
        { lengthLabel, mapdb::TIME_LENGTH_CAPTION, "長さ" },
    };
    for (const auto& [text, constant, expected] : shown) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(text.toStdString(), constant);
        EXPECT_EQ(text, QString::fromUtf8(expected));
    }
    // The time table's cap and its note.
    dialog()->lengthBox()->setText(QStringLiteral("5000"));
    QTest::mouseClick(dialog()->computeButton(), Qt::LeftButton);
    EXPECT_EQ(window.statusText().toStdString(), timeTableCutNote(5000));
    EXPECT_EQ(timeTableCutNote(5000), "長さ 5000 は大きすぎるため、時刻表は 1000 行で打ち切りました。");
}
