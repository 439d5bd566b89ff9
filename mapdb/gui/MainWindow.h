#pragma once

#include "gamerng/GameRng.h"
#include "mapgen/TreasureMap.h"
#include "platform/WindowLinkSession.h"

#include <QMainWindow>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class MapDatabase;
class QAction;
class QueryDialog;
class ResultsModel;

// The main window "Corvane": the menu with the database rebuild and the CSV export, and the
// query dialog that fills it. It owns the program's current map and game RNG, runs the
// compute command, the search and the double-click on a result row, and answers the window
// link (it is the window another program finds under the class "CORVANE").
class MainWindow : public QMainWindow, public winlink::WindowLinkTarget
{
    Q_OBJECT

public:
    static constexpr const char* LINK_CLASS_NAME = "CORVANE";
    static constexpr const char* WINDOW_TITLE = "Corvane";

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
    // The search over the in-memory database; Escape cancels it.
    void searchCommand();
    // The double-click on the results list: computes the first selected row's map.
    void computeSelectedRow();
    // The menu command "データベースを再構築".
    void rebuildDatabase();
    // The menu command "選択範囲をCSVで保存": asks for a file, then writes the selected rows.
    void exportCsv();
    // The selected rows, top to bottom, as CSV into path. false when nothing was written.
    bool writeSelectedRows(const std::filesystem::path& path) const;

    // The window link.
    bool busy() const override { return m_busy; }
    std::vector<winlink::WindowId> children() override;
    bool setText(winlink::WindowId window, std::string_view cp932) override;
    bool click(winlink::WindowId window) override;
    std::optional<std::string> text(winlink::WindowId window) override;
    void minimize() override;

signals:
    // A search or a rebuild has ended: requests of the link that waited can be handled.
    void becameIdle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void generateAndReport(std::uint8_t rank, std::uint32_t seed);
    void setBusy(bool busy);
    QWidget* descendant(winlink::WindowId window) const;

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

    bool m_busy = false;
    bool m_searching = false;
    std::atomic<bool> m_searchCancel { false };
};
