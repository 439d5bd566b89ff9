#include "chesttimer/gui/PelmoraForm.h"

#include "chesttimer/ClipboardKey.h"
#include "chesttimer/gui/CueSound.h"
#include "chesttimer/gui/PelmoraLog.h"
#include "chesttimer/gui/StringGrid.h"
#include "chesttimer/gui/UpDownControl.h"
#include "platform/gui/QtText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace chesttimer;

namespace {

QString fromUtf8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The form's two Japanese faces: the proportional one for captions and edits, the fixed-pitch
// one (a full-width character exactly two half-width wide) wherever rows of text must line up.
QFont gothic(int pixels, bool fixedPitch, bool bold = false)
{
    QFont font(fixedPitch ? QStringLiteral("IPAGothic") : QStringLiteral("IPAPGothic"));
    font.setPixelSize(pixels);
    font.setFixedPitch(fixedPitch);
    font.setStyleHint(fixedPitch ? QFont::TypeWriter : QFont::SansSerif);
    font.setBold(bold);
    return font;
}

// The empty frame MapMemo shows before the first map: a 16 x 16 wall.
QString initialMapFrame()
{
    const QString wall(16, QChar(0x25A0));
    const QString middle = QChar(0x25A0) + QString(14, QChar(0x3000)) + QChar(0x25A0);
    QStringList lines { wall };
    for (int i = 0; i < 14; ++i)
        lines << middle;
    lines << wall;
    return lines.join(QLatin1Char('\n'));
}

// Sets the lines of the floor drawing, one text line per pixel size of the font, as the drawing
// needs: sixteen rows of a 16-pixel face fill the memo exactly, where the face's own line
// spacing would push the last row out of it.
void setFloorDrawing(QTextEdit* memo, const QString& text)
{
    memo->setPlainText(text);
    QTextBlockFormat format;
    format.setLineHeight(memo->font().pixelSize(), QTextBlockFormat::FixedHeight);
    QTextCursor cursor(memo->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

HookKey hookKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return HookKey::Return;
    case Qt::Key_Down:
        return HookKey::Down;
    case Qt::Key_Up:
        return HookKey::Up;
    case Qt::Key_Left:
        return HookKey::Left;
    case Qt::Key_Right:
        return HookKey::Right;
    default:
        return HookKey::Other;
    }
}

QColor qColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

// The panel's keys.
constexpr int KEY_START_STOP = Qt::Key_F5;
constexpr int KEY_NUDGE_BACK = Qt::Key_F6;
constexpr int KEY_NUDGE_FORWARD = Qt::Key_F7;
constexpr int KEY_CLEAR_TARGET = Qt::Key_F8;

// Colours of the marks drawn over the grid and the floor drawing.
const QColor RUNNING_ROW_MARK(255, 140, 0);
const QColor TARGET_MARK(200, 0, 200);
const QColor CHEST_MARK(255, 200, 0);
const QColor FLASH_BACKGROUND(255, 220, 0);
// How long the readout flashes on a cue, in milliseconds of the clock.
constexpr std::uint32_t FLASH_SHORT_MS = 150;
constexpr std::uint32_t FLASH_LONG_MS = 500;
// The finder list shows at most this many lines.
constexpr int FINDER_MAX_LINES = 200;

}

