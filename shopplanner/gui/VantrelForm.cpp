/*
 * Builds and drives the planner's main window: a map-list memo and a product check list on top, a
 * row for the list's source and for editing it by hand, a settings strip, and a rich-text report.
 * The state of record lives in m_session. Widgets are copied into it (syncChecks, syncSettings)
 * before any step that reads it, and the product list is refilled from it (fillProductList) after
 * it changes. Reading a saved page, fetching the page and searching all run on a worker through
 * m_jobs. m_job records which of them is running, setJob and updateCommands switch the commands to
 * match, and each done handler applies the outcome on the window thread and emits jobFinished.
 */
#include "shopplanner/gui/VantrelForm.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/gui/QtText.h"
#include "platform/gui/UpDownControl.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PageAddress.h"
#include "shopplanner/PlannerCaptions.h"
#include "shopplanner/PlannerSettings.h"
#include "shopplanner/ProductPage.h"
#include "shopplanner/SearchRunner.h"
#include "shopplanner/gui/VantrelLog.h"
#include "shopsearch/ShopSearch.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>

using codec::fromUtf8;

namespace {

// "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" of the form, with the proportional and the fixed-pitch
// faces of the installed Japanese Gothic family.
QFont proportionalFont(int pixels)
{
    // Sizes are in pixels, not points, so the text fits the form's fixed pixel geometry whatever
    // the screen's resolution.
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    return font;
}

QFont fixedFont(int pixels)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixels);
    // If the named family is missing, the fixed-pitch flag and the Monospace hint steer Qt's
    // fallback toward another fixed-pitch face, which keeps the map list's columns aligned.
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Each entry takes Qt's "label (patterns)" form, and entries are separated by ";;". The labels
// repeat their patterns in their own text because the dialogs are opened with
// HideNameFilterDetails, which hides Qt's pattern part.
const QString MAP_FILE_FILTER = QStringLiteral("すべてのファイル(*.*) (*);;"
                                               "カンマ区切りテキスト(*.CSV) (*.CSV *.csv);;"
                                               "テキストファイル(*.TXT) (*.TXT *.txt)");

const QString PAGE_FILE_FILTER = QStringLiteral("すべてのファイル (*);;HTMLファイル (*.htm *.html *.cgi)");

// The product check list's rows are 13 pixels high, and each shows its product number (the
// position the shop draws) in front of the name.
class ProductRow : public QStyledItemDelegate
{
public:
    ProductRow(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Keeps the style's width but forces every row to the fixed height; with uniform item
        // sizes, one row's hint serves for all of them.
        return { QStyledItemDelegate::sizeHint(option, index).width(), m_height };
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the display gets the prefix, and it uses the zero-based row, so the first product
        // shows as "0 name"; the item's stored text stays the bare name.
        option->text = QString::number(index.row()) + QLatin1Char(' ') + option->text;
    }

private:
    int m_height;
};

// The address of the product page built into the program, empty when none is.
std::string builtInPageUrl(const QUrl& shop)
{
    // FullyEncoded gives an internationalised host in its ASCII form. port(80) returns 80 when the
    // URL names no port, and a URL without a host yields no built-in page.
    const QString host = shop.host(QUrl::FullyEncoded);
    return host.isEmpty() ? std::string() : shopplanner::productPageUrl(host.toStdString(), shop.port(80));
}

QCheckBox* makeCheck(shopplanner::Check check, const char* name, QWidget* parent)
{
    // The caption and the initial tick come from the shared check tables, so the form and the
    // session agree on the defaults.
    auto* box = new QCheckBox(fromUtf8(shopplanner::checkCaptionUtf8(check)), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(shopplanner::checkDefault(check));
    return box;
}

UpDownEdit* makeEdit(shopplanner::Setting which, QWidget* parent)
{
    const shopplanner::NumericSetting& setting = shopplanner::numericSetting(which);
    // Range, step, default text and object name all come from the setting's table entry.
    auto* edit = new UpDownEdit(setting.minimum, setting.maximum, setting.step, fromUtf8(setting.defaultText), parent);
    edit->setObjectName(fromUtf8(setting.name));
    return edit;
}

// Opens a file dialog window-modal without waiting; chosen(name) runs on the window's thread
// once the player has picked a file, and not at all when the dialog is cancelled.
template <class Chosen>
void openFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& file,
    const QString& filter, QFileDialog::Options options, Chosen chosen)
{
    auto* dialog = new QFileDialog(parent, title, QString(), filter);
    // Nothing else keeps the dialog, so it deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    // Saving accepts a name that does not exist yet, while opening requires an existing file.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setOptions(options);
    if (!file.isEmpty())
        dialog->selectFile(file);
    // Using parent as the context drops the callback if the window is destroyed before the dialog
    // answers.
    QObject::connect(dialog, &QFileDialog::fileSelected, parent, [chosen = std::move(chosen)](const QString& name) {
        if (!name.isEmpty())
            chosen(name);
    });
    // open() shows the dialog window-modal and returns at once, so the caller's code continues
    // before any file is chosen.
    dialog->open();
}

}

