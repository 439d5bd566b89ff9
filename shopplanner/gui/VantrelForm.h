#pragma once

#include "shopplanner/MapData.h"
#include "shopplanner/ProductList.h"
#include "shopplanner/gui/ProductPageFetcher.h"

#include <QMainWindow>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class UpDownEdit;

namespace shop {
struct ReportLine;
struct SearchInput;
}

// The shop planner's main window "Vantrel": the map list and the product list in the upper
// band, the search settings, the result area and the status bar in the lower band.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        std::filesystem::path mapDataPath; // "mapdata.bin" next to the program
        std::filesystem::path iniPath; // the program's path with the extension ".ini"
        QUrl shopBaseUrl; // the web server of the product-list page
        FetchLimits fetchLimits;
        std::function<std::int64_t()> clock; // seconds since 1970-01-01 UTC
        // A message box with an OK button (the map database file at start; file errors).
        std::function<void(const QString& text, const QString& caption)> showMessage;
        // An OK/Cancel question; true for OK.
        std::function<bool(const QString& text, const QString& caption)> confirm;
    };

    // Builds the window and runs its start-up (FormCreate).
    explicit TForm1(Options options, QWidget* parent = nullptr);
    ~TForm1() override;

    static constexpr int FORM_WIDTH = 842;
    static constexpr int FORM_HEIGHT = 581;

    // Commands of the window, also callable without their dialogs.
    bool loadMapListFrom(const QString& fileName); // "読み込み" after the dialog
    bool saveMapListTo(const QString& fileName); // "保存" after the dialog
    void COButtonClick(); // "全行無効化"
    void CIButtonClick(); // "無効化解除"
    void Button1Click(); // "読み込み", with its question and file dialog
    void Button4Click(); // "保存", with its file dialog
    void Button3Click(); // "選択解除"
    void GetButtonClick(); // "web取得"
    void Button6Click(); // "検索"
    void SpeedButton1Click(); // "先頭"
    void SpeedButton2Click(); // "最後"
    void N1Click(); // "コピー(&C)"

    bool mapListChanged() const { return MapListChanged; }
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
    QTextEdit* RichEdit1;
    QMenu* PopupMenu1;
    QAction* N1; // "コピー(&C)"
    QLabel* StatusBar1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUpperBand(QWidget* band);
    void buildSettingsStrip(QWidget* strip);
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    void NEditChange();
    void RCheckClick();
    void setStatus(const QString& text);
    void fillProductList();
    void syncChecks();
    std::string mapListText() const; // CP932 with CR LF
    void appendReportLine(const shop::ReportLine& line);
    void scrollResultTo(bool end);

    Options m_options;
    shopplanner::MapData m_mapData;
    shopplanner::ProductList m_products;
    bool MapListChanged = false;
    QString m_lastOpenedFile;
    bool m_busy = false; // a fetch or a search is running
    bool m_closePending = false;
    bool m_sizedToFrame = false;
    int m_resultLines = 0;
    std::function<void()> m_stopWork;
};