PelmoraForm::PelmoraForm(std::unique_ptr<MapWindowLink> link, const std::filesystem::path& settingsFile,
    MillisecondSource clock, QWidget* parent)
    : QWidget(parent)
    , m_link(std::move(link))
    , m_clock(std::move(clock))
{
    m_showMessage = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Pelmora"), text); };
    setWindowTitle(QStringLiteral("Pelmora"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(897 + PANEL_WIDTH, 515);
    setFont(gothic(12, false));
    createControls();
    createPanel();
    m_sound = new CueSound(this);
    m_playCue = [this](CueKind kind, int volume) { m_sound->play(kind, volume); };
    FormCreate(settingsFile);
}

PelmoraForm::~PelmoraForm()
{
    qApp->removeEventFilter(this);
    m_exchange.stopAndJoin();
}

void PelmoraForm::closeEvent(QCloseEvent* event)
{
    // An exchange still waiting for the map window is given up; its answer is dropped.
    if (m_exchange.isRunning()) {
        qCInfo(lcPelmora) << "closing: the running map exchange is stopped";
        m_exchange.stopAndJoin();
        setExchangeCommandsEnabled(true);
    }
    QWidget::closeEvent(event);
}

void PelmoraForm::createControls()
{
    Label1 = new QLabel(QStringLiteral("RANK"), this);
    Label1->move(24, 8);
    RankEdit = new QLineEdit(this);
    RankEdit->setGeometry(24, 21, 41, 23);
    RankEdit->setFont(gothic(15, false));
    Label2 = new QLabel(QStringLiteral("SEED"), this);
    Label2->move(80, 8);
    SeedEdit = new QLineEdit(this);
    SeedEdit->setGeometry(80, 21, 65, 23);
    SeedEdit->setFont(gothic(15, false));
    Button1 = new QPushButton(QStringLiteral("生成"), this);
    Button1->setGeometry(160, 20, 49, 25);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(224, 21, 257, 23);
    ComboBox1->setFont(gothic(15, false));
    ComboBox1->addItem(QStringLiteral("登録済みの地図"));
    Button4 = new QPushButton(QStringLiteral("貼付"), this);
    Button4->setGeometry(488, 20, 49, 25);

    NameLabel = new QLabel(QStringLiteral("地図の名前"), this);
    NameLabel->move(24, 49);
    DepthLabel = new QLabel(QStringLiteral("階層"), this);
    DepthLabel->move(24, 65);

    MapMemo = new QTextEdit(this);
    MapMemo->setAcceptRichText(false);
    MapMemo->setGeometry(24, 86, 262, 263);
    MapMemo->setReadOnly(true);
    MapMemo->setFocusPolicy(Qt::ClickFocus);
    MapMemo->setLineWrapMode(QTextEdit::NoWrap);
    MapMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapMemo->setFont(gothic(16, true));
    MapMemo->document()->setDocumentMargin(0);
    setFloorDrawing(MapMemo, initialMapFrame());

    DepthEdit = new QLineEdit(QStringLiteral("1"), this);
    DepthEdit->setGeometry(232, 57, 33, 24);
    DepthEdit->setFocusPolicy(Qt::ClickFocus);
    DepthEdit->setFont(gothic(16, false));
    UpDown1 = new UpDownControl(DepthEdit, this);
    UpDown1->setGeometry(265, 57, 16, 24);
    UpDown1->setRange(1, 1);
    UpDown1->setIncrement(-1);
    UpDown1->setPosition(1);

    FisrtButton = new QPushButton(QStringLiteral("最初の階(←)"), this);
    FisrtButton->setGeometry(24, 354, 81, 27);
    LastButton = new QPushButton(QStringLiteral("最後の階(→)"), this);
    LastButton->setGeometry(24, 382, 81, 27);
    PrevButton = new QPushButton(QStringLiteral("上の階(↑)"), this);
    PrevButton->setGeometry(120, 361, 81, 40);
    NextButton = new QPushButton(QStringLiteral("下の階(↓)"), this);
    NextButton->setGeometry(208, 361, 81, 40);
    for (QPushButton* b : { FisrtButton, LastButton, PrevButton, NextButton })
        b->setFont(gothic(12, true));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(24, 417, 265, 73);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::ClickFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(gothic(12, true));

    SecEdit = new QLineEdit(QStringLiteral("-5"), this);
    SecEdit->setGeometry(576, 22, 49, 23);
    SecEdit->setFocusPolicy(Qt::ClickFocus);
    SecEdit->setFont(gothic(15, false));
    UpDown2 = new UpDownControl(SecEdit, this);
    UpDown2->setGeometry(625, 22, 25, 23);
    UpDown2->setRange(-5, 10000);
    UpDown2->setIncrement(5);
    UpDown2->setPosition(-5);

    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setText(QStringLiteral("中断"));
    SpeedButton3->setGeometry(656, 11, 49, 22);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("即開け"));
    SpeedButton1->setGeometry(656, 35, 49, 22);
    StartButton = new QToolButton(this);
    StartButton->setText(QStringLiteral("開始"));
    StartButton->setGeometry(720, 19, 65, 31);
    StopButton = new QToolButton(this);
    StopButton->setText(QStringLiteral("停止"));
    StopButton->setGeometry(792, 19, 73, 31);
    for (QToolButton* b : { SpeedButton3, SpeedButton1, StartButton, StopButton })
        b->setFocusPolicy(Qt::NoFocus);
    for (QToolButton* b : { StartButton, StopButton }) {
        b->setFont(gothic(12, true));
        b->setCheckable(true);
    }
    auto* clockGroup = new QButtonGroup(this);
    clockGroup->setExclusive(true);
    clockGroup->addButton(StartButton);
    clockGroup->addButton(StopButton);
    StopButton->setChecked(true);

    StringGrid1 = new StringGrid(4, 22, 1, this);
    StringGrid1->setGeometry(312, 65, 553, 425);
    StringGrid1->setFocusPolicy(Qt::ClickFocus);
    StringGrid1->setFont(gothic(15, true, true));
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < 4; ++c)
        StringGrid1->setColumnWidth(c, 162);
    StringGrid1->setCurrentCell(1, 0);
    StringGrid1->setDrawCellHandler([this](QPainter& p, int column, int row, const QRect& rect, bool selected) {
        StringGrid1DrawCell(p, column, row, rect, selected);
    });

    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    Timer1->setTimerType(Qt::PreciseTimer);

    connect(Button1, &QPushButton::clicked, this, &PelmoraForm::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &PelmoraForm::Button4Click);
    connect(ComboBox1, &QComboBox::activated, this, &PelmoraForm::ComboBox1Change);
    connect(DepthEdit, &QLineEdit::textChanged, this, &PelmoraForm::DepthEditChange);
    connect(SecEdit, &QLineEdit::textChanged, this, &PelmoraForm::SecEditChange);
    connect(NextButton, &QPushButton::clicked, this, &PelmoraForm::NextButtonClick);
    connect(PrevButton, &QPushButton::clicked, this, &PelmoraForm::PrevButtonClick);
    connect(FisrtButton, &QPushButton::clicked, this, &PelmoraForm::FisrtButtonClick);
    connect(LastButton, &QPushButton::clicked, this, &PelmoraForm::LastButtonClick);
    connect(StartButton, &QToolButton::clicked, this, &PelmoraForm::StartButtonClick);
    connect(StopButton, &QToolButton::clicked, this, &PelmoraForm::StopButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &PelmoraForm::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &PelmoraForm::SpeedButton3Click);
    connect(Timer1, &QTimer::timeout, this, &PelmoraForm::Timer1Timer);
}

void PelmoraForm::FormCreate(const std::filesystem::path& settingsFile)
{
    StringGrid1->setColumnWidth(0, 50);
    SettingsFile file = readSettingsFile(settingsFile);
    if (file.status != SettingsFileStatus::Read)
        qCInfo(lcPelmora) << "settings file" << QString::fromStdString(settingsFile.string())
                          << "not read:" << QString::fromStdString(file.reason);
    m_settings = std::move(file.settings);
    for (const std::string& entry : m_settings.maps)
        ComboBox1->addItem(codec::toQString(entry));
    ComboBox1->setCurrentIndex(0);
    qApp->installEventFilter(this);
    m_hook.setFocusFlag(false);
    m_hook.releaseAll();
}