// Every call of the session's clock consults m_options.clock and falls back to wall-clock seconds,
// so the clock works before the default below is filled in.
TForm1::TForm1(Options options, QWidget* parent)
    : QMainWindow(parent)
    , m_options(std::move(options))
    , m_session([this] { return m_options.clock ? m_options.clock() : static_cast<std::int64_t>(std::time(nullptr)); },
          builtInPageUrl(m_options.shopBaseUrl))
{
    // Each callback left empty by the caller gets a working default, so later code can call all of
    // them without checking.
    if (!m_options.clock)
        m_options.clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    if (!m_options.monotonicClock)
        m_options.monotonicClock = [] { return std::chrono::steady_clock::now(); };
    if (!m_options.showMessage) {
        m_options.showMessage = [this](const QString& text, const QString& caption) {
            // Window-modal over the window while it is shown; on its own before the window is
            // shown and while it closes, so that the message outlives it.
            QWidget* parent = isVisible() && !m_closing ? this : nullptr;
            auto* box = new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, parent);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        };
    }
    if (!m_options.confirm) {
        // The answer arrives later through answered. Only the Ok button counts as yes; Cancel,
        // Escape or closing the box count as no.
        m_options.confirm = [this](const QString& text, const QString& caption, std::function<void(bool)> answered) {
            auto* box
                = new QMessageBox(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, this);
            box->setDefaultButton(QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            // With this as the context, no answer is delivered after the window is destroyed.
            connect(box, &QMessageBox::finished, this, [box, answered = std::move(answered)](int) {
                answered(box->clickedButton() == box->button(QMessageBox::Ok));
            });
            box->open();
        };
    }

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFont(proportionalFont(12));
    // At this point FORM_WIDTH and FORM_HEIGHT are used as the client size; showEvent corrects for
    // the frame once the window is on screen.
    resize(FORM_WIDTH, FORM_HEIGHT);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* BottomPanel = new QWidget(central);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    // The upper band keeps its 200 pixels at the window's first size; when the window grows,
    // it and the result area share the room (2 : 3), so the map list, the product list and
    // the report all grow.
    BottomPanel->setMinimumHeight(200);
    buildUpperBand(BottomPanel);
    column->addWidget(BottomPanel, 2);

    auto* ListPanel = new QWidget(central);
    ListPanel->setObjectName(QStringLiteral("ListPanel"));
    // 62 pixels hold two 25-pixel button rows with 4 pixels of spacing and 3-pixel margins above
    // and below (25+25+4+3+3 = 60).
    ListPanel->setFixedHeight(62);
    buildListBand(ListPanel);
    column->addWidget(ListPanel);

    auto* ResultPanel = new QWidget(central);
    ResultPanel->setObjectName(QStringLiteral("ResultPanel"));
    auto* resultColumn = new QVBoxLayout(ResultPanel);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(0);
    auto* RTPanel = new QWidget(ResultPanel);
    RTPanel->setObjectName(QStringLiteral("RTPanel"));
    // 83 pixels reach below the strip's lowest controls, which start at y 58 and are 21 high
    // (bottom at 79).
    RTPanel->setFixedHeight(83);
    buildSettingsStrip(RTPanel);
    resultColumn->addWidget(RTPanel);

    RichEdit1 = new QTextEdit(ResultPanel);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    // The report is read-only but selectable by mouse and keyboard, so the copy action below has
    // something to copy.
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setFont(proportionalFont(15));
    // The document's default font is set as well, so blocks inserted later with empty formats keep
    // the 15-pixel face.
    RichEdit1->document()->setDefaultFont(proportionalFont(15));
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    resultColumn->addWidget(RichEdit1, 1);
    RichEdit1->setMinimumHeight(60);
    column->addWidget(ResultPanel, 3);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("コピー(&C)"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence::Copy);
    // A widget shortcut on an action added to RichEdit1 makes Ctrl+C copy the report only while
    // the report has focus, leaving Ctrl+C in the memo and the edits alone.
    N1->setShortcutContext(Qt::WidgetShortcut);
    RichEdit1->addAction(N1);
    connect(N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(pos)); });

    setCentralWidget(central);

    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(StatusBar1, 1);
    statusBar()->setFixedHeight(19);
    statusBar()->setSizeGripEnabled(true);

    // Escape stops a running fetch or search, as "中止" does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TForm1::StopButtonClick);
    setAcceptDrops(true);

    // Only a search has output to drain while it runs; a fetch shows its progress through the
    // elapsed-time timer instead.
    connect(&m_jobs, &JobRunner::progressChanged, this, [this] {
        if (m_job == Job::Search)
            drainSearch();
    });
    // Every 250 ms showFetchElapsed rewrites the status line with the seconds spent so far.
    m_fetchClock.setInterval(250);
    connect(&m_fetchClock, &QTimer::timeout, this, &TForm1::showFetchElapsed);

    // Runs after every widget exists, because FormCreate fills them from the session.
    FormCreate();
    updateCommands();
}

TForm1::~TForm1()
{
    // The worker may still be writing to the search runner; it ends before the window does.
    m_jobs.stopAndJoin();
}

void TForm1::buildUpperBand(QWidget* band)
{
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* ControlPanel = new QWidget(band);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* controlColumn = new QVBoxLayout(ControlPanel);
    controlColumn->setContentsMargins(4, 0, 4, 0);
    controlColumn->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    auto* mapLabel = new QLabel(fromUtf8(shopplanner::MAP_GROUP_CAPTION), ControlPanel);
    mapLabel->setObjectName(QStringLiteral("Label1"));
    buttons->addWidget(mapLabel);
    buttons->addSpacing(6);
    auto makeButton = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, ControlPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(75, 25);
        buttons->addWidget(b);
        return b;
    };
    Button1 = makeButton("Button1", fromUtf8(shopplanner::LOAD_MAP_FILE_CAPTION));
    Button4 = makeButton("Button4", fromUtf8(shopplanner::SAVE_MAP_FILE_CAPTION));
    COButton = makeButton("COButton", fromUtf8(shopplanner::DISABLE_ALL_LINES_CAPTION));
    CIButton = makeButton("CIButton", fromUtf8(shopplanner::ENABLE_LINES_CAPTION));
    // Stays disabled until COButton has run once.
    CIButton->setEnabled(false);
    buttons->addStretch(1);
    // The buttons centred in the 40 pixels above the map list; the list takes the rest.
    controlColumn->addSpacing(7);
    controlColumn->addLayout(buttons);
    controlColumn->addSpacing(8);

    Memo2 = new QPlainTextEdit(ControlPanel);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setMinimumHeight(160);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setFont(fixedFont(13));
    QStringList defaults;
    // The default lines are joined with '\n', giving one memo line per table entry.
    for (const std::string_view line : shopplanner::MAP_LIST_DEFAULT_LINES_UTF8)
        defaults << fromUtf8(line);
    Memo2->setPlainText(defaults.join(QLatin1Char('\n')));
    controlColumn->addWidget(Memo2, 1);
    // The product list keeps its 174 pixels at the first size and takes a fifth of the width
    // beyond that.
    row->addWidget(ControlPanel, 4);

    auto* SelectPanel = new QWidget(band);
    SelectPanel->setObjectName(QStringLiteral("SelectPanel"));
    SelectPanel->setMinimumWidth(174);
    auto* selectColumn = new QVBoxLayout(SelectPanel);
    selectColumn->setContentsMargins(6, 4, 7, 4);
    selectColumn->setSpacing(4);
    Label5 = new QLabel(SelectPanel);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setTextFormat(Qt::PlainText);
    Label5->setMinimumWidth(0);
    // The Ignored policy stops a long caption from widening the panel.
    Label5->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    selectColumn->addWidget(Label5);
    CheckListBox1 = new QListWidget(SelectPanel);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setMinimumSize(161, 174);
    CheckListBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    CheckListBox1->setFont(proportionalFont(13));
    CheckListBox1->setUniformItemSizes(true);
    // Rows of the font's line height with a little spacing, and never lower than a check box
    // indicator with a pixel above and below, so that neighbouring ticks do not touch.
    const int indicator = CheckListBox1->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, CheckListBox1);
    // For example, a 15-pixel line spacing and a 13-pixel indicator give max(19, 17) = 19-pixel
    // rows.
    const int rowHeight = std::max(QFontMetrics(CheckListBox1->font()).lineSpacing() + 4, indicator + 4);
    CheckListBox1->setItemDelegate(new ProductRow(rowHeight, CheckListBox1));
    CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    selectColumn->addWidget(CheckListBox1, 1);
    row->addWidget(SelectPanel, 1);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(COButton, &QPushButton::clicked, this, &TForm1::COButtonClick);
    connect(CIButton, &QPushButton::clicked, this, &TForm1::CIButtonClick);
    // Every change of the map list's text marks it changed.
    connect(Memo2, &QPlainTextEdit::textChanged, this, [this] { m_session.mapListEdited(); });
    // Both signals are needed because the selection can change without the current row and the
    // reverse; selectedProduct depends on both.
    connect(CheckListBox1, &QListWidget::itemSelectionChanged, this, [this] { updateCommands(); });
    connect(CheckListBox1, &QListWidget::currentRowChanged, this, [this] { updateCommands(); });
    // A scroll area's drag and drop events go to its viewport, not to the memo itself, so the
    // filter watches the viewport.
    Memo2->viewport()->installEventFilter(this);
}

