#include "shopplanner/gui/VantrelForm.h"

#include "platform/TextCodec.h"
#include "platform/gui/UpDownControl.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerSettings.h"
#include "shopplanner/ProductPage.h"
#include "shopplanner/SearchRunner.h"
#include "shopsearch/ShopSearch.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <ctime>
#include <exception>

namespace {

QString fromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QString fromSjis(std::string_view cp932) { return QString::fromStdString(codec::fromCp932(cp932)); }

std::string toSjis(const QString& text) { return codec::toCp932(text.toStdString()); }

// "ＭＳ Ｐゴシック" and "ＭＳ ゴシック" of the form, with the proportional and the fixed-pitch
// faces of the installed Japanese Gothic family.
QFont proportionalFont(int pixels)
{
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    return font;
}

QFont fixedFont(int pixels)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixels);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    return font;
}

const QString MAP_FILE_FILTER = QStringLiteral("すべてのファイル(*.*) (*);;"
                                               "カンマ区切りテキスト(*.CSV) (*.CSV *.csv);;"
                                               "テキストファイル(*.TXT) (*.TXT *.txt)");

// The product check list's rows are 13 pixels high.
class FixedRowHeight : public QStyledItemDelegate {
public:
    FixedRowHeight(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return { QStyledItemDelegate::sizeHint(option, index).width(), m_height };
    }

private:
    int m_height;
};

UpDownEdit* makeEdit(const shopplanner::NumericSetting& setting, QWidget* parent)
{
    auto* edit = new UpDownEdit(setting.minimum, setting.maximum, setting.step, fromUtf8(setting.defaultText), parent);
    edit->setObjectName(fromUtf8(setting.name));
    return edit;
}

}