// The map exchange: the report of the typed key from the map window into Memo1, then the
// parse. The exchange waits for the map window on a worker thread; meanwhile the window goes
// on (the clock keeps running) and the commands that would start another exchange are off.
void PelmoraForm::Button1Click()
{
    if (m_exchange.isRunning())
        return;
    if (!m_link) {
        m_showMessage(fromUtf8(CANNOT_START_MESSAGE));
        emit exchangeFinished();
        return;
    }
    setExchangeCommandsEnabled(false);
    MapWindowLink* link = m_link.get();
    const bool started = m_exchange.start(
        [link, rank = codec::toCp932(RankEdit->text()), seed = codec::toCp932(SeedEdit->text())](
            std::stop_token stop, JobRunner::Progress&) { return exchangeMap(*link, rank, seed, stop); },
        [this](const ExchangeResult& result) { exchangeDone(result); });
    if (!started)
        setExchangeCommandsEnabled(true);
}

void PelmoraForm::exchangeDone(const ExchangeResult& result)
{
    setExchangeCommandsEnabled(true);
    switch (result.status) {
    case ExchangeStatus::CannotStart:
        m_showMessage(fromUtf8(CANNOT_START_MESSAGE));
        break;
    case ExchangeStatus::WindowNotFound:
        m_showMessage(fromUtf8(WINDOW_NOT_FOUND_MESSAGE));
        break;
    case ExchangeStatus::LinkFailed:
        m_showMessage(fromUtf8(LINK_FAILED_MESSAGE));
        break;
    case ExchangeStatus::ProgramUnreachable:
        m_showMessage(QString::fromStdString(programUnreachableMessage(result.linkDirectory)));
        break;
    case ExchangeStatus::Stopped:
        qCInfo(lcPelmora) << "map exchange stopped before the map window answered";
        break;
    case ExchangeStatus::Received:
        setMemo1Report(result.report);
        Button2Click();
        break;
    }
    emit exchangeFinished();
}

// "生成", the paste button and the registered-map list each start an exchange.
void PelmoraForm::setExchangeCommandsEnabled(bool enabled)
{
    Button1->setEnabled(enabled);
    Button4->setEnabled(enabled);
    ComboBox1->setEnabled(enabled);
}

void PelmoraForm::setMemo1Report(const std::string& cp932)
{
    m_memo1Text = cp932;
    Memo1->setPlainText(codec::toQString(cp932));
}

// The parse of the report in Memo1, ending with floor 1 on view.
void PelmoraForm::Button2Click()
{
    const ParseResult result = parseReport(m_memo1Text, m_map);
    NameLabel->setText(codec::toQString(m_map.name));
    NameLabel->adjustSize();
    if (result == ParseResult::NotAMapReport) {
        const std::vector<std::string_view> lines = splitLines(m_memo1Text);
        QString message = QStringLiteral("受け取ったテキストは地図のレポートではありません。");
        if (!lines.empty() && !lines.front().empty())
            message += QLatin1Char('\n') + codec::toQString(lines.front());
        m_showMessage(message);
        return;
    }
    DepthLabel->setText(QString::number(m_map.depth) + QStringLiteral("階層"));
    DepthLabel->adjustSize();
    // A target of the previous map means nothing on this one.
    setTarget(std::nullopt);
    UpDown1->setRange(1, m_map.depth);
    if (DepthEdit->text() == QLatin1String("1"))
        DepthEditChange();
    else
        DepthEdit->setText(QStringLiteral("1"));
}

// The grid refill for the current floor and second. When the floor or second box holds no
// number, the item cells are emptied (no items of another floor or second stay under this
// floor's drawing and headings) and the standard conversion message is shown.
void PelmoraForm::Button3Click()
{
    const std::uint32_t seed = currentSeed();
    const std::string floorText = DepthEdit->text().toStdString();
    if (!strictInteger(floorText)) {
        emptyItemCells();
        showConversionError(DepthEdit->text());
        return;
    }
    const int floorIndex = floorIndexFor(floorText, m_map.depth);
    const std::optional<std::int32_t> shown = strictInteger(SecEdit->text().toStdString());
    if (!shown) {
        emptyItemCells();
        showConversionError(SecEdit->text());
        return;
    }
    const std::int32_t t0 = m_hook.peekFlag() ? *shown + CHEST_TIMER_PEEK_SECONDS : *shown;
    refillGrid(m_grid, m_rng, m_map, seed, floorIndex, t0);
    for (int r = 0; r < CHEST_TIMER_GRID_ROWS; ++r) {
        const PredictionRow& row = m_grid[static_cast<std::size_t>(r)];
        StringGrid1->setCell(0, r + 1, std::to_string(row.seconds));
        for (int c = 0; c < CHEST_TIMER_CHESTS; ++c)
            StringGrid1->setCell(c + 1, r + 1, row.cells[static_cast<std::size_t>(c)]);
    }
    refreshFinder();
    // The marks of the running second and the target move with the rows.
    StringGrid1->viewport()->update();
}

void PelmoraForm::emptyItemCells()
{
    for (int r = 1; r <= CHEST_TIMER_GRID_ROWS; ++r) {
        for (int c = 1; c <= CHEST_TIMER_CHESTS; ++c)
            StringGrid1->setCell(c, r, {});
    }
}

int PelmoraForm::currentFloorIndex() const { return floorIndexFor(DepthEdit->text().toStdString(), m_map.depth); }

std::uint32_t PelmoraForm::currentSeed() const { return hexValue(codec::toCp932(SeedEdit->text())); }

// A text that is not a number stops the refill with the standard conversion message; while
// one such message is open, further ones (say from the running clock) are not stacked on it.
void PelmoraForm::showConversionError(const QString& text)
{
    if (m_conversionErrorShown)
        return;
    m_conversionErrorShown = true;
    m_showMessage(QStringLiteral("'%1' は有効な整数値ではありません。").arg(text));
    m_conversionErrorShown = false;
}

