/*
 * Drives ResultsModel, a Qt item model over the slice database from GuiTestSupport, through
 * filling, sorting, refreshing and clearing. setKeys feeds the keys in and keyAt reads each row's
 * key back, so the tests compare the model's output with mapdb::cellText and resultColumns for the
 * same key. QAbstractItemModelTester runs alongside in fatal mode, so a broken model contract
 * aborts the test during the offending call rather than afterwards.
 */
#include "GuiTestSupport.h"

#include "mapdb/MapSearch.h"
#include "mapdb/gui/ResultsModel.h"
#include "platform/TextCodec.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

namespace {

// Builds one result key for each seed 0..SLICE_SEEDS-1 of SLICE_CLASS, so after setKeys the row
// count equals SLICE_SEEDS.
std::vector<std::uint32_t> sliceKeys()
{
    std::vector<std::uint32_t> keys;
    for (std::uint32_t seed = 0; seed < guitest::SLICE_SEEDS; ++seed)
        keys.push_back(mapdb::makeResultKey(guitest::SLICE_CLASS, seed));
    return keys;
}

}

TEST(ResultsModel, PassesTheModelTesterThroughSearchSortAndClear)
{
    const auto db = guitest::sliceDatabase();
    ResultsModel model(*db);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    model.setKeys(sliceKeys());
    EXPECT_EQ(model.rowCount(), static_cast<int>(guitest::SLICE_SEEDS));
    EXPECT_EQ(model.columnCount(), mapdb::RESULT_COLUMN_COUNT);
    // Sorting each column in turn makes the tester check the signals of every reordering.
    for (int column = 0; column < mapdb::RESULT_COLUMN_COUNT; ++column)
        model.sortByColumn(column);
    model.refresh();
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ResultsModel, CellsAndHeadingsAreTheListTexts)
{
    const auto db = guitest::sliceDatabase();
    ResultsModel model(*db);
    model.setKeys(sliceKeys());
    for (int column = 0; column < mapdb::RESULT_COLUMN_COUNT; ++column) {
        const std::uint32_t key = model.keyAt(33);
        // A cell is the database's CP932 list text decoded, so the display string must equal the
        // decoded cellText for the row's key.
        EXPECT_EQ(model.data(model.index(33, column)).toString().toStdString(),
            codec::fromCp932(mapdb::cellText(*db, key, column)));
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString().toStdString(),
            mapdb::resultColumns()[static_cast<std::size_t>(column)].heading);
    }
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("地図名"));
    EXPECT_EQ(model.headerData(25, Qt::Horizontal).toString(), QStringLiteral("ｵﾝﾘｰﾓﾝｽﾀｰ"));
    // Only horizontal headings exist; asking for a vertical one gives an invalid QVariant.
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST(ResultsModel, PersistentIndexesFollowTheirMapThroughASort)
{
    const auto db = guitest::sliceDatabase();
    ResultsModel model(*db);
    model.setKeys(sliceKeys());
    // The model must move persistent indexes when rows reorder; otherwise marked would point at
    // another map or become invalid after the sort.
    const QPersistentModelIndex marked(model.index(100, 4));
    const std::uint32_t key = model.keyAt(100);
    EXPECT_EQ(model.sortByColumn(9), mapdb::SortState::ASCENDING);
    ASSERT_TRUE(marked.isValid());
    EXPECT_EQ(model.keyAt(marked.row()), key);
    EXPECT_EQ(marked.column(), 4);
    // A second sort on the same column flips the order to descending, and the marked row still
    // follows its key.
    EXPECT_EQ(model.sortByColumn(9), mapdb::SortState::DESCENDING);
    EXPECT_EQ(model.keyAt(marked.row()), key);
}