TForm1::TForm1(Options options, QWidget* parent)
    : QMainWindow(parent)
    , m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    if (!m_options.showMessage) {
        m_options.showMessage = [this](const QString& text, const QString& caption) {
            QMessageBox::information(isVisible() ? this : nullptr, caption, text);
        };
    }
    if (!m_options.confirm) {
        m_options.confirm = [this](const QString& text, const QString& caption) {
            return QMessageBox::question(this, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
                == QMessageBox::Ok;
        };
    }

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFont(proportionalFont(12));
    resize(FORM_WIDTH, FORM_HEIGHT);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* BottomPanel = new QWidget(central);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setFixedHeight(200);
    buildUpperBand(BottomPanel);
    column->addWidget(BottomPanel);

    auto* ResultPanel = new QWidget(central);
    ResultPanel->setObjectName(QStringLiteral("ResultPanel"));
    auto* resultColumn = new QVBoxLayout(ResultPanel);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(0);
    auto* RTPanel = new QWidget(ResultPanel);
    RTPanel->setObjectName(QStringLiteral("RTPanel"));
    RTPanel->setFixedHeight(83);
    buildSettingsStrip(RTPanel);
    resultColumn->addWidget(RTPanel);

    RichEdit1 = new QTextEdit(ResultPanel);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(true);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setFont(proportionalFont(15));
    RichEdit1->document()->setDefaultFont(proportionalFont(15));
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    resultColumn->addWidget(RichEdit1, 1);
    column->addWidget(ResultPanel, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("コピー(&C)"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence::Copy);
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

    FormCreate();
}

TForm1::~TForm1()
{
    if (m_stopWork)
        m_stopWork();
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
    auto* mapLabel = new QLabel(QStringLiteral("地図"), ControlPanel);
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
    Button1 = makeButton("Button1", QStringLiteral("読み込み"));
    Button4 = makeButton("Button4", QStringLiteral("保存"));
    COButton = makeButton("COButton", QStringLiteral("全行無効化"));
    CIButton = makeButton("CIButton", QStringLiteral("無効化解除"));
    CIButton->setEnabled(false);
    buttons->addStretch(1);
    controlColumn->addStretch(1);
    controlColumn->addLayout(buttons);
    controlColumn->addStretch(1);

    Memo2 = new QPlainTextEdit(ControlPanel);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setFixedHeight(160);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setFont(fixedFont(13));
    QStringList defaults;
    for (const std::string_view line : shopplanner::MAP_LIST_DEFAULT_LINES_UTF8)
        defaults << fromUtf8(line);
    Memo2->setPlainText(defaults.join(QLatin1Char('\n')));
    controlColumn->addWidget(Memo2);
    row->addWidget(ControlPanel, 1);

    auto* SelectPanel = new QWidget(band);
    SelectPanel->setObjectName(QStringLiteral("SelectPanel"));
    SelectPanel->setFixedWidth(174);
    auto* selectColumn = new QVBoxLayout(SelectPanel);
    selectColumn->setContentsMargins(6, 4, 7, 4);
    selectColumn->setSpacing(4);
    Label5 = new QLabel(SelectPanel);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setTextFormat(Qt::PlainText);
    Label5->setMinimumWidth(0);
    Label5->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    selectColumn->addWidget(Label5);
    CheckListBox1 = new QListWidget(SelectPanel);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setFixedSize(161, 174);
    CheckListBox1->setFont(proportionalFont(13));
    CheckListBox1->setUniformItemSizes(true);
    CheckListBox1->setItemDelegate(new FixedRowHeight(13, CheckListBox1));
    CheckListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    selectColumn->addWidget(CheckListBox1);
    selectColumn->addStretch(1);
    row->addWidget(SelectPanel);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(COButton, &QPushButton::clicked, this, &TForm1::COButtonClick);
    connect(CIButton, &QPushButton::clicked, this, &TForm1::CIButtonClick);
    // Memo2Change: every change of the text marks the map list changed.
    connect(Memo2, &QPlainTextEdit::textChanged, this, [this] { MapListChanged = true; });
}

void TForm1::buildSettingsStrip(QWidget* strip)
{
    using namespace shopplanner;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new QWidget(strip);
    row->addWidget(left, 1);
    auto* Panel1 = new QWidget(strip);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(170);
    row->addWidget(Panel1);

    auto label = [](const QString& text, QWidget* parent, int x, int y) {
        auto* l = new QLabel(text, parent);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto place = [](QWidget* w, int x, int y, int width, int height) { w->setGeometry(x, y, width, height); };

    // Upper row: the search button, three edits under their labels, two check boxes, the
    // place of the two group boxes.
    Button2 = new QPushButton(QStringLiteral("検索"), left);
    Button2->setObjectName(QStringLiteral("Button2"));
    place(Button2, 8, 12, 75, 25);

    NEdit = makeEdit(SETTING_N, left);
    MEdit = makeEdit(SETTING_M, left);
    CEdit = makeEdit(SETTING_C, left);
    label(fromUtf8(SETTING_N.labelUtf8), left, 94, 3)->setBuddy(NEdit);
    place(NEdit, 94, 18, 56, 21);
    label(fromUtf8(SETTING_M.labelUtf8), left, 162, 3)->setBuddy(MEdit);
    place(MEdit, 162, 18, 56, 21);
    label(fromUtf8(SETTING_C.labelUtf8), left, 242, 3)->setBuddy(CEdit);
    place(CEdit, 242, 18, 56, 21);

    IOCheck = new QCheckBox(fromUtf8(IO_CHECK_UTF8), left);
    IOCheck->setObjectName(QStringLiteral("IOCheck"));
    IOCheck->setChecked(true);
    place(IOCheck, 310, 4, 140, 18);
    RCheck = new QCheckBox(fromUtf8(R_CHECK_UTF8), left);
    RCheck->setObjectName(QStringLiteral("RCheck"));
    place(RCheck, 310, 24, 140, 18);

    // The two groups share one rectangle; the offset group is made later and so lies on top.
    GroupBox1 = new QGroupBox(QStringLiteral("客室人数"), left);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    place(GroupBox1, 458, 0, 129, 44);
    KSEdit = makeEdit(SETTING_KS, GroupBox1);
    KEEdit = makeEdit(SETTING_KE, GroupBox1);
    place(KSEdit, 8, 17, 46, 21);
    label(fromUtf8(SETTING_KE.labelUtf8), GroupBox1, 58, 20)->setBuddy(KEEdit);
    place(KEEdit, 74, 17, 46, 21);
    GroupBox1->hide();

    OffsetGroup = new QGroupBox(QStringLiteral("オフセット探索"), left);
    OffsetGroup->setObjectName(QStringLiteral("OffsetGroup"));
    place(OffsetGroup, 458, 0, 129, 44);
    OSEdit = makeEdit(SETTING_OS, OffsetGroup);
    OEEdit = makeEdit(SETTING_OE, OffsetGroup);
    place(OSEdit, 6, 17, 52, 21);
    label(fromUtf8(SETTING_OE.labelUtf8), OffsetGroup, 60, 20)->setBuddy(OEEdit);
    place(OEEdit, 72, 17, 52, 21);
    OffsetGroup->hide();
    OffsetGroup->raise();
    // The group on top hides the one below it completely, its caption included.
    GroupBox1->setAutoFillBackground(true);
    OffsetGroup->setAutoFillBackground(true);

    // Lower row: "結果", the cut-off and the three report options.
    label(QStringLiteral("結果"), left, 8, 62);
    ZEdit = makeEdit(SETTING_Z, left);
    label(fromUtf8(SETTING_Z.labelUtf8), left, 62, 62)->setBuddy(ZEdit);
    place(ZEdit, 114, 58, 56, 21);
    orderCheck = new QCheckBox(fromUtf8(ORDER_CHECK_UTF8), left);
    orderCheck->setObjectName(QStringLiteral("orderCheck"));
    place(orderCheck, 186, 60, 156, 18);
    SameCheck = new QCheckBox(fromUtf8(SAME_CHECK_UTF8), left);
    SameCheck->setObjectName(QStringLiteral("SameCheck"));
    place(SameCheck, 346, 60, 144, 18);
    OffCheck = new QCheckBox(fromUtf8(OFF_CHECK_UTF8), left);
    OffCheck->setObjectName(QStringLiteral("OffCheck"));
    place(OffCheck, 494, 60, 166, 18);

    GetButton = new QPushButton(QStringLiteral("web取得"), Panel1);
    GetButton->setObjectName(QStringLiteral("GetButton"));
    place(GetButton, 6, 12, 75, 25);
    Button3 = new QPushButton(QStringLiteral("選択解除"), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    place(Button3, 88, 12, 75, 25);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("先頭"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    place(SpeedButton1, 6, 56, 40, 22);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("最後"));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    place(SpeedButton2, 50, 56, 40, 22);

    connect(Button2, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(NEdit, &UpDownEdit::textChanged, this, &TForm1::NEditChange);
    connect(RCheck, &QCheckBox::toggled, this, &TForm1::RCheckClick);
    connect(GetButton, &QPushButton::clicked, this, &TForm1::GetButtonClick);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
}

void TForm1::FormCreate()
{
    m_products.ListExpire = shopplanner::LIST_NO_EXPIRY;
    const auto loaded = m_mapData.load(m_options.mapDataPath);
    if (loaded != shopplanner::MapData::LoadResult::Loaded)
        m_options.showMessage(fromUtf8(shopplanner::mapDataMessage(loaded)), QStringLiteral("Vantrel"));
    m_products = shopplanner::readProductIniFile(m_options.iniPath, m_options.clock());
    fillProductList();
    MapListChanged = false;
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The form's size is its outer size, frame included.
    if (!m_sizedToFrame) {
        m_sizedToFrame = true;
        QTimer::singleShot(0, this, [this] {
            const QSize frame = frameGeometry().size() - geometry().size();
            resize(FORM_WIDTH - frame.width(), FORM_HEIGHT - frame.height());
        });
    }
}

bool TForm1::FormCloseQuery()
{
    if (!MapListChanged)
        return true;
    return m_options.confirm(
        QStringLiteral("地図情報が変更されています。保存せずに終了しますか？"), QStringLiteral("終了の確認"));
}

void TForm1::FormClose()
{
    syncChecks();
    // A failure (a directory without write permission) is ignored; the program ends anyway.
    shopplanner::writeProductIniFile(m_options.iniPath, m_products);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        // A search or a fetch is running: end it first, then close.
        m_closePending = true;
        if (m_stopWork)
            m_stopWork();
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// ---- Map list ----

std::string TForm1::mapListText() const
{
    QString text = Memo2->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return toSjis(text);
}

void TForm1::Button1Click()
{
    if (MapListChanged
        && !m_options.confirm(QStringLiteral("地図情報が変更されています。新しい地図ファイルを開いていいですか？"),
            QStringLiteral("消失の確認")))
        return;
    const QString fileName = QFileDialog::getOpenFileName(this, QString(), m_lastOpenedFile, MAP_FILE_FILTER, nullptr,
        QFileDialog::HideNameFilterDetails);
    if (fileName.isEmpty())
        return;
    m_lastOpenedFile = fileName;
    loadMapListFrom(fileName);
}

bool TForm1::loadMapListFrom(const QString& fileName)
{
    const auto text = shopplanner::loadMapFile(fileName.toStdString());
    if (!text) {
        m_options.showMessage(QStringLiteral("ファイル %1 を開けません。").arg(fileName), QStringLiteral("Vantrel"));
        return false;
    }
    QString unicode = fromSjis(*text);
    unicode.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo2->setPlainText(unicode);
    MapListChanged = false;
    return true;
}

void TForm1::Button4Click()
{
    QFileDialog dialog(this, QString(), QString(), MAP_FILE_FILTER);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(QFileDialog::HideNameFilterDetails | QFileDialog::DontConfirmOverwrite);
    if (!m_lastOpenedFile.isEmpty())
        dialog.selectFile(m_lastOpenedFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveMapListTo(dialog.selectedFiles().constFirst());
}

bool TForm1::saveMapListTo(const QString& fileName)
{
    if (!shopplanner::saveMapFile(fileName.toStdString(), mapListText())) {
        m_options.showMessage(QStringLiteral("ファイル %1 に書き込めません。").arg(fileName), QStringLiteral("Vantrel"));
        return false;
    }
    MapListChanged = false;
    return true;
}

void TForm1::COButtonClick()
{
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

// ---- Product list ----

void TForm1::fillProductList()
{
    CheckListBox1->clear();
    for (std::size_t i = 0; i < m_products.ProductNames.size(); ++i) {
        auto* item = new QListWidgetItem(fromSjis(m_products.ProductNames[i]), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(m_products.checked[i] ? Qt::Checked : Qt::Unchecked);
    }
    Label5->setText(fromSjis(m_products.caption));
    // A long title runs past the panel's edge; the whole caption shows as a tip.
    Label5->setToolTip(Label5->text());
}

void TForm1::syncChecks()
{
    const int count = CheckListBox1->count();
    m_products.checked.assign(m_products.ProductNames.size(), false);
    for (int i = 0; i < count && i < static_cast<int>(m_products.checked.size()); ++i)
        m_products.checked[i] = CheckListBox1->item(i)->checkState() == Qt::Checked;
}

const shopplanner::ProductList& TForm1::productList()
{
    syncChecks();
    return m_products;
}

void TForm1::Button3Click()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

void TForm1::GetButtonClick()
{
    if (m_busy)
        return;
    const QUrl url = ProductPageFetcher::pageUrl(m_options.shopBaseUrl);
    setStatus(url.toString() + fromUtf8(shopplanner::FETCH_CONNECTING_SUFFIX_UTF8));
    // As fetchProductPage(), with a handle to end the request when the window is closed.
    ProductPageFetcher fetcher;
    FetchResult result;
    QEventLoop loop;
    connect(&fetcher, &ProductPageFetcher::finished, &loop, [&](const FetchResult& r) {
        result = r;
        loop.quit();
    });
    m_busy = true;
    m_stopWork = [&fetcher] { fetcher.abort(); };
    fetcher.start(m_options.shopBaseUrl, m_options.fetchLimits);
    if (fetcher.isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_stopWork = nullptr;
    m_busy = false;
    if (!result.ok) {
        setStatus(fromUtf8(shopplanner::FETCH_FAILED_UTF8));
    } else {
        setStatus(fromUtf8(shopplanner::FETCH_RECEIVED_UTF8));
        const std::string page(result.body.constData(), static_cast<std::size_t>(result.body.size()));
        const std::string status
            = shopplanner::applyProductPage(m_products, shopplanner::parseProductPage(page), m_options.clock());
        fillProductList();
        setStatus(fromSjis(status));
    }
    if (m_closePending) {
        m_closePending = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// ---- Settings ----

void TForm1::NEditChange()
{
    const bool offsetSearch = shopplanner::settingValue(shopplanner::SETTING_N, NEdit->text().toStdString()) == 0;
    OffsetGroup->setVisible(offsetSearch);
    MEdit->setEnabled(!offsetSearch);
    IOCheck->setEnabled(!offsetSearch);
    RCheck->setEnabled(!offsetSearch);
}

void TForm1::RCheckClick() { GroupBox1->setVisible(RCheck->isChecked()); }

shop::SearchInput TForm1::searchInput()
{
    using namespace shopplanner;
    shop::SearchInput input;
    shop::SearchSettings& s = input.settings;
    auto value = [](const NumericSetting& setting, const UpDownEdit* edit) {
        return settingValue(setting, edit->text().toStdString());
    };
    s.maxActions = value(SETTING_N, NEdit);
    s.maxKinds = value(SETTING_M, MEdit);
    s.connections = value(SETTING_C, CEdit);
    s.cutOff = value(SETTING_Z, ZEdit);
    s.guestFirst = value(SETTING_KS, KSEdit);
    s.guestLast = value(SETTING_KE, KEEdit);
    s.offsetFirst = value(SETTING_OS, OSEdit);
    s.offsetLast = value(SETTING_OE, OEEdit);
    s.innActions = IOCheck->isChecked();
    s.guestRoom = RCheck->isChecked();
    s.productOrder = orderCheck->isChecked();
    s.sameOffsets = SameCheck->isChecked();
    s.listOffsets = OffCheck->isChecked();
    s.offsetSearch = !OffsetGroup->isHidden();

    MapEntries entries = buildMapEntries(mapListText(), m_mapData);
    input.mapSeeds = std::move(entries.MapSeeds);
    input.mapLabels = std::move(entries.MapLabels);
    input.mapDataLoaded = m_mapData.isLoaded();
    syncChecks();
    input.productNames = m_products.ProductNames;
    for (const int i : m_products.wantedIndexes())
        input.wanted.push_back(static_cast<std::uint32_t>(i));
    return input;
}

// ---- Search and result area ----

void TForm1::Button6Click()
{
    if (m_busy)
        return;
    setStatus(QString());
    RichEdit1->clear();
    m_resultLines = 0;
    RichEdit1->repaint();

    SearchRunner runner;
    runner.start(searchInput());
    m_busy = true;
    m_stopWork = [&runner] { runner.requestStop(); };

    // The search runs on its own thread; this loop keeps the window painted, holds back the
    // user's input as the blocking search would, and shows the report as it grows.
    QEventLoop loop;
    QTimer poll;
    auto drain = [&] {
        SearchRunner::Output out = runner.take();
        if (out.status)
            setStatus(fromSjis(*out.status));
        for (const shop::ReportLine& line : out.lines)
            appendReportLine(line);
    };
    connect(&poll, &QTimer::timeout, &loop, [&] {
        drain();
        if (runner.isFinished())
            loop.quit();
    });
    poll.start(30);
    if (!runner.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    poll.stop();

    m_stopWork = nullptr;
    m_busy = false;
    try {
        const shop::SearchResult result = runner.finish();
        drain();
        if (result.scrollToTop)
            scrollResultTo(false);
    } catch (const std::exception& e) {
        drain();
        m_options.showMessage(QString::fromLocal8Bit(e.what()), QStringLiteral("Vantrel"));
    }
    if (m_closePending) {
        m_closePending = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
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
        if (run.red)
            format.setForeground(QColor(255, 0, 0));
        cursor.insertText(fromSjis(run.text), format);
    }
}

void TForm1::scrollResultTo(bool end)
{
    QTextCursor cursor = RichEdit1->textCursor();
    cursor.movePosition(end ? QTextCursor::End : QTextCursor::Start);
    RichEdit1->setTextCursor(cursor);
    RichEdit1->ensureCursorVisible();
}

void TForm1::SpeedButton1Click() { scrollResultTo(false); }

void TForm1::SpeedButton2Click() { scrollResultTo(true); }

void TForm1::N1Click()
{
    if (RichEdit1->textCursor().hasSelection())
        RichEdit1->copy();
}

void TForm1::setStatus(const QString& text)
{
    StatusBar1->setText(text);
    StatusBar1->repaint();
}

QString TForm1::statusText() const { return StatusBar1->text(); }