void PelmoraForm::Button4Click()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    const std::optional<MapKeyTexts> key = pastedMapKey(codec::toCp932(data->text()));
    if (!key)
        return;
    RankEdit->setText(codec::toQString(key->rank));
    SeedEdit->setText(codec::toQString(key->seed));
    Button1Click();
}

void PelmoraForm::ComboBox1Change(int index)
{
    if (index < 1 || static_cast<std::size_t>(index) > m_settings.maps.size())
        return;
    const MapKeyTexts key = mapKeyOfEntry(m_settings.maps[static_cast<std::size_t>(index - 1)]);
    RankEdit->setText(codec::toQString(key.rank));
    SeedEdit->setText(codec::toQString(key.seed));
    Button1Click();
    NextButton->setFocus();
}

void PelmoraForm::DepthEditChange()
{
    // Before the first map the view keeps its empty frame.
    if (m_map.depth >= 1) {
        const int floorIndex = floorIndexFor(DepthEdit->text().toStdString(), m_map.depth);
        QStringList lines;
        for (std::string_view line : floorLines(m_map, floorIndex))
            lines << codec::toQString(line);
        setFloorDrawing(MapMemo, lines.join(QLatin1Char('\n')));
        const auto letters = headingLetters(m_map, floorIndex);
        for (int c = 0; c < CHEST_TIMER_CHESTS; ++c) {
            StringGrid1->setCell(c + 1, 0, letters[static_cast<std::size_t>(c)]);
            const ChestPosition& at = m_map.chestPositions[static_cast<std::size_t>(
                floorIndex)][m_map.chestOrder[static_cast<std::size_t>(floorIndex)][static_cast<std::size_t>(c)]];
            StringGrid1->item(0, c + 1)->setToolTip(letters[static_cast<std::size_t>(c)].empty()
                    ? QString()
                    : QStringLiteral("%1列の宝箱 %2: 位置 (%3, %4)")
                          .arg(c + 1)
                          .arg(codec::toQString(letters[static_cast<std::size_t>(c)]))
                          .arg(at.x)
                          .arg(at.y));
        }
        markChestOnFloor(0);
        ChestInfoLabel->clear();
        refreshFloorItems();
    }
    Button3Click();
}

void PelmoraForm::SecEditChange() { Button3Click(); }

void PelmoraForm::stepFloor(FloorStep step)
{
    const int current = floorIndexFor(DepthEdit->text().toStdString(), m_map.depth) + 1;
    const int target = steppedFloor(current, std::max(m_map.depth, 1), step);
    DepthEdit->setText(QString::number(target));
}

void PelmoraForm::NextButtonClick() { stepFloor(FloorStep::Next); }
void PelmoraForm::PrevButtonClick() { stepFloor(FloorStep::Previous); }
void PelmoraForm::FisrtButtonClick() { stepFloor(FloorStep::First); }
void PelmoraForm::LastButtonClick() { stepFloor(FloorStep::Last); }

void PelmoraForm::StartButtonClick()
{
    // The shift found by calibration stays in effect for every start of this session.
    const std::int32_t typed = strictInteger(SecEdit->text().toStdString()).value_or(0);
    m_clock.start(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(typed) + static_cast<std::uint32_t>(m_calibration)));
    Timer1->start();
    SpeedButton1->setEnabled(false);
    SpeedButton3->setEnabled(false);
    NextButton->setFocus();
    if (m_calibration != 0)
        Timer1Timer();
    replanCues();
    refreshReadout();
}

void PelmoraForm::StopButtonClick()
{
    Timer1->stop();
    m_clock.stop();
    m_cues.clear();
    setFlash(false);
    refreshReadout();
    SpeedButton1->setEnabled(true);
    SpeedButton3->setEnabled(true);
}

void PelmoraForm::SpeedButton1Click() { SecEdit->setText(QStringLiteral("6")); }
void PelmoraForm::SpeedButton3Click() { SecEdit->setText(QStringLiteral("-5")); }

void PelmoraForm::Timer1Timer()
{
    const std::int32_t shown = strictInteger(SecEdit->text().toStdString()).value_or(0);
    const ChestClock::Tick tick = m_clock.tick(shown, m_hook.peekFlag());
    switch (tick.action) {
    case ChestClock::TickAction::ShowSeconds:
        SecEdit->setText(QString::number(tick.seconds));
        break;
    case ChestClock::TickAction::Refill:
        Button3Click();
        break;
    case ChestClock::TickAction::Nothing:
        break;
    }
    cueTick(m_clock.now());
    refreshReadout();
}

void PelmoraForm::RankEditEnter() { m_hook.setFocusFlag(true); }
void PelmoraForm::RankEditExit() { m_hook.setFocusFlag(false); }

