#pragma once

#include "platform/gui/JobRunner.h"
#include "shopplanner/MapData.h"
#include "shopplanner/PageFetcher.h"
#include "shopplanner/PlannerSession.h"
#include "shopplanner/ProductList.h"

#include <QMainWindow>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class SearchRunner;
class UpDownEdit;

namespace fileutil {
struct SaveResult;
}

namespace shop {
struct ReportLine;
struct SearchInput;
struct SearchResult;
}

// The shop planner's main window "Vantrel": the map list and the product list in the upper
// band, the search settings, the result area and the status bar in the lower band. A band
// between the two holds the commands that fill the product list without the web server
// (a saved page, editing by hand) and the button that stops a running fetch or search.
// The fetch and the search run on the window's job runner; while one runs, the commands
// that would conflict with it are disabled.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    struct Options
    {
        std::filesystem::path mapDataPath; // "mapdata.bin" next to the program
        std::filesystem::path iniPath; // the program's path with the extension ".ini"
        // The web server of the product-list page built into the program: web取得 fetches
        // "/wifilist.cgi" from it unless the player has set an address of its own. An empty
        // host means none is built in.
        QUrl shopBaseUrl;
        shopplanner::FetchLimits fetchLimits;
        std::function<std::int64_t()> clock; // seconds since 1970-01-01 UTC
        // The time since a fetch started, for the seconds shown while it runs.
        std::function<std::chrono::steady_clock::time_point()> monotonicClock;
        // A message box with an OK button (the map database file at start; file errors), shown
        // without waiting for it to be closed.
        std::function<void(const QString& text, const QString& caption)> showMessage;
        // An OK/Cancel question, asked without waiting: answered(true) runs once the player
        // chooses OK, answered(false) on Cancel.
        std::function<void(const QString& text, const QString& caption, std::function<void(bool)> answered)> confirm;
    };

    // Builds the window and runs its start-up (FormCreate).
    explicit TForm1(Options options, QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr int FORM_WIDTH = 842;
    static constexpr int FORM_HEIGHT = 581;

    // Commands of the window, also callable without their dialogs.
    [[nodiscard]] bool loadMapListFrom(const QString& fileName); // loads a map file, as "読み込み" does
    [[nodiscard]] bool saveMapListTo(const QString& fileName); // saves the map file, as "保存" does
    void COButtonClick(); // puts "$" in front of every map line
    void CIButtonClick(); // removes the leading "$" of every map line
    void Button1Click(); // asks, shows the open dialog and loads a map file
    void Button4Click(); // shows the save dialog and saves the map file
    void Button3Click(); // unticks every product
    void GetButtonClick(); // starts the fetch of the product-list page
    void Button6Click(); // starts the shop search
    void SpeedButton1Click(); // scrolls the result to its start
    void SpeedButton2Click(); // scrolls the result to its end
    void N1Click(); // copies the selected result text

    // Starts reading the product list from a saved page on the job runner, as a fetched one;
    // false while another job runs. A file that cannot be read changes nothing but the
    // status, which says why. jobFinished follows once the page has been read.
    [[nodiscard]] bool openPageFile(const QString& fileName);
    void OpenPageButtonClick(); // shows the open dialog, then openPageFile
    // Editing the product list by hand: the name is ProductNameEdit's text, the product the
    // selected entry. false when refused (empty name, no selection, a fetch running).
    [[nodiscard]] bool addProduct();
    [[nodiscard]] bool renameProduct();
    [[nodiscard]] bool deleteProduct();
    [[nodiscard]] bool moveProductUp();
    [[nodiscard]] bool moveProductDown();
    // Stops the running fetch or search (button "中止", or Escape).
    void StopButtonClick();
    // Takes the address typed into PageUrlEdit as the page address (empty: the built-in one);
    // false, with the reason in the status, when it is no usable address.
    [[nodiscard]] bool applyPageUrl();
    // The address web取得 fetches now; empty when none is set or built in.
    QString pageUrl() const;

    [[nodiscard]] bool isBusy() const { return m_jobs.isRunning(); }
    [[nodiscard]] bool isFetching() const { return m_job == Job::Fetch; }
    bool mapListChanged() const { return m_session.mapListChanged(); }
    const shopplanner::ProductList& productList();
    const shopplanner::MapData& mapData() const { return m_mapData; }
    QString statusText() const;
    // The search settings and map and product lists as the search would read them now.
    shop::SearchInput searchInput();

    // Controls, named as on the form.
    QPushButton* Button1; // "読み込み"
    QPushButton* Button4; // "保存"
    QPushButton* COButton; // "全行無効化"
    QPushButton* CIButton; // "無効化解除"
    QPlainTextEdit* Memo2;
    QLabel* Label5;
    QListWidget* CheckListBox1;
    QPushButton* Button2; // "検索"
    UpDownEdit* NEdit;
    UpDownEdit* MEdit;
    UpDownEdit* CEdit;
    UpDownEdit* ZEdit;
    UpDownEdit* KSEdit;
    UpDownEdit* KEEdit;
    UpDownEdit* OSEdit;
    UpDownEdit* OEEdit;
    QGroupBox* GroupBox1; // "客室人数"
    QGroupBox* OffsetGroup; // "オフセット探索"
    QCheckBox* IOCheck;
    QCheckBox* RCheck;
    QCheckBox* orderCheck;
    QCheckBox* SameCheck;
    QCheckBox* OffCheck;
    QPushButton* GetButton; // "web取得"
    QPushButton* Button3; // "選択解除"
    QToolButton* SpeedButton1; // "先頭"
    QToolButton* SpeedButton2; // "最後"
    QPushButton* OpenPageButton; // "ページを開く"
    QPushButton* StopButton; // "中止"
    QLineEdit* PageUrlEdit; // "取得先"
    QLineEdit* ProductNameEdit;
    QPushButton* AddButton; // "追加"
    QPushButton* RenameButton; // "名前変更"
    QPushButton* DeleteButton; // "削除"
    QPushButton* UpButton; // "上へ"
    QPushButton* DownButton; // "下へ"
    QTextEdit* RichEdit1;
    QMenu* PopupMenu1;
    QAction* N1; // "コピー(&C)"
    QLabel* StatusBar1;

signals:
    // A fetch or a search has ended and its result is shown.
    void jobFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Job
    {
        None,
        Fetch,
        PageFile,
        Search
    };
    struct FetchOutcome;
    struct PageFileOutcome;

    void buildUpperBand(QWidget* band);
    void buildListBand(QWidget* band);
    void buildSettingsStrip(QWidget* strip);
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void NEditChange();
    void RCheckClick();
    void setStatus(const QString& text);
    void fillProductList(int selectRow = -1);
    void syncChecks();
    std::string mapListText() const; // CP932 with CR LF
    // The message box of a file that was not written, with the system's words.
    void showNotWritten(const QString& fileName, const fileutil::SaveResult& saved);
    void appendReportLine(const shop::ReportLine& line);
    void scrollResultTo(bool end);
    void setJob(Job job);
    void updateCommands();
    void showFetchElapsed();
    void fetchDone(const FetchOutcome& outcome);
    void pageFileDone(const PageFileOutcome& outcome);
    // A fetch or a page file is about to replace the product list.
    bool replacingList() const { return m_job == Job::Fetch || m_job == Job::PageFile; }
    void drainSearch();
    void searchDone(const std::optional<shop::SearchResult>& result, const std::string& error);
    int selectedProduct() const;
    // Runs an edit of the product list on the session, then shows the list and the edit's status.
    [[nodiscard]] bool editProducts(
        const std::function<shopplanner::ListEdit(shopplanner::PlannerSession&, int row)>& edit);
    // The settings strip's texts and boxes, handed to the session before it reads them.
    void syncSettings();

    Options m_options;
    shopplanner::MapData m_mapData;
    // The planner's state and rules; the window converts and draws.
    shopplanner::PlannerSession m_session;
    QString m_lastOpenedFile;
    QString m_lastPageFile;
    QString m_pageFileName; // the page file being read, as the status names it
    bool m_sizedToFrame = false;
    // The question before closing with a changed map list: not asked, on screen, or answered OK.
    enum class CloseAnswer
    {
        None,
        Pending,
        Ok,
    };
    CloseAnswer m_closeAnswer = CloseAnswer::None;
    bool m_askingToClose = false; // inside FormCloseQuery's question
    bool m_closing = false; // the window is closing: a message is shown on its own
    int m_resultLines = 0;
    JobRunner m_jobs;
    Job m_job = Job::None;
    std::shared_ptr<SearchRunner> m_search;
    QString m_fetchUrl;
    std::chrono::steady_clock::time_point m_fetchStart;
    QTimer m_fetchClock;
};