void TForm1::buildListBand(QWidget* band)
{
    // Two rows: where the product list comes from (a saved page, the fetch's address), and
    // the editing of the list by hand.
    auto* rows = new QVBoxLayout(band);
    rows->setContentsMargins(4, 3, 7, 3);
    rows->setSpacing(4);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(4);
    auto* editRow = new QHBoxLayout;
    editRow->setSpacing(4);
    rows->addLayout(sourceRow);
    rows->addLayout(editRow);
    auto makeButton = [&](QHBoxLayout* row, const char* name, const QString& caption, int width) {
        auto* b = new QPushButton(caption, band);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(width, 25);
        row->addWidget(b);
        return b;
    };
    OpenPageButton = makeButton(sourceRow, "OpenPageButton", fromUtf8(shopplanner::OPEN_PAGE_CAPTION), 88);
    OpenPageButton->setToolTip(
        QStringLiteral("ブラウザで保存した商品ページから商品リストを読み込みます（ファイルのドロップも可）"));
    StopButton = makeButton(sourceRow, "StopButton", fromUtf8(shopplanner::STOP_CAPTION), 60);
    StopButton->setToolTip(QStringLiteral("実行中のweb取得、ページの読み込みまたは検索を中止します（Esc）"));
    sourceRow->addSpacing(8);
    auto* urlLabel = new QLabel(fromUtf8(shopplanner::PAGE_URL_LABEL_UTF8), band);
    urlLabel->setObjectName(QStringLiteral("PageUrlLabel"));
    sourceRow->addWidget(urlLabel);
    PageUrlEdit = new QLineEdit(band);
    PageUrlEdit->setObjectName(QStringLiteral("PageUrlEdit"));
    // No length of its own: a longer address typed or pasted is refused whole with a word,
    // never cut to a prefix that would then be fetched.
    PageUrlEdit->setToolTip(
        QStringLiteral("web取得で読む商品ページの URL（http:// または https://）。空欄なら既定の URL"));
    urlLabel->setBuddy(PageUrlEdit);
    sourceRow->addWidget(PageUrlEdit, 1);

    auto* nameLabel = new QLabel(fromUtf8(shopplanner::PRODUCT_NAME_CAPTION), band);
    nameLabel->setObjectName(QStringLiteral("ProductNameLabel"));
    editRow->addWidget(nameLabel);
    ProductNameEdit = new QLineEdit(band);
    ProductNameEdit->setObjectName(QStringLiteral("ProductNameEdit"));
    ProductNameEdit->setMinimumWidth(150);
    nameLabel->setBuddy(ProductNameEdit);
    editRow->addWidget(ProductNameEdit, 1);
    AddButton = makeButton(editRow, "AddButton", fromUtf8(shopplanner::ADD_PRODUCT_CAPTION), 48);
    RenameButton = makeButton(editRow, "RenameButton", fromUtf8(shopplanner::RENAME_PRODUCT_CAPTION), 64);
    DeleteButton = makeButton(editRow, "DeleteButton", fromUtf8(shopplanner::DELETE_PRODUCT_CAPTION), 48);
    UpButton = makeButton(editRow, "UpButton", QStringLiteral("上へ"), 48);
    DownButton = makeButton(editRow, "DownButton", QStringLiteral("下へ"), 48);

    connect(OpenPageButton, &QPushButton::clicked, this, &TForm1::OpenPageButtonClick);
    connect(StopButton, &QPushButton::clicked, this, &TForm1::StopButtonClick);
    // editingFinished fires on Return and on loss of focus. isModified skips text that was not
    // changed, and applyPageUrl clears the flag once it takes an address, so the same text is not
    // applied twice.
    connect(PageUrlEdit, &QLineEdit::editingFinished, this, [this] {
        if (PageUrlEdit->isModified())
            (void)applyPageUrl();
    });
    connect(ProductNameEdit, &QLineEdit::textChanged, this, [this] { updateCommands(); });
    // The result is not needed here, because editProducts has already put the outcome on the
    // status line.
    connect(ProductNameEdit, &QLineEdit::returnPressed, this, [this] { (void)addProduct(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { (void)addProduct(); });
    connect(RenameButton, &QPushButton::clicked, this, [this] { (void)renameProduct(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { (void)deleteProduct(); });
    connect(UpButton, &QPushButton::clicked, this, [this] { (void)moveProductUp(); });
    connect(DownButton, &QPushButton::clicked, this, [this] { (void)moveProductDown(); });
}

void TForm1::buildSettingsStrip(QWidget* strip)
{
    using namespace shopplanner;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget(strip);
    // The left part takes all the stretch, and Panel1 keeps a fixed 170 pixels at the right edge.
    row->addWidget(left, 1);
    // The strip is never narrower than its rightmost control, so that the right panel never
    // covers it.
    auto* Panel1 = new QWidget(strip);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(170);
    row->addWidget(Panel1);

    auto label = [](const QString& text, QWidget* parent, int x, int y) {
        auto* l = new QLabel(text, parent);
        // Labels are placed absolutely; adjustSize gives each one exactly its text's size.
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    // The controls of the strip stand where the form puts them; a check box is widened to its
    // whole caption when the font needs more room.
    auto place = [](QWidget* w, int x, int y, int width, int height) {
        // Only check boxes grow; for example, a caption that needs 160 pixels in a 140-pixel slot
        // gets 160.
        if (qobject_cast<QCheckBox*>(w))
            width = std::max(width, w->sizeHint().width());
        w->setGeometry(x, y, width, height);
    };

    // Upper row: the search button, three edits under their labels, two check boxes, the
    // place of the two group boxes.
    Button2 = new QPushButton(fromUtf8(shopplanner::SEARCH_CAPTION), left);
    Button2->setObjectName(QStringLiteral("Button2"));
    place(Button2, 8, 12, 75, 25);

    NEdit = makeEdit(Setting::N, left);
    MEdit = makeEdit(Setting::M, left);
    CEdit = makeEdit(Setting::C, left);
    label(fromUtf8(SETTING_N.labelUtf8), left, 94, 3)->setBuddy(NEdit);
    place(NEdit, 94, 18, 56, 21);
    label(fromUtf8(SETTING_M.labelUtf8), left, 162, 3)->setBuddy(MEdit);
    place(MEdit, 162, 18, 56, 21);
    label(fromUtf8(SETTING_C.labelUtf8), left, 242, 3)->setBuddy(CEdit);
    place(CEdit, 242, 18, 56, 21);

    IOCheck = makeCheck(Check::IO, "IOCheck", left);
    place(IOCheck, 310, 4, 140, 18);
    RCheck = makeCheck(Check::R, "RCheck", left);
    place(RCheck, 310, 24, 140, 18);

    // The two groups share one rectangle; the offset group is made later and so lies on top.
    GroupBox1 = new QGroupBox(fromUtf8(GUEST_GROUP_UTF8), left);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    place(GroupBox1, 458, 0, 129, 44);
    KSEdit = makeEdit(Setting::KS, GroupBox1);
    KEEdit = makeEdit(Setting::KE, GroupBox1);
    place(KSEdit, 8, 17, 46, 21);
    label(fromUtf8(SETTING_KE.labelUtf8), GroupBox1, 58, 20)->setBuddy(KEEdit);
    place(KEEdit, 74, 17, 46, 21);
    // GroupBox1 appears only while RCheck is ticked (RCheckClick), and OffsetGroup only while N
    // selects an offset search (NEditChange).
    GroupBox1->hide();

    OffsetGroup = new QGroupBox(fromUtf8(OFFSET_GROUP_UTF8), left);
    OffsetGroup->setObjectName(QStringLiteral("OffsetGroup"));
    place(OffsetGroup, 458, 0, 129, 44);
    OSEdit = makeEdit(Setting::OS, OffsetGroup);
    OEEdit = makeEdit(Setting::OE, OffsetGroup);
    place(OSEdit, 6, 17, 52, 21);
    label(fromUtf8(SETTING_OE.labelUtf8), OffsetGroup, 60, 20)->setBuddy(OEEdit);
    place(OEEdit, 72, 17, 52, 21);
    OffsetGroup->hide();
    OffsetGroup->raise();
    // The group on top hides the one below it completely, its caption included.
    GroupBox1->setAutoFillBackground(true);
    OffsetGroup->setAutoFillBackground(true);

    // Lower row: "結果", the cut-off and the three report options.
    label(fromUtf8(shopplanner::RESULT_CAPTION), left, 8, 62);
    ZEdit = makeEdit(Setting::Z, left);
    label(fromUtf8(SETTING_Z.labelUtf8), left, 62, 62)->setBuddy(ZEdit);
    place(ZEdit, 114, 58, 56, 21);
    orderCheck = makeCheck(Check::Order, "orderCheck", left);
    place(orderCheck, 186, 60, 156, 18);
    SameCheck = makeCheck(Check::Same, "SameCheck", left);
    place(SameCheck, 346, 60, 144, 18);
    OffCheck = makeCheck(Check::Off, "OffCheck", left);
    place(OffCheck, 494, 60, 166, 18);
    // The right edge is taken from the placed children. With the sizes given, OffCheck ends at 494
    // + 166 = 660, so the minimum is at least 664; it is wider when a check box was widened to fit
    // its caption.
    int right = 0;
    for (const QWidget* child : left->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        right = std::max(right, child->geometry().right() + 1);
    left->setMinimumWidth(right + 4);

    GetButton = new QPushButton(QStringLiteral("web取得"), Panel1);
    GetButton->setObjectName(QStringLiteral("GetButton"));
    place(GetButton, 6, 12, 75, 25);
    Button3 = new QPushButton(fromUtf8(shopplanner::UNCHECK_ALL_CAPTION), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    place(Button3, 88, 12, 75, 25);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("先頭"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    // Without focus, the scroll buttons leave focus and selection where they were.
    place(SpeedButton1, 6, 56, 40, 22);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("最後"));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    place(SpeedButton2, 50, 56, 40, 22);

    // The search button runs Button6Click.
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button6Click);
    // Only N is watched live, because it decides which of the other controls apply; the rest are
    // read when a search starts (syncSettings).
    connect(NEdit, &UpDownEdit::textChanged, this, &TForm1::NEditChange);
    connect(RCheck, &QCheckBox::toggled, this, &TForm1::RCheckClick);
    connect(GetButton, &QPushButton::clicked, this, &TForm1::GetButtonClick);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
}

void TForm1::FormCreate()
{
    // A map data file that fails to load is reported, and start-up goes on.
    const auto loaded = m_mapData.load(m_options.mapDataPath);
    if (loaded != shopplanner::MapData::LoadResult::Loaded)
        m_options.showMessage(
            fromUtf8(shopplanner::mapDataMessage(loaded, m_options.mapDataPath)), QStringLiteral("Vantrel"));
    // Only a regular file is read; anything else (a directory, a FIFO) counts as missing.
    const std::string started
        = m_session.start(fileutil::readRegularFile(m_options.iniPath, shopplanner::PlannerSession::INI_READ_BYTES),
            m_options.iniPath.filename().string());
    // Filled only after start, because only then does the session hold the saved products.
    fillProductList();
    // The placeholder shows the built-in address whenever the edit is empty, which is what an
    // empty address means.
    PageUrlEdit->setPlaceholderText(QString::fromStdString(m_session.builtInPageUrl()));
    // An address the INI file holds that is no usable one is shown to be mended and said.
    PageUrlEdit->setText(codec::toQString(m_session.pageUrl()));
    setStatus(fromUtf8(started));
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The form's size is its outer size, frame included.
    if (!m_sizedToFrame) {
        m_sizedToFrame = true;
        // Deferred to the event loop, so the window manager has framed the window and
        // frameGeometry includes the frame. For example, a 16 by 39 frame makes the client
        // FORM_WIDTH-16 by FORM_HEIGHT-39, and the outer size comes out as the form's.
        QTimer::singleShot(0, this, [this] {
            const QSize frame = frameGeometry().size() - geometry().size();
            resize(FORM_WIDTH - frame.width(), FORM_HEIGHT - frame.height());
        });
    }
}

// Works as a small state machine. Pending stops a second question while one is on screen, None
// asks again on the next close, and Ok lets this and every later close through. m_askingToClose
// tells an answer given inside confirm, where the return value below carries it, from one given
// later, which calls close() again.
bool TForm1::FormCloseQuery()
{
    const auto question = m_session.closeQuestion();
    if (!question || m_closeAnswer == CloseAnswer::Ok)
        return true;
    if (m_closeAnswer == CloseAnswer::Pending)
        return false; // the question is on screen already
    m_closeAnswer = CloseAnswer::Pending;
    m_askingToClose = true;
    m_options.confirm(fromUtf8(question->text), fromUtf8(question->caption), [this](bool ok) {
        m_closeAnswer = ok ? CloseAnswer::Ok : CloseAnswer::None;
        // An answer given later, from the box on screen, closes the window then.
        if (ok && !m_askingToClose)
            close();
    });
    m_askingToClose = false;
    return m_closeAnswer == CloseAnswer::Ok;
}

void TForm1::FormClose()
{
    // Copies the ticks first, so they are part of the bytes saved below.
    syncChecks();
    // An address typed into 取得先 and never fetched is the setting all the same, kept as typed
    // when it is no usable one (the next start says so and fetches nothing).
    if (PageUrlEdit->isModified())
        m_session.keepTypedPageUrl(codec::toCp932(PageUrlEdit->text()));
    // A file refused at start is left as it is; the player was told so then.
    if (m_session.iniKept()) {
        qCInfo(lcVantrel) << "the product list was not written over the refused" << m_options.iniPath.c_str();
        return;
    }
    // The program ends anyway; the user is told which file kept its old contents and why.
    const fileutil::SaveResult saved = fileutil::saveFile(m_options.iniPath, m_session.iniBytes());
    if (!saved) {
        qCWarning(lcVantrel) << "the product list was not written to" << m_options.iniPath.c_str() << ":"
                             << saved.reason().c_str();
        showNotWritten(QString::fromStdString(m_options.iniPath.string()), saved);
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // A running fetch or search is stopped and its result dropped.
    m_jobs.stopAndJoin();
    // m_closing is set before FormClose, so any message shown while closing is given no parent and
    // outlives the window.
    setJob(Job::None);
    m_closing = true;
    FormClose();
    event->accept();
}

std::string TForm1::mapListText() const
{
    // Lines as they were read from the map file keep their bytes.
    return m_session.mapFileBytes(Memo2->toPlainText().toStdString());
}

// When the session has a question about opening a map file, the dialog opens only after the player
// answers OK.
void TForm1::Button1Click()
{
    const auto chooseFile = [this] {
        openFileDialog(this, QFileDialog::AcceptOpen, QString(), m_lastOpenedFile, MAP_FILE_FILTER,
            QFileDialog::HideNameFilterDetails, [this](const QString& fileName) {
                // The name is remembered even if loading fails, so the next dialog starts at that
                // file.
                m_lastOpenedFile = fileName;
                (void)loadMapListFrom(fileName); // a failure has been shown
            });
    };
    const auto question = m_session.openMapFileQuestion();
    if (!question) {
        chooseFile();
        return;
    }
    m_options.confirm(fromUtf8(question->text), fromUtf8(question->caption), [chooseFile](bool ok) {
        if (ok)
            chooseFile();
    });
}

bool TForm1::loadMapListFrom(const QString& fileName)
{
    // Only a regular file is read: a directory or a FIFO is a file that cannot be read.
    const shopplanner::PlannerSession::MapFileOpen open = m_session.openMapFileAt(
        fileutil::readRegularFile(fileName.toStdString(), shopplanner::PlannerSession::MAP_FILE_READ_BYTES),
        fileName.toStdString());
    if (!open.opened) {
        m_options.showMessage(fromUtf8(open.status), QStringLiteral("Vantrel"));
        return false;
    }
    // The text shown is the file's, not an edit of the map list.
    const QSignalBlocker unchanged(Memo2);
    Memo2->setPlainText(QString::fromStdString(open.text));
    return true;
}

void TForm1::Button4Click()
{
    // No overwrite prompt is shown, so an existing file is replaced without asking; the dialog
    // starts at the last opened map file.
    openFileDialog(this, QFileDialog::AcceptSave, QString(), m_lastOpenedFile, MAP_FILE_FILTER,
        QFileDialog::HideNameFilterDetails | QFileDialog::DontConfirmOverwrite,
        [this](const QString& file) { (void)saveMapListTo(file); }); // a failure has been shown
}

bool TForm1::saveMapListTo(const QString& fileName)
{
    const std::string bytes = mapListText();
    const fileutil::SaveResult saved = shopplanner::saveMapFile(fileName.toStdString(), bytes);
    if (!saved) {
        showNotWritten(fileName, saved);
        return false;
    }
    // The saved state is recorded only after a successful write, so the session never treats
    // unwritten text as saved.
    m_session.mapFileSaved(bytes);
    return true;
}

void TForm1::showNotWritten(const QString& fileName, const fileutil::SaveResult& saved)
{
    // The system's reason arrives in the system's text encoding and is converted before it is
    // shown.
    m_options.showMessage(fromUtf8(shopplanner::PlannerSession::fileNotWrittenText(
                              fileName.toStdString(), codec::fromSystemText(saved.reason()).toStdString())),
        QStringLiteral("Vantrel"));
}

void TForm1::COButtonClick()
{
    // Turning every line off enables the button that turns lines back on.
    CIButton->setEnabled(true);
    // "$" and the line breaks are the same bytes in Shift_JIS and UTF-8, so the memo's text
    // is changed as it stands, without a round trip through the file encoding.
    Memo2->setPlainText(QString::fromStdString(shopplanner::disableAllLines(Memo2->toPlainText().toStdString())));
    Memo2->moveCursor(QTextCursor::Start);
    Memo2->ensureCursorVisible();
}

void TForm1::CIButtonClick()
{
    Memo2->setPlainText(QString::fromStdString(shopplanner::enableLines(Memo2->toPlainText().toStdString())));
    Memo2->moveCursor(QTextCursor::Start);
    Memo2->ensureCursorVisible();
}

void TForm1::fillProductList(int selectRow)
{
    CheckListBox1->clear();
    const shopplanner::ProductList& products = m_session.products();
    // checked is indexed in step with ProductNames, so it needs an entry for every name.
    for (std::size_t i = 0; i < products.ProductNames.size(); ++i) {
        auto* item = new QListWidgetItem(codec::toQString(products.ProductNames[i]), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(products.checked[i] ? Qt::Checked : Qt::Unchecked);
    }
    // A row outside the list, including the negative default, leaves no row current.
    if (selectRow >= 0 && selectRow < CheckListBox1->count())
        CheckListBox1->setCurrentRow(selectRow);
    Label5->setText(codec::toQString(products.caption));
    // A long title runs past the panel's edge; the whole caption shows as a tip.
    Label5->setToolTip(Label5->text());
    updateCommands();
}

// Copies each row's tick into the session. It is called before anything that reads, edits or
// replaces the session's list, so ticks made in the widget are not lost.
void TForm1::syncChecks()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        m_session.setChecked(static_cast<std::size_t>(i), CheckListBox1->item(i)->checkState() == Qt::Checked);
}

const shopplanner::ProductList& TForm1::productList()
{
    syncChecks();
    return m_session.products();
}

void TForm1::Button3Click()
{
    // Changes only the widget; the session learns of it at the next syncChecks.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

int TForm1::selectedProduct() const
{
    const QListWidgetItem* item = CheckListBox1->currentItem();
    // The current item must also be selected. A current row whose selection has been cleared gives
    // -1.
    return item && item->isSelected() ? CheckListBox1->row(item) : -1;
}

bool TForm1::editProducts(const std::function<shopplanner::ListEdit(shopplanner::PlannerSession&, int)>& edit)
{
    // The product list is replaced as a whole by a fetch or a page file; it is not edited
    // while one is read.
    if (replacingList())
        return false;
    // The ticks are synced before the edit, so a moved or renamed row carries its current tick.
    syncChecks();
    const shopplanner::ListEdit done = edit(m_session, selectedProduct());
    if (done.done)
        fillProductList(done.select);
    // A refusal says why; an edit done clears what an earlier refusal said.
    if (done.done || !done.status.empty())
        setStatus(fromUtf8(done.status));
    return done.done;
}

bool TForm1::addProduct()
{
    // The session works with names in CP932, so the typed text is converted first.
    const std::string name = codec::toCp932(ProductNameEdit->text());
    const bool added = editProducts([&](shopplanner::PlannerSession& session, int) { return session.add(name); });
    // Cleared only when the product was added, so a refused name stays in the edit to be
    // corrected.
    if (added)
        ProductNameEdit->clear();
    return added;
}

bool TForm1::renameProduct()
{
    const std::string name = codec::toCp932(ProductNameEdit->text());
    return editProducts([&](shopplanner::PlannerSession& session, int row) { return session.rename(row, name); });
}

bool TForm1::deleteProduct()
{
    return editProducts([](shopplanner::PlannerSession& session, int row) { return session.remove(row); });
}

bool TForm1::moveProductUp()
{
    return editProducts([](shopplanner::PlannerSession& session, int row) { return session.moveUp(row); });
}

bool TForm1::moveProductDown()
{
    return editProducts([](shopplanner::PlannerSession& session, int row) { return session.moveDown(row); });
}

void TForm1::OpenPageButtonClick()
{
    openFileDialog(this, QFileDialog::AcceptOpen, fromUtf8(shopplanner::OPEN_PAGE_CAPTION), m_lastPageFile,
        PAGE_FILE_FILTER, QFileDialog::HideNameFilterDetails, [this](const QString& fileName) {
            m_lastPageFile = fileName;
            (void)openPageFile(fileName);
        });
}

struct TForm1::PageFileOutcome
{
    // Carries a page-file job's result from the worker to pageFileDone; page stays
    // default-constructed when the file could not be read.
    shopplanner::PageFileRead read;
    shopplanner::ProductPage page; // read on the worker, when the file was read
};

bool TForm1::openPageFile(const QString& fileName)
{
    if (m_jobs.isRunning())
        return false;
    const std::filesystem::path path = fileName.toStdString();
    // Only the base name is kept, for the status texts. It lives on the window because
    // pageFileDone reads it after the worker ends.
    m_pageFileName = QFileInfo(fileName).fileName();
    const bool started = m_jobs.start(
        [path](std::stop_token stop, JobRunner::Progress&) {
            PageFileOutcome outcome;
            outcome.read = shopplanner::readPageFile(path, stop);
            if (outcome.read.error == shopplanner::PageFileRead::Error::None)
                outcome.page = shopplanner::readProductPage(outcome.read.bytes);
            return outcome;
        },
        [this](const PageFileOutcome& outcome) { pageFileDone(outcome); });
    if (started) {
        setStatus(fromUtf8(shopplanner::pageFileReadingText(m_pageFileName.toStdString())));
        // The job and its status are set only if the runner actually took the job.
        setJob(Job::PageFile);
    }
    return started;
}

void TForm1::pageFileDone(const PageFileOutcome& outcome)
{
    // Ends the job first, so the commands are enabled again whatever the outcome.
    setJob(Job::None);
    syncChecks();
    const shopplanner::PageFileRead& read = outcome.read;
    // The errno saved by the worker is turned into text here, on the window thread, and only for a
    // read that failed.
    const std::string systemReason = read.error == shopplanner::PageFileRead::Error::CannotRead
        ? codec::fromSystemText(std::strerror(read.systemError)).toStdString()
        : std::string();
    const shopplanner::PageApplied applied
        = m_session.takePageFile(read, outcome.page, m_pageFileName.toStdString(), systemReason);
    // The product list is refilled only when the session actually replaced it; otherwise the
    // current rows stay as they are.
    if (applied.replaced)
        fillProductList();
    setStatus(fromUtf8(applied.status));
    emit jobFinished();
}

namespace {

// The first dropped file, when the drag carries local files.
QString droppedFile(const QMimeData* data)
{
    const QList<QUrl> urls = data->urls();
    // Only the first URL counts, and a non-local one, such as a web link, gives an empty name.
    return !urls.isEmpty() && urls.constFirst().isLocalFile() ? urls.constFirst().toLocalFile() : QString();
}

}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Leaving the event unaccepted shows the no-drop cursor while a job runs or when the drag
    // carries no file.
    if (!m_jobs.isRunning() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString file = droppedFile(event->mimeData());
    if (m_jobs.isRunning() || file.isEmpty())
        return;
    event->acceptProposedAction();
    (void)openPageFile(file);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // A file dropped on the map list opens as a page, as anywhere else in the window; text
    // dragged within the map list stays the memo's own.
    if (watched == Memo2->viewport()) {
        // Drags without a local file fall through to the memo's own handling, so moving text
        // within it still works.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!droppedFile(drag->mimeData()).isEmpty()) {
                if (!m_jobs.isRunning())
                    drag->acceptProposedAction();
                else
                    drag->ignore();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!droppedFile(drop->mimeData()).isEmpty()) {
                dropEvent(drop);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

struct TForm1::FetchOutcome
{
    // Carries a fetch's result from the worker to fetchDone; page stays default-constructed unless
    // the fetch succeeded.
    shopplanner::FetchResult fetch;
    shopplanner::ProductPage page; // read on the worker, when the fetch succeeded
};

void TForm1::GetButtonClick()
{
    if (m_jobs.isRunning())
        return;
    // An address typed but not yet taken counts: the fetch goes where the edit says, or not at all.
    if (PageUrlEdit->isModified() && !applyPageUrl())
        return;
    // Only the address the player set, or without one the built-in one: a set address that is
    // refused is never replaced by another.
    std::string refused;
    // On refusal fetchAddress fills refused with the text for the status line.
    const std::optional<std::string> address = m_session.fetchAddress(refused);
    if (!address) {
        setStatus(fromUtf8(refused));
        return;
    }
    const std::string& url = *address;
    m_fetchUrl = QString::fromStdString(url);
    // A monotonic clock is used, so a change of the wall clock during the fetch does not affect
    // the elapsed time shown.
    m_fetchStart = m_options.monotonicClock();
    setStatus(fromUtf8(shopplanner::fetchConnectingText(url)));
    const shopplanner::FetchLimits limits = m_options.fetchLimits;
    const bool started = m_jobs.start(
        [url, limits](std::stop_token stop, JobRunner::Progress& progress) {
            FetchOutcome outcome;
            outcome.fetch = shopplanner::fetchPage(url, limits, stop, &progress);
            if (outcome.fetch.ok())
                outcome.page = shopplanner::PlannerSession::readFetchedPage(outcome.fetch);
            return outcome;
        },
        [this](const FetchOutcome& outcome) { fetchDone(outcome); });
    if (started)
        setJob(Job::Fetch);
}

void TForm1::showFetchElapsed()
{
    if (m_job != Job::Fetch)
        return;
    // The count is truncated to whole seconds; for example, 2.9 s shows as 2.
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(m_options.monotonicClock() - m_fetchStart).count();
    setStatus(fromUtf8(shopplanner::fetchConnectingText(m_fetchUrl.toStdString(), seconds)));
}

void TForm1::fetchDone(const FetchOutcome& outcome)
{
    setJob(Job::None);
    const shopplanner::FetchResult& fetch = outcome.fetch;
    // The player sees what failed; libcurl's own words go to the log.
    if (!fetch.ok() && fetch.error != shopplanner::FetchError::Cancelled)
        qCInfo(lcVantrel) << "fetch of" << m_fetchUrl << "failed:" << fetch.message.c_str();
    syncChecks();
    // The address is the one taken at the start, not the edit's current text, which may have
    // changed during the fetch.
    const shopplanner::PageApplied applied = m_session.takeFetch(fetch, outcome.page, m_fetchUrl.toStdString());
    if (applied.replaced)
        fillProductList();
    setStatus(fromUtf8(applied.status));
    emit jobFinished();
}

// Both the 中止 button and Escape come here.
void TForm1::StopButtonClick() { m_jobs.requestStop(); }

bool TForm1::applyPageUrl()
{
    std::string status;
    // The session checks the address and fills status either way. Its taken form replaces the
    // typed text, and a refused address stays in the edit, still marked modified, so the next
    // fetch tries it again.
    const bool taken = m_session.setPageUrl(codec::toCp932(PageUrlEdit->text()), status);
    if (taken) {
        PageUrlEdit->setText(codec::toQString(m_session.pageUrl()));
        PageUrlEdit->setModified(false);
    }
    setStatus(fromUtf8(status));
    return taken;
}

QString TForm1::pageUrl() const
{
    // An empty address set by the player means the built-in one.
    const std::string& url = m_session.pageUrl().empty() ? m_session.builtInPageUrl() : m_session.pageUrl();
    return codec::toQString(url);
}

void TForm1::setJob(Job job)
{
    m_job = job;
    // The elapsed-time timer runs only during a fetch.
    if (job == Job::Fetch)
        m_fetchClock.start();
    else
        m_fetchClock.stop();
    updateCommands();
}

void TForm1::updateCommands()
{
    // Any running job disables the commands that start one and enables Stop.
    const bool busy = m_job != Job::None;
    const bool fetching = replacingList();
    Button2->setEnabled(!busy);
    GetButton->setEnabled(!busy);
    StopButton->setEnabled(busy);
    OpenPageButton->setEnabled(!busy);
    // List edits also depend on the session's rules for the typed name and the selected row.
    const shopplanner::ListCommands can
        = m_session.listCommands(codec::toCp932(ProductNameEdit->text()), selectedProduct());
    AddButton->setEnabled(!fetching && can.add);
    RenameButton->setEnabled(!fetching && can.rename);
    DeleteButton->setEnabled(!fetching && can.remove);
    UpButton->setEnabled(!fetching && can.moveUp);
    DownButton->setEnabled(!fetching && can.moveDown);
}

void TForm1::NEditChange()
{
    // The session decides from N's text whether this is an offset search. Offset mode shows the
    // offset group over the other group and disables M, IO and R.
    m_session.setSettingText(shopplanner::Setting::N, NEdit->text().toStdString());
    const bool offsetSearch = m_session.offsetSearch();
    OffsetGroup->setVisible(offsetSearch);
    MEdit->setEnabled(!offsetSearch);
    IOCheck->setEnabled(!offsetSearch);
    RCheck->setEnabled(!offsetSearch);
}

void TForm1::RCheckClick() { GroupBox1->setVisible(RCheck->isChecked()); }

void TForm1::syncSettings()
{
    using shopplanner::Check;
    using shopplanner::Setting;
    // Passes the raw text of each of the eight edits, unclamped, because typed text is not
    // limited, and leaves the parsing to the session.
    const std::pair<Setting, const UpDownEdit*> edits[]
        = { { Setting::N, NEdit }, { Setting::M, MEdit }, { Setting::C, CEdit }, { Setting::Z, ZEdit },
              { Setting::KS, KSEdit }, { Setting::KE, KEEdit }, { Setting::OS, OSEdit }, { Setting::OE, OEEdit } };
    for (const auto& [setting, edit] : edits)
        m_session.setSettingText(setting, edit->text().toStdString());
    const std::pair<Check, const QCheckBox*> boxes[] = { { Check::IO, IOCheck }, { Check::R, RCheck },
        { Check::Order, orderCheck }, { Check::Same, SameCheck }, { Check::Off, OffCheck } };
    for (const auto& [check, box] : boxes)
        m_session.setCheck(check, box->isChecked());
}

shop::SearchInput TForm1::searchInput()
{
    // Syncs both settings and ticks, so the search sees exactly what is on screen.
    syncSettings();
    syncChecks();
    return m_session.searchInput(mapListText(), m_mapData);
}

void TForm1::Button6Click()
{
    if (m_jobs.isRunning())
        return;
    setStatus(QString());
    // The report and its line count start empty, so the first line added opens no blank paragraph.
    RichEdit1->clear();
    m_resultLines = 0;
    auto runner = std::make_shared<SearchRunner>();
    // The shared runner lets drainSearch take output on the window thread while the worker is
    // still writing into it.
    m_search = runner;
    // searchInput() runs here on the window thread, when the lambda is created, before the worker
    // starts.
    const bool started = m_jobs.start([runner, input = searchInput()](std::stop_token stop,
                                          JobRunner::Progress& progress) { return runner->run(input, stop, progress); },
        [this](const SearchRunner::Finished& finished) { searchDone(finished.result, finished.error); });
    if (started)
        setJob(Job::Search);
}

void TForm1::drainSearch()
{
    if (!m_search)
        return;
    // take() hands over the status and lines that have built up since the last call.
    SearchRunner::Output out = m_search->take();
    if (out.status)
        setStatus(codec::toQString(*out.status));
    for (const shop::ReportLine& line : out.lines)
        appendReportLine(line);
}

void TForm1::searchDone(const std::optional<shop::SearchResult>& result, const std::string& error)
{
    // Drains once more to collect output written after the last progress signal, then drops the
    // runner.
    drainSearch();
    m_search.reset();
    setJob(Job::None);
    if (!error.empty())
        m_options.showMessage(codec::fromSystemText(error), QStringLiteral("Vantrel"));
    else if (result && result->scrollToTop)
        scrollResultTo(false);
    emit jobFinished();
}

void TForm1::appendReportLine(const shop::ReportLine& line)
{
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    if (m_resultLines > 0)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    ++m_resultLines;
    for (const shop::ReportRun& run : line.runs) {
        QTextCharFormat format;
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        if (run.blue)
            format.setForeground(QColor(0, 0, 255));
        // Red is applied after blue, so a run marked both shows red.
        if (run.red)
            format.setForeground(QColor(255, 0, 0));
        cursor.insertText(codec::toQString(run.text), format);
    }
}

void TForm1::scrollResultTo(bool end)
{
    QTextCursor cursor = RichEdit1->textCursor();
    // Moving with the default MoveAnchor also collapses any selection in the report.
    cursor.movePosition(end ? QTextCursor::End : QTextCursor::Start);
    RichEdit1->setTextCursor(cursor);
    RichEdit1->ensureCursorVisible();
}

void TForm1::SpeedButton1Click() { scrollResultTo(false); }

void TForm1::SpeedButton2Click() { scrollResultTo(true); }

void TForm1::N1Click()
{
    // Copies only a selection; with none, the clipboard is left as it was.
    if (RichEdit1->textCursor().hasSelection())
        RichEdit1->copy();
}

// The label uses plain text, so characters in status strings that look like markup are shown as
// they are.
void TForm1::setStatus(const QString& text) { StatusBar1->setText(text); }

QString TForm1::statusText() const { return StatusBar1->text(); }