void PelmoraForm::StringGrid1DrawCell(QPainter& painter, int column, int row, const QRect& rect, bool selected)
{
    const std::string& text = StringGrid1->cell(column, row);
    const std::optional<CellStyle> style = cellStyleFor(text, selected, m_settings);
    if (style) {
        painter.fillRect(rect, qColor(style->fill));
        painter.setPen(qColor(style->text));
        painter.setFont(StringGrid1->font());
        painter.drawText(
            rect.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, codec::toQString(text));
    }
    if (row < 1)
        return;
    // Marks drawn over the cell's colours, which stay visible: the row of the running second
    // (a line above and below it) and the target (a frame).
    const std::optional<std::int32_t> seconds = strictInteger(StringGrid1->cell(0, row));
    if (!seconds)
        return;
    if (m_clock.isRunning() && *seconds == m_clock.secondsNow()) {
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), RUNNING_ROW_MARK);
        painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), RUNNING_ROW_MARK);
    }
    if (m_target && column == m_target->column && *seconds == m_target->seconds
        && m_target->floorIndex == currentFloorIndex() && !text.empty()) {
        painter.setPen(QPen(TARGET_MARK, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
    }
}

bool PelmoraForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The form's edit-like controls, and the panel's controls that take arrows and typing.
        const QObject* const edits[] = { Memo1, RankEdit, SeedEdit, MapMemo, DepthEdit, SecEdit, UpDown2, ComboBox1,
            CueCountSpin, CueSpacingSpin, CueVolumeSlider, MissItemCombo, FinderItemCombo, FinderList };
        if (std::find(std::begin(edits), std::end(edits), watched) != std::end(edits)) {
            if (event->type() == QEvent::FocusIn)
                RankEditEnter();
            else
                RankEditExit();
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (keyHook(watched, event))
            return true;
        break;
    case QEvent::ApplicationDeactivate:
        // Keys released while another program has the keyboard never reach this one.
        m_hook.releaseAll();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The application-wide key hook. It looks at each key event once, at its first receiver in
// this form (the focus widget, or the form itself when no control has the focus), so that a
// key passed up from a control to its parents is not counted again.
bool PelmoraForm::keyHook(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != this)
        first = this;
    if (widget != first)
        return false;

    auto* key = static_cast<QKeyEvent*>(event);
    const HookKey hookKey = hookKeyOf(key->key());
    if (event->type() == QEvent::KeyPress) {
        const KeyHook::Outcome outcome = m_hook.keyDown(hookKey);
        applySteps(outcome);
        // The panel's keys are function keys: they type nothing into the edits and are none
        // of Return and the arrows.
        if (key->modifiers() == Qt::NoModifier && shortcutKey(key->key()))
            return true;
        return outcome.handled;
    }
    // The window system's auto-repeat sends a release before each repeated press; the key
    // is still held down.
    if (key->isAutoRepeat())
        return hookKey == HookKey::Return;
    return m_hook.keyUp(hookKey).handled;
}

void PelmoraForm::applySteps(const KeyHook::Outcome& outcome)
{
    for (int i = 0; i < outcome.stepCount; ++i)
        stepFloor(outcome.steps[static_cast<std::size_t>(i)]);
}

void PelmoraForm::mousePressEvent(QMouseEvent* event)
{
    // A click on the bare form repaints it.
    update();
    QWidget::mousePressEvent(event);
}

bool PelmoraForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        update();
    return QWidget::event(event);
}

