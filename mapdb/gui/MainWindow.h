#pragma once

#include "gamerng/GameRng.h"
#include "mapdb/MapSearch.h"
#include "mapdb/RowSelection.h"
#include "mapgen/TreasureMap.h"
#include "platform/AtomicFile.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

class BuildProgressDialog;
class JobRunner;
class MapDatabase;
class QAction;
class QLabel;
class QShortcut;
class QueryDialog;
class ResultsModel;

// The main window "Corvane": the menu with the database rebuild and the CSV export, and the
// query dialog that fills it. It owns the program's current map and game RNG and runs the
// compute command, the search and the double-click on a result row. The search and the
// rebuild run on a background job; the window is busy (its dialog and menu disabled) until
// the job has handed its result back. Other programs drive it through MapWindowLink.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The scan a search runs on its worker thread; mapdb::searchDatabase unless a test holds
    // the search open with a scan of its own.
    using SearchScan = std::function<mapdb::SearchOutcome(
        const MapDatabase&, const mapdb::SearchCriteria&, std::vector<std::uint32_t>&, std::stop_token)>;

    MainWindow(MapDatabase& database, std::filesystem::path databasePath, QWidget* parent = nullptr);
    ~MainWindow() override;

    QueryDialog* queryDialog() const { return m_dialog; }
    ResultsModel* resultsModel() const { return m_model; }
    QAction* rebuildAction() const { return m_rebuildAction; }
    QAction* csvAction() const { return m_csvAction; }
    const TreasureMap& currentMap() const { return *m_map; }

    // The compute command: reads the rank and seed boxes, generates the map and writes its
    // report, or shows the rank message.
    void computeCommand();
    // Starts the search over the in-memory database; Escape cancels it. The hits and the
    // summary arrive when the scan has ended.
    void searchCommand();
    // The double-click on the results list: computes the first selected row's map.
    void computeSelectedRow();
    // The menu command "データベースを再構築": starts building every map on a background job
    // and opens the window-modal progress dialog; returns at once. The window stays busy
    // until the job has handed its result back (or its cancel), which closes the dialog.
    void rebuildDatabase();
    // When no database is loaded, asks the user once (one question, in Japanese, window-modal)
    // whether to build it now; yes runs the rebuild as the menu command does, with its
    // progress and cancel. Returns whether the question was put; later calls ask nothing.
    bool offerToBuildMissingDatabase();
    // The menu command "選択範囲をCSVで保存": asks for a file, then writes the selected rows; a
    // file that cannot be saved is named on the status line with the system's reason.
    void exportCsv();
    void saveCsvTo(const QString& file);
    // The selected rows, top to bottom, as CSV into path. A failure wrote nothing and says why.
    [[nodiscard]] fileutil::SaveResult writeSelectedRows(const std::filesystem::path& path) const;

    // True while a search or a rebuild runs.
    bool isBusy() const { return m_busy; }

    // The status line below the dialog: what the window has to tell beyond its report box
    // (a missing database, the end of a rebuild, criteria not understood, the window link).
    QString statusText() const;
    // Tells the user, on the status line for the rest of the run, that other programs cannot
    // reach this window and why.
    void showLinkProblem(const QString& text);

    void setSearchScan(SearchScan scan) { m_searchScan = std::move(scan); }

signals:
    // A search or a rebuild has ended: requests of the link that waited can be handled.
    void becameIdle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct SearchResult
    {
        mapdb::SearchOutcome outcome;
        std::vector<std::uint32_t> hits;
    };

    void generateAndReport(std::uint8_t rank, std::uint32_t seed);
    // The rows chosen in the list, as ranges in list order.
    std::vector<mapdb::RowRange> selectedRowRanges() const;
    void setBusy(bool busy);
    void finishSearch(SearchResult result);
    void finishRebuild(bool complete, const std::shared_ptr<MapDatabase>& fresh);
    // The status line's current note (it replaces the one before).
    void showNote(const QString& text);
    void refreshStatusLine();

    MapDatabase& m_database;
    std::filesystem::path m_databasePath;
    // The program's current map and game RNG, overwritten by every compute.
    std::unique_ptr<TreasureMap> m_map;
    GameRng m_rng;
    std::string m_report;

    QueryDialog* m_dialog;
    ResultsModel* m_model;
    QAction* m_rebuildAction;
    QAction* m_csvAction;
    QShortcut* m_cancelSearch;
    QLabel* m_statusLine;
    QString m_note;
    // The note of the last report whose time table was cut, while it is shown.
    QString m_timeTableCutNote;
    bool m_noteIsCriteriaProblem = false;
    QString m_linkProblem;
    JobRunner* m_jobs;
    SearchScan m_searchScan;
    QElapsedTimer m_jobClock;
    QPointer<QWidget> m_focusBeforeSearch;
    // The rebuild's progress dialog while it is open.
    QPointer<BuildProgressDialog> m_buildDialog;

    bool m_busy = false;
    bool m_offeredBuild = false;
    bool m_rebuildCancelled = false;
};
