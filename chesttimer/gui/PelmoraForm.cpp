#include "chesttimer/gui/PelmoraForm.h"

#include "chesttimer/ClipboardKey.h"
#include "chesttimer/TimerCaptions.h"
#include "chesttimer/gui/CountdownPanel.h"
#include "chesttimer/gui/CueSound.h"
#include "chesttimer/gui/PelmoraFont.h"
#include "chesttimer/gui/PelmoraLog.h"
#include "chesttimer/gui/StringGrid.h"
#include "platform/gui/QtText.h"
#include "platform/gui/UpDownControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QSlider>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace chesttimer;

using codec::fromUtf8;

namespace {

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

}

PelmoraForm::PelmoraForm(std::unique_ptr<MapWindowLink> link, const std::filesystem::path& settingsFile,
    MillisecondSource clock, QWidget* parent)
    : QWidget(parent)
    , m_link(std::move(link))
    , m_session(std::move(clock))
{
    m_showMessage = [this](const QString& text) { openMessageBox(text); };
    setWindowTitle(QStringLiteral("Pelmora"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(897 + PANEL_WIDTH, 515);
    setFont(pelmoraGothic(12, false));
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
        qCDebug(lcPelmora) << "closing: the running map exchange is stopped";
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
    RankEdit->setFont(pelmoraGothic(15, false));
    Label2 = new QLabel(QStringLiteral("SEED"), this);
    Label2->move(80, 8);
    SeedEdit = new QLineEdit(this);
    SeedEdit->setGeometry(80, 21, 65, 23);
    SeedEdit->setFont(pelmoraGothic(15, false));
    Button1 = new QPushButton(fromUtf8(GENERATE_CAPTION), this);
    Button1->setGeometry(160, 20, 49, 25);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(224, 21, 257, 23);
    ComboBox1->setFont(pelmoraGothic(15, false));
    ComboBox1->addItem(fromUtf8(REGISTERED_MAPS_ITEM));
    Button4 = new QPushButton(fromUtf8(PASTE_CAPTION), this);
    Button4->setGeometry(488, 20, 49, 25);

    NameLabel = new QLabel(fromUtf8(MAP_NAME_PLACEHOLDER), this);
    NameLabel->move(24, 49);
    DepthLabel = new QLabel(fromUtf8(DEPTH_PLACEHOLDER), this);
    DepthLabel->move(24, 65);

    MapMemo = new QTextEdit(this);
    MapMemo->setAcceptRichText(false);
    MapMemo->setGeometry(24, 86, 262, 263);
    MapMemo->setReadOnly(true);
    MapMemo->setFocusPolicy(Qt::ClickFocus);
    MapMemo->setLineWrapMode(QTextEdit::NoWrap);
    MapMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MapMemo->setFont(pelmoraGothic(16, true));
    MapMemo->document()->setDocumentMargin(0);
    setFloorDrawing(MapMemo, initialMapFrame());

    DepthEdit = new QLineEdit(QStringLiteral("1"), this);
    DepthEdit->setGeometry(232, 57, 33, 24);
    DepthEdit->setFocusPolicy(Qt::ClickFocus);
    DepthEdit->setFont(pelmoraGothic(16, false));
    UpDown1 = new UpDownControl(DepthEdit, this);
    UpDown1->setGeometry(265, 57, 16, 24);
    UpDown1->setRange(1, 1);
    UpDown1->setIncrement(-1);
    UpDown1->setPosition(1);

    FisrtButton = new QPushButton(fromUtf8(FIRST_FLOOR_CAPTION), this);
    FisrtButton->setGeometry(24, 354, 81, 27);
    LastButton = new QPushButton(fromUtf8(LAST_FLOOR_CAPTION), this);
    LastButton->setGeometry(24, 382, 81, 27);
    PrevButton = new QPushButton(fromUtf8(PREVIOUS_FLOOR_CAPTION), this);
    PrevButton->setGeometry(120, 361, 81, 40);
    NextButton = new QPushButton(fromUtf8(NEXT_FLOOR_CAPTION), this);
    NextButton->setGeometry(208, 361, 81, 40);
    for (QPushButton* b : { FisrtButton, LastButton, PrevButton, NextButton })
        b->setFont(pelmoraGothic(12, true));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(24, 417, 265, 73);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::ClickFocus);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFont(pelmoraGothic(12, true));

    SecEdit = new QLineEdit(QStringLiteral("-5"), this);
    SecEdit->setGeometry(576, 22, 49, 23);
    SecEdit->setFocusPolicy(Qt::ClickFocus);
    SecEdit->setFont(pelmoraGothic(15, false));
    UpDown2 = new UpDownControl(SecEdit, this);
    UpDown2->setGeometry(625, 22, 25, 23);
    UpDown2->setRange(-5, 10000);
    UpDown2->setIncrement(5);
    UpDown2->setPosition(-5);

    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setText(fromUtf8(SUSPEND_CAPTION));
    SpeedButton3->setGeometry(656, 11, 49, 22);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(fromUtf8(OPEN_AT_ONCE_CAPTION));
    SpeedButton1->setGeometry(656, 35, 49, 22);
    StartButton = new QToolButton(this);
    StartButton->setText(fromUtf8(START_CAPTION));
    StartButton->setGeometry(720, 19, 65, 31);
    StopButton = new QToolButton(this);
    StopButton->setText(fromUtf8(STOP_CAPTION));
    StopButton->setGeometry(792, 19, 73, 31);
    for (QToolButton* b : { SpeedButton3, SpeedButton1, StartButton, StopButton })
        b->setFocusPolicy(Qt::NoFocus);
    for (QToolButton* b : { StartButton, StopButton }) {
        b->setFont(pelmoraGothic(12, true));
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
    StringGrid1->setFont(pelmoraGothic(15, true, true));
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

    connect(SeedEdit, &QLineEdit::textChanged, this,
        [this](const QString& text) { m_session.setSeedText(codec::toCp932(text)); });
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
    // A missing file is the usual case; one that is there but cannot be read is worth a note.
    if (file.status == SettingsFileStatus::Missing)
        qCDebug(lcPelmora) << "no settings file" << QString::fromStdString(settingsFile.string());
    else if (file.status == SettingsFileStatus::Unreadable)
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
        m_showMessage(QString::fromStdString(programUnreachableMessage(result.linkDirectory, result.linkProblem)));
        break;
    case ExchangeStatus::Stopped:
        qCDebug(lcPelmora) << "map exchange stopped before the map window answered";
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

// A message in a window-modal box that returns at once: no event loop of its own runs inside the
// code that opened it, so the clock's timer goes on drawing the seconds behind the box and never
// runs a handler a second time from within it. A message already on view is not opened twice.
void PelmoraForm::openMessageBox(const QString& text)
{
    if (m_openMessage && m_openMessage->isVisible() && m_openMessage->text() == text)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Pelmora"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    m_openMessage = box;
}

// The parse of the report in Memo1, ending with floor 1 on view.
void PelmoraForm::Button2Click()
{
    const ParseResult result = m_session.loadReport(m_memo1Text);
    NameLabel->setText(codec::toQString(m_session.mapName()));
    NameLabel->adjustSize();
    if (result == ParseResult::NotAMapReport) {
        m_showMessage(codec::toQString(m_session.loadMessage()));
        return;
    }
    DepthLabel->setText(codec::toQString(m_session.depthText()));
    DepthLabel->adjustSize();
    // The new map has no target.
    drawTarget();
    UpDown1->setRange(1, m_session.depth());
    if (DepthEdit->text() == QLatin1String("1"))
        DepthEditChange();
    else
        DepthEdit->setText(QStringLiteral("1"));
}

// The grid refill for the current floor and second.
void PelmoraForm::Button3Click() { drawGrid(m_session.refill()); }

// The grid as the session holds it. When the floor or second box holds no number, the item
// cells are empty (no items of another floor or second stay under this floor's drawing and
// headings) and the standard conversion message is shown.
void PelmoraForm::drawGrid(RefillResult refill)
{
    for (int r = 1; r <= CHEST_TIMER_GRID_ROWS; ++r) {
        for (int c = 0; c <= CHEST_TIMER_CHESTS; ++c)
            StringGrid1->setCell(c, r, m_session.cellText(c, r));
    }
    if (refill == RefillResult::FloorNotANumber)
        showConversionError(DepthEdit->text());
    else if (refill == RefillResult::SecondNotANumber)
        showConversionError(SecEdit->text());
    TimerPanel->refreshFinder();
    // The marks of the running second and the target move with the rows.
    StringGrid1->viewport()->update();
}

void PelmoraForm::showConversionError(const QString& text)
{
    m_showMessage(QStringLiteral("'%1' は有効な整数値ではありません。").arg(text));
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
    const RefillResult refill = m_session.enterFloorText(codec::toCp932(DepthEdit->text()));
    // Before the first map the view keeps its empty frame.
    if (m_session.depth() >= 1)
        drawFloor();
    drawGrid(refill);
}

// The floor on view: its drawing with the marked chest, the grid's headings, the finder's items.
void PelmoraForm::drawFloor()
{
    QStringList lines;
    for (const std::string& line : m_session.floorLines())
        lines << codec::toQString(line);
    setFloorDrawing(MapMemo, lines.join(QLatin1Char('\n')));
    for (int c = 1; c <= CHEST_TIMER_CHESTS; ++c) {
        StringGrid1->setCell(c, 0, m_session.cellText(c, 0));
        StringGrid1->item(0, c)->setToolTip(codec::toQString(m_session.chestTip(c)));
    }
    drawChestMark();
    TimerPanel->refreshFloorItems();
}

// The chest the session marks: a mark on the floor drawing and its line in the panel.
void PelmoraForm::drawChestMark()
{
    QList<QTextEdit::ExtraSelection> marks;
    if (const std::optional<ChestPosition> at = m_session.markedChestPosition()) {
        const QTextBlock row = MapMemo->document()->findBlockByNumber(at->y);
        if (row.isValid() && at->x >= 0 && at->x < row.length() - 1) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(row);
            mark.cursor.setPosition(row.position() + at->x);
            mark.cursor.setPosition(row.position() + at->x + 1, QTextCursor::KeepAnchor);
            mark.format.setBackground(CHEST_MARK);
            marks << mark;
        }
    }
    MapMemo->setExtraSelections(marks);
    TimerPanel->refreshChestInfo();
}

// After the target changed: the panel's target lines, the grid's target mark and the chest to
// walk to on the floor drawing.
void PelmoraForm::drawTarget()
{
    TimerPanel->refreshTarget();
    drawChestMark();
    StringGrid1->viewport()->update();
}

void PelmoraForm::SecEditChange()
{
    drawGrid(m_session.enterSecondText(codec::toCp932(SecEdit->text())));
    TimerPanel->refreshReadout();
}

// The second the session's clock moved to, into the seconds box; its change handler refills.
void PelmoraForm::showSessionSecond()
{
    const QString text = codec::toQString(m_session.shownSecondText());
    if (SecEdit->text() != text)
        SecEdit->setText(text);
    else
        drawGrid(m_session.lastRefill());
}

void PelmoraForm::stepFloor(FloorStep step) { DepthEdit->setText(QString::number(m_session.steppedFloorNumber(step))); }

void PelmoraForm::NextButtonClick() { stepFloor(FloorStep::Next); }
void PelmoraForm::PrevButtonClick() { stepFloor(FloorStep::Previous); }
void PelmoraForm::FisrtButtonClick() { stepFloor(FloorStep::First); }
void PelmoraForm::LastButtonClick() { stepFloor(FloorStep::Last); }

void PelmoraForm::StartButtonClick()
{
    const bool moved = m_session.start();
    Timer1->start();
    SpeedButton1->setEnabled(false);
    SpeedButton3->setEnabled(false);
    NextButton->setFocus();
    if (moved)
        showSessionSecond();
    TimerPanel->refreshReadout();
}

void PelmoraForm::StopButtonClick()
{
    Timer1->stop();
    m_session.stop();
    TimerPanel->refreshFlash();
    TimerPanel->refreshReadout();
    StringGrid1->viewport()->update();
    SpeedButton1->setEnabled(true);
    SpeedButton3->setEnabled(true);
}

void PelmoraForm::SpeedButton1Click() { SecEdit->setText(QStringLiteral("6")); }
void PelmoraForm::SpeedButton3Click() { SecEdit->setText(QStringLiteral("-5")); }

void PelmoraForm::Timer1Timer()
{
    const TickResult tick = m_session.tick();
    if (tick.secondChanged)
        showSessionSecond();
    else if (tick.gridChanged)
        drawGrid(tick.refill);
    if (tick.cue != TickCue::None && m_playCue)
        m_playCue(tick.cue == TickCue::Long ? CueKind::Long : CueKind::Short, m_session.cueSettings().volume);
    if (tick.flashChanged)
        TimerPanel->refreshFlash();
    if (tick.readoutChanged)
        TimerPanel->refreshReadout();
}

void PelmoraForm::setTarget(const std::optional<CountdownTarget>& target)
{
    if (target)
        m_session.setTarget(*target);
    else
        m_session.clearTarget();
    drawTarget();
}

void PelmoraForm::nudgeClock(std::int32_t seconds)
{
    m_session.nudge(seconds);
    clockMoved();
}

// The session's clock was moved (a nudge or an applied offer): the second it shows now and
// the shift in effect.
void PelmoraForm::clockMoved()
{
    if (m_session.isRunning())
        showSessionSecond();
    TimerPanel->refreshShift();
    TimerPanel->refreshReadout();
}

// A click on an item cell makes it the target; any click in a chest column shows that chest.
void PelmoraForm::gridCellClicked(int row, int column)
{
    m_session.chooseCell(column, row);
    drawTarget();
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
    if (row == m_session.runningRow()) {
        painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), RUNNING_ROW_MARK);
        painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), RUNNING_ROW_MARK);
    }
    if (m_session.isTargetCell(column, row)) {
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
            TimerPanel->CueCountSpin, TimerPanel->CueSpacingSpin, TimerPanel->CueVolumeSlider,
            TimerPanel->MissItemCombo, TimerPanel->FinderItemCombo, TimerPanel->FinderList };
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
        m_session.setPeek(m_hook.peekFlag());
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
        m_session.setPeek(m_hook.peekFlag());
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
    const bool handled = m_hook.keyUp(hookKey).handled;
    m_session.setPeek(m_hook.peekFlag());
    return handled;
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
    TimerPanel = new CountdownPanel(m_session, this);
    TimerPanel->setGeometry(897, 0, PANEL_WIDTH, 515);
    StartButton->setToolTip(QStringLiteral("%1 (%2)").arg(fromUtf8(START_CAPTION), fromUtf8(START_STOP_KEY)));
    StopButton->setToolTip(QStringLiteral("%1 (%2)").arg(fromUtf8(STOP_CAPTION), fromUtf8(START_STOP_KEY)));
    StringGrid1->setMouseTracking(true);

    connect(TimerPanel, &CountdownPanel::targetChanged, this, &PelmoraForm::drawTarget);
    connect(TimerPanel, &CountdownPanel::clockMoved, this, &PelmoraForm::clockMoved);
    connect(StringGrid1, &QTableWidget::cellClicked, this, &PelmoraForm::gridCellClicked);
    connect(StringGrid1, &QTableWidget::cellEntered, this, [this](int row, int column) {
        if (row == 0) {
            m_session.showChest(column);
            drawChestMark();
        }
    });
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