// The panel beside the form's own area: readout and target, cues, calibration, finder.
void PelmoraForm::createPanel()
{
    TimerPanel = new QWidget(this);
    TimerPanel->setGeometry(897, 0, PANEL_WIDTH, 515);
    auto* layout = new QVBoxLayout(TimerPanel);
    layout->setContentsMargins(8, 8, 12, 8);
    layout->setSpacing(6);

    auto* readoutBox = new QGroupBox(QStringLiteral("カウントダウン"), TimerPanel);
    auto* readoutLayout = new QVBoxLayout(readoutBox);
    readoutLayout->setContentsMargins(6, 4, 6, 4);
    readoutLayout->setSpacing(2);
    ReadoutSecond = new QLabel(readoutBox);
    ReadoutSecond->setFont(gothic(34, false, true));
    ReadoutSecond->setAlignment(Qt::AlignCenter);
    ReadoutSecond->setAutoFillBackground(true);
    ReadoutCountdown = new QLabel(readoutBox);
    ReadoutCountdown->setFont(gothic(20, false, true));
    ReadoutCountdown->setAlignment(Qt::AlignCenter);
    ReadoutCountdown->setAutoFillBackground(true);
    TargetLabel = new QLabel(readoutBox);
    TargetLabel->setWordWrap(true);
    ClearTargetButton = new QPushButton(QStringLiteral("目標を解除"), readoutBox);
    ClearTargetButton->setToolTip(QStringLiteral("目標を解除 (F8)"));
    ClearTargetButton->setFocusPolicy(Qt::NoFocus);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(TargetLabel, 1);
    targetRow->addWidget(ClearTargetButton);
    ChestInfoLabel = new QLabel(readoutBox);
    readoutLayout->addWidget(ReadoutSecond);
    readoutLayout->addWidget(ReadoutCountdown);
    readoutLayout->addLayout(targetRow);
    readoutLayout->addWidget(ChestInfoLabel);
    layout->addWidget(readoutBox);

    auto* cueBox = new QGroupBox(QStringLiteral("合図"), TimerPanel);
    auto* cueLayout = new QHBoxLayout(cueBox);
    cueLayout->setContentsMargins(6, 4, 6, 4);
    CueCheck = new QCheckBox(QStringLiteral("鳴らす"), cueBox);
    CueCheck->setChecked(m_cueSettings.enabled);
    CueCheck->setToolTip(QStringLiteral("目標の前に短い音、目標の秒に長い音（音が出ないときは表示の点滅だけ）"));
    CueCountSpin = new QSpinBox(cueBox);
    CueCountSpin->setRange(0, CUE_MAX_SHORT);
    CueCountSpin->setValue(m_cueSettings.shortCount);
    CueCountSpin->setSuffix(QStringLiteral("回"));
    CueCountSpin->setToolTip(QStringLiteral("目標の前の短い音の数"));
    CueSpacingSpin = new QSpinBox(cueBox);
    CueSpacingSpin->setRange(200, 2000);
    CueSpacingSpin->setSingleStep(100);
    CueSpacingSpin->setValue(m_cueSettings.spacingMs);
    CueSpacingSpin->setSuffix(QStringLiteral("ms"));
    CueSpacingSpin->setToolTip(QStringLiteral("音の間隔"));
    CueVolumeSlider = new QSlider(Qt::Horizontal, cueBox);
    CueVolumeSlider->setRange(0, 100);
    CueVolumeSlider->setValue(m_cueSettings.volume);
    CueVolumeSlider->setToolTip(QStringLiteral("音量"));
    cueLayout->addWidget(CueCheck);
    cueLayout->addWidget(CueCountSpin);
    cueLayout->addWidget(CueSpacingSpin);
    cueLayout->addWidget(CueVolumeSlider, 1);
    layout->addWidget(cueBox);

    auto* shiftBox = new QGroupBox(QStringLiteral("ずれ補正"), TimerPanel);
    auto* shiftLayout = new QVBoxLayout(shiftBox);
    shiftLayout->setContentsMargins(6, 4, 6, 4);
    shiftLayout->setSpacing(3);
    NudgeBackButton = new QPushButton(QStringLiteral("-1秒"), shiftBox);
    NudgeBackButton->setToolTip(QStringLiteral("時計を1秒戻す (F6)"));
    NudgeForwardButton = new QPushButton(QStringLiteral("+1秒"), shiftBox);
    NudgeForwardButton->setToolTip(QStringLiteral("時計を1秒進める (F7)"));
    for (QPushButton* b : { NudgeBackButton, NudgeForwardButton })
        b->setFocusPolicy(Qt::NoFocus);
    ShiftLabel = new QLabel(shiftBox);
    auto* nudgeRow = new QHBoxLayout;
    nudgeRow->addWidget(NudgeBackButton);
    nudgeRow->addWidget(NudgeForwardButton);
    nudgeRow->addWidget(ShiftLabel, 1);
    MissItemCombo = new QComboBox(shiftBox);
    MissItemCombo->setToolTip(QStringLiteral("目標の宝箱から実際に出たアイテム"));
    MissButton = new QPushButton(QStringLiteral("ずれを調べる"), shiftBox);
    MissButton->setFocusPolicy(Qt::NoFocus);
    auto* missRow = new QHBoxLayout;
    missRow->addWidget(MissItemCombo, 1);
    missRow->addWidget(MissButton);
    OfferLabel = new QLabel(shiftBox);
    OfferLabel->setWordWrap(true);
    ApplyShiftButton = new QPushButton(QStringLiteral("補正する"), shiftBox);
    ApplyShiftButton->setFocusPolicy(Qt::NoFocus);
    ApplyShiftButton->setEnabled(false);
    auto* offerRow = new QHBoxLayout;
    offerRow->addWidget(OfferLabel, 1);
    offerRow->addWidget(ApplyShiftButton);
    shiftLayout->addLayout(nudgeRow);
    shiftLayout->addLayout(missRow);
    shiftLayout->addLayout(offerRow);
    layout->addWidget(shiftBox);

    auto* finderBox = new QGroupBox(QStringLiteral("アイテム検索"), TimerPanel);
    auto* finderLayout = new QVBoxLayout(finderBox);
    finderLayout->setContentsMargins(6, 4, 6, 4);
    FinderItemCombo = new QComboBox(finderBox);
    FinderItemCombo->setToolTip(QStringLiteral("この階の宝箱から出るアイテム"));
    FinderList = new QListWidget(finderBox);
    FinderList->setFont(gothic(12, true));
    FinderList->setToolTip(QStringLiteral("秒・列・宝箱・アイテム（選ぶと目標になります）"));
    finderLayout->addWidget(FinderItemCombo);
    finderLayout->addWidget(FinderList, 1);
    layout->addWidget(finderBox, 1);

    for (QComboBox* box : { MissItemCombo, FinderItemCombo })
        box->setFocusPolicy(Qt::ClickFocus);
    FinderList->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* w : std::initializer_list<QWidget*> { CueCountSpin, CueSpacingSpin, CueVolumeSlider })
        w->setFocusPolicy(Qt::ClickFocus);
    CueCheck->setFocusPolicy(Qt::NoFocus);
    StartButton->setToolTip(QStringLiteral("開始 (F5: 開始 / 停止)"));
    StopButton->setToolTip(QStringLiteral("停止 (F5: 開始 / 停止)"));
    StringGrid1->setMouseTracking(true);

    connect(ClearTargetButton, &QPushButton::clicked, this, [this] { setTarget(std::nullopt); });
    connect(CueCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_cueSettings.enabled = on;
        replanCues();
    });
    connect(CueCountSpin, &QSpinBox::valueChanged, this, [this](int value) {
        m_cueSettings.shortCount = value;
        replanCues();
    });
    connect(CueSpacingSpin, &QSpinBox::valueChanged, this, [this](int value) {
        m_cueSettings.spacingMs = value;
        replanCues();
    });
    connect(CueVolumeSlider, &QSlider::valueChanged, this, [this](int value) { m_cueSettings.volume = value; });
    connect(NudgeBackButton, &QPushButton::clicked, this, [this] { nudgeClock(-1); });
    connect(NudgeForwardButton, &QPushButton::clicked, this, [this] { nudgeClock(+1); });
    connect(MissButton, &QPushButton::clicked, this, &PelmoraForm::explainMiss);
    connect(ApplyShiftButton, &QPushButton::clicked, this, [this] {
        if (m_offer)
            nudgeClock(*m_offer);
        m_offer.reset();
        ApplyShiftButton->setEnabled(false);
        OfferLabel->clear();
    });
    connect(FinderItemCombo, &QComboBox::currentIndexChanged, this, [this] {
        m_finderQuery.reset();
        refreshFinder();
    });
    connect(FinderList, &QListWidget::currentRowChanged, this, &PelmoraForm::finderLineChosen);
    connect(StringGrid1, &QTableWidget::cellClicked, this, &PelmoraForm::gridCellClicked);
    connect(StringGrid1, &QTableWidget::cellEntered, this, [this](int row, int column) {
        if (row == 0)
            showChest(column);
    });

    refreshShiftLabel();
    refreshReadout();
}

