#include "chesttimer/gui/PelmoraForm.h"

#include "chesttimer/ClipboardKey.h"
#include "chesttimer/gui/StringGrid.h"
#include "platform/TextCodec.h"
#include "platform/gui/UpDownControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace chesttimer;

namespace {

QString fromSjis(std::string_view cp932) { return QString::fromStdString(codec::fromCp932(cp932)); }
std::string toSjis(const QString& text) { return codec::toCp932(text.toStdString()); }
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
    setFixedSize(897, 515);
    setFont(gothic(12, false));
    createControls();
    FormCreate(settingsFile);
}

PelmoraForm::~PelmoraForm() { qApp->removeEventFilter(this); }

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
    m_settings = loadSettings(settingsFile);
    for (const std::string& entry : m_settings.maps)
        ComboBox1->addItem(fromSjis(entry));
    ComboBox1->setCurrentIndex(0);
    qApp->installEventFilter(this);
    m_hook.setFocusFlag(false);
    m_hook.releaseAll();
}

// The map exchange: the report of the typed key from the map window into Memo1, then the parse.
void PelmoraForm::Button1Click()
{
    if (!m_link) {
        m_showMessage(fromUtf8(CANNOT_START_MESSAGE));
        return;
    }
    const ExchangeResult result = exchangeMap(*m_link, toSjis(RankEdit->text()), toSjis(SeedEdit->text()));
    switch (result.status) {
    case ExchangeStatus::CannotStart:
        m_showMessage(fromUtf8(CANNOT_START_MESSAGE));
        return;
    case ExchangeStatus::WindowNotFound:
        m_showMessage(fromUtf8(WINDOW_NOT_FOUND_MESSAGE));
        return;
    case ExchangeStatus::LinkFailed:
        m_showMessage(fromUtf8(LINK_FAILED_MESSAGE));
        return;
    case ExchangeStatus::Received:
        break;
    }
    setMemo1Report(result.report);
    Button2Click();
}

void PelmoraForm::setMemo1Report(const std::string& cp932)
{
    m_memo1Text = cp932;
    Memo1->setPlainText(fromSjis(cp932));
}

// The parse of the report in Memo1, ending with floor 1 on view.
void PelmoraForm::Button2Click()
{
    const ParseResult result = parseReport(m_memo1Text, m_map);
    NameLabel->setText(fromSjis(m_map.name));
    NameLabel->adjustSize();
    if (result == ParseResult::NotAMapReport) {
        const std::vector<std::string_view> lines = textscan::splitLines(m_memo1Text);
        QString message = QStringLiteral("受け取ったテキストは地図のレポートではありません。");
        if (!lines.empty() && !lines.front().empty())
            message += QLatin1Char('\n') + fromSjis(lines.front());
        m_showMessage(message);
        return;
    }
    DepthLabel->setText(QString::number(m_map.depth) + QStringLiteral("階層"));
    DepthLabel->adjustSize();
    UpDown1->setRange(1, m_map.depth);
    if (DepthEdit->text() == QLatin1String("1"))
        DepthEditChange();
    else
        DepthEdit->setText(QStringLiteral("1"));
}

// The grid refill for the current floor and second.
void PelmoraForm::Button3Click()
{
    const std::uint32_t seed = textscan::hexValueShiftingEveryByte(toSjis(SeedEdit->text()));
    const std::string floorText = DepthEdit->text().toStdString();
    if (!textscan::readDecimalAfterSpaces(floorText)) {
        showConversionError(DepthEdit->text());
        return;
    }
    const int floorIndex = floorIndexFor(floorText, m_map.depth);
    const std::optional<std::int32_t> shown = textscan::readDecimalAfterSpaces(SecEdit->text().toStdString());
    if (!shown) {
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
}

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
    const std::optional<MapKeyTexts> key = pastedMapKey(toSjis(data->text()));
    if (!key)
        return;
    RankEdit->setText(fromSjis(key->rank));
    SeedEdit->setText(fromSjis(key->seed));
    Button1Click();
}

void PelmoraForm::ComboBox1Change(int index)
{
    if (index < 1 || static_cast<std::size_t>(index) > m_settings.maps.size())
        return;
    const MapKeyTexts key = mapKeyOfEntry(m_settings.maps[static_cast<std::size_t>(index - 1)]);
    RankEdit->setText(fromSjis(key.rank));
    SeedEdit->setText(fromSjis(key.seed));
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
            lines << fromSjis(line);
        setFloorDrawing(MapMemo, lines.join(QLatin1Char('\n')));
        const auto letters = headingLetters(m_map, floorIndex);
        for (int c = 0; c < CHEST_TIMER_CHESTS; ++c)
            StringGrid1->setCell(c + 1, 0, letters[static_cast<std::size_t>(c)]);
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
    m_clock.start(textscan::readDecimalAfterSpaces(SecEdit->text().toStdString()).value_or(0));
    Timer1->start();
    SpeedButton1->setEnabled(false);
    SpeedButton3->setEnabled(false);
    NextButton->setFocus();
}

void PelmoraForm::StopButtonClick()
{
    Timer1->stop();
    m_clock.stop();
    SpeedButton1->setEnabled(true);
    SpeedButton3->setEnabled(true);
}

void PelmoraForm::SpeedButton1Click() { SecEdit->setText(QStringLiteral("6")); }
void PelmoraForm::SpeedButton3Click() { SecEdit->setText(QStringLiteral("-5")); }

void PelmoraForm::Timer1Timer()
{
    const std::int32_t shown = textscan::readDecimalAfterSpaces(SecEdit->text().toStdString()).value_or(0);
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
}

void PelmoraForm::RankEditEnter() { m_hook.setFocusFlag(true); }
void PelmoraForm::RankEditExit() { m_hook.setFocusFlag(false); }

void PelmoraForm::StringGrid1DrawCell(QPainter& painter, int column, int row, const QRect& rect, bool selected)
{
    const std::string& text = StringGrid1->cell(column, row);
    const std::optional<CellStyle> style = cellStyleFor(text, selected, m_settings);
    if (!style)
        return;
    painter.fillRect(rect, qColor(style->fill));
    painter.setPen(qColor(style->text));
    painter.setFont(StringGrid1->font());
    painter.drawText(
        rect.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, fromSjis(text));
}

bool PelmoraForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const QObject* const edits[] = { Memo1, RankEdit, SeedEdit, MapMemo, DepthEdit, SecEdit, UpDown2, ComboBox1 };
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