void PelmoraForm::setTarget(const std::optional<CountdownTarget>& target)
{
    m_target = target;
    m_targetItem.clear();
    m_offer.reset();
    ApplyShiftButton->setEnabled(false);
    OfferLabel->clear();
    if (m_target) {
        const std::uint32_t seed = currentSeed();
        const std::size_t f = static_cast<std::size_t>(std::clamp(m_target->floorIndex, 0, CHEST_TIMER_FLOORS - 1));
        const int column = m_target->column;
        if (column >= 1 && column <= m_map.positionedCount[f]) {
            const int k = m_map.chestOrder[f][static_cast<std::size_t>(column - 1)];
            m_targetItem = std::string(
                predictChest(m_rng, seed, m_target->floorIndex, m_target->seconds, k, m_map.chestRanks[f][k]));
        }
        const std::string_view letter
            = headingLetters(m_map, m_target->floorIndex)[static_cast<std::size_t>(std::clamp(column, 1, 3) - 1)];
        TargetLabel->setText(QStringLiteral("目標: %1階 %2秒 %3列%4 %5")
                                 .arg(m_target->floorIndex + 1)
                                 .arg(m_target->seconds)
                                 .arg(column)
                                 .arg(codec::toQString(letter))
                                 .arg(codec::toQString(m_targetItem)));
    } else {
        TargetLabel->setText(QStringLiteral("目標: なし（表のアイテムを押して選ぶ）"));
    }
    ClearTargetButton->setEnabled(m_target.has_value());
    refreshMissItems();
    replanCues();
    m_shownCountdown.reset();
    refreshReadout();
    StringGrid1->viewport()->update();
}

void PelmoraForm::nudgeClock(std::int32_t seconds)
{
    m_calibration += seconds;
    if (m_clock.isRunning()) {
        m_clock.shift(seconds);
        // Show the moved second at once (its change handler refills the grid).
        Timer1Timer();
        replanCues();
    }
    refreshShiftLabel();
}

void PelmoraForm::refreshShiftLabel()
{
    ShiftLabel->setText(
        QStringLiteral("補正 %1%2 秒").arg(m_calibration > 0 ? QStringLiteral("+") : QString()).arg(m_calibration));
}

// A click on an item cell makes it the target; any click in a chest column shows that chest.
void PelmoraForm::gridCellClicked(int row, int column)
{
    if (column >= 1 && column <= CHEST_TIMER_CHESTS)
        showChest(column);
    if (row < 1 || column < 1 || column > CHEST_TIMER_CHESTS || StringGrid1->cell(column, row).empty())
        return;
    const std::optional<std::int32_t> seconds = strictInteger(StringGrid1->cell(0, row));
    if (!seconds)
        return;
    setTarget(CountdownTarget { currentFloorIndex(), *seconds, column });
}

// The position of the chest in grid column 1..3 of the shown floor, told and marked on the
// floor drawing.
void PelmoraForm::showChest(int column)
{
    if (m_map.depth < 1 || column < 1 || column > CHEST_TIMER_CHESTS)
        return;
    const int f = currentFloorIndex();
    const auto fi = static_cast<std::size_t>(f);
    if (column > m_map.positionedCount[fi]) {
        ChestInfoLabel->clear();
        markChestOnFloor(0);
        return;
    }
    const ChestPosition& at = m_map.chestPositions[fi][m_map.chestOrder[fi][static_cast<std::size_t>(column - 1)]];
    ChestInfoLabel->setText(QStringLiteral("%1列の宝箱 %2: 位置 (%3, %4)")
                                .arg(column)
                                .arg(codec::toQString(headingLetters(m_map, f)[static_cast<std::size_t>(column - 1)]))
                                .arg(at.x)
                                .arg(at.y));
    markChestOnFloor(column);
}

void PelmoraForm::markChestOnFloor(int column)
{
    m_markedChest = 0;
    QList<QTextEdit::ExtraSelection> marks;
    if (column >= 1) {
        const auto f = static_cast<std::size_t>(currentFloorIndex());
        const ChestPosition& at = m_map.chestPositions[f][m_map.chestOrder[f][static_cast<std::size_t>(column - 1)]];
        const QTextBlock row = MapMemo->document()->findBlockByNumber(at.y);
        if (row.isValid() && at.x >= 0 && at.x < row.length() - 1) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(row);
            mark.cursor.setPosition(row.position() + at.x);
            mark.cursor.setPosition(row.position() + at.x + 1, QTextCursor::KeepAnchor);
            mark.format.setBackground(CHEST_MARK);
            marks << mark;
            m_markedChest = column;
        }
    }
    MapMemo->setExtraSelections(marks);
}

// The finder's item list follows the floor on view; the chosen item stays when it is there.
void PelmoraForm::refreshFloorItems()
{
    const QString chosen = FinderItemCombo->currentText();
    const QSignalBlocker block(FinderItemCombo);
    FinderItemCombo->clear();
    for (const std::string_view item : floorItems(m_map, currentFloorIndex()))
        FinderItemCombo->addItem(codec::toQString(item));
    const int again = FinderItemCombo->findText(chosen);
    FinderItemCombo->setCurrentIndex(again >= 0 ? again : (FinderItemCombo->count() > 0 ? 0 : -1));
    m_finderQuery.reset();
}

// The next FINDER_SECONDS seconds, from the running or shown second, at which a chest of the
// floor gives the chosen item; searched again only when floor, seed, item or second change.
void PelmoraForm::refreshFinder()
{
    FinderQuery query;
    query.floorIndex = currentFloorIndex();
    query.seed = currentSeed();
    query.item = codec::toCp932(FinderItemCombo->currentText());
    const std::optional<std::int32_t> shown = strictInteger(SecEdit->text().toStdString());
    query.from = m_clock.isRunning() ? m_clock.secondsNow() : shown.value_or(0);
    if (m_finderQuery == query)
        return;
    m_finderQuery = query;
    m_finderHits.clear();
    if (!query.item.empty() && m_map.depth >= 1)
        m_finderHits = findItem(m_rng, m_map, query.seed, query.floorIndex, query.item, query.from);
    const QSignalBlocker block(FinderList);
    FinderList->clear();
    const int lines = std::min(static_cast<int>(m_finderHits.size()), FINDER_MAX_LINES);
    for (int i = 0; i < lines; ++i) {
        const FinderHit& hit = m_finderHits[static_cast<std::size_t>(i)];
        FinderList->addItem(QStringLiteral("%1秒  %2列 %3  %4")
                                .arg(hit.seconds, 6)
                                .arg(hit.column)
                                .arg(codec::toQString(hit.letter))
                                .arg(codec::toQString(hit.item)));
    }
    if (m_finderHits.empty() && !query.item.empty())
        FinderList->addItem(QStringLiteral("%1秒先までに出ません").arg(FINDER_SECONDS));
}

void PelmoraForm::finderLineChosen(int line)
{
    if (line < 0 || static_cast<std::size_t>(line) >= m_finderHits.size() || !m_finderQuery)
        return;
    const FinderHit& hit = m_finderHits[static_cast<std::size_t>(line)];
    setTarget(CountdownTarget { m_finderQuery->floorIndex, hit.seconds, hit.column });
}

// The readout: the running (or shown) second, and the time left to the target. Labels are
// set only when their text changes.
void PelmoraForm::refreshReadout()
{
    const QString second = m_clock.isRunning() ? QString::number(m_clock.secondsNow()) : SecEdit->text();
    if (second != m_shownSecond) {
        m_shownSecond = second;
        ReadoutSecond->setText(second);
    }
    if (m_target && m_clock.isRunning()) {
        const CountdownState state = countdownState(m_clock.millisecondsUntil(m_target->seconds));
        if (state != m_shownCountdown) {
            m_shownCountdown = state;
            ReadoutCountdown->setText(QString::fromStdString(countdownText(state)));
        }
        return;
    }
    m_shownCountdown.reset();
    const QString idle = m_target ? QStringLiteral("（停止中）") : QString();
    if (ReadoutCountdown->text() != idle)
        ReadoutCountdown->setText(idle);
}

void PelmoraForm::replanCues()
{
    if (m_target && m_clock.isRunning())
        m_cues.plan(m_clock.now(), m_clock.millisecondsUntil(m_target->seconds), m_cueSettings);
    else
        m_cues.clear();
}

// One cue check of the running clock: a due cue flashes the readout and sounds its tone
// (silently where there is no audio output); a flash ends on the clock's own time.
void PelmoraForm::cueTick(std::uint32_t now)
{
    if (m_flashing && static_cast<std::int32_t>(now - m_flashUntil) >= 0)
        setFlash(false);
    const std::optional<CueKind> cue = m_cues.poll(now);
    if (!cue)
        return;
    m_flashUntil = now + (*cue == CueKind::Long ? FLASH_LONG_MS : FLASH_SHORT_MS);
    setFlash(true);
    if (m_playCue)
        m_playCue(*cue, m_cueSettings.volume);
}

void PelmoraForm::setFlash(bool on)
{
    if (m_flashing == on)
        return;
    m_flashing = on;
    for (QLabel* label : { ReadoutSecond, ReadoutCountdown }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, on ? FLASH_BACKGROUND : this->palette().color(QPalette::Window));
        label->setPalette(palette);
    }
}

// The items the target's chest can give, to say which one it gave after a miss.
void PelmoraForm::refreshMissItems()
{
    MissItemCombo->clear();
    if (m_target) {
        for (const std::string_view item : chestItems(m_map, m_target->floorIndex, m_target->column))
            MissItemCombo->addItem(codec::toQString(item));
        const int predicted = MissItemCombo->findText(codec::toQString(m_targetItem));
        if (predicted >= 0)
            MissItemCombo->setCurrentIndex(predicted);
    }
    MissItemCombo->setEnabled(m_target.has_value());
    MissButton->setEnabled(m_target.has_value());
}

// The shift that explains the item the target's chest gave, offered (not applied).
void PelmoraForm::explainMiss()
{
    if (!m_target)
        return;
    const std::string actual = codec::toCp932(MissItemCombo->currentText());
    m_offer = calibrationShift(
        m_rng, m_map, currentSeed(), m_target->floorIndex, m_target->column, m_target->seconds, actual);
    if (!m_offer) {
        OfferLabel->setText(QStringLiteral("前後%1秒に見つかりません").arg(CALIBRATION_WINDOW));
    } else if (*m_offer == 0) {
        OfferLabel->setText(QStringLiteral("ずれはありません"));
        m_offer.reset();
    } else {
        OfferLabel->setText(
            QStringLiteral("時計を %1%2 秒ずらす").arg(*m_offer > 0 ? QStringLiteral("+") : QString()).arg(*m_offer));
    }
    ApplyShiftButton->setEnabled(m_offer.has_value());
}

// The panel's function keys; true when the key was one of them.
bool PelmoraForm::shortcutKey(int key)
{
    switch (key) {
    case KEY_START_STOP:
        if (StartButton->isChecked())
            StopButton->click();
        else
            StartButton->click();
        return true;
    case KEY_NUDGE_BACK:
        nudgeClock(-1);
        return true;
    case KEY_NUDGE_FORWARD:
        nudgeClock(+1);
        return true;
    case KEY_CLEAR_TARGET:
        setTarget(std::nullopt);
        return true;
    default:
        return false;
    }
}
