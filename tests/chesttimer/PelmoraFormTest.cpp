#include "GeneratorMapWindow.h"
#include "ReportFixture.h"

#include "chesttimer/TimerCaptions.h"
#include "chesttimer/gui/CountdownPanel.h"
#include "chesttimer/gui/CueSound.h"
#include "chesttimer/gui/PelmoraForm.h"
#include "chesttimer/gui/StringGrid.h"
#include "platform/gui/QtText.h"
#include "platform/gui/UpDownControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <tuple>

using namespace chesttimer;

namespace {

QString q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

class PelmoraFormTest : public ::testing::Test
{
protected:
    explicit PelmoraFormTest(const char* settings = "")
    {
        const QString path = m_dir.filePath(QStringLiteral("pelmora.ini"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(codec::toCp932(std::string_view(settings)).c_str());
        file.close();
        auto link = std::make_unique<GeneratorMapWindow>();
        window = link.get();
        form = std::make_unique<PelmoraForm>(std::move(link), path.toStdString(), [this] { return ms; });
        form->setMessageSink([this](const QString& text) { messages << text; });
    }

    void loadMap(const char* rank, const char* seed)
    {
        form->RankEdit->setText(QString::fromLatin1(rank));
        form->SeedEdit->setText(QString::fromLatin1(seed));
        clickAndWait(form->Button1);
    }

    // Clicks a control that starts the map exchange and waits until its answer is on view.
    void clickAndWait(QWidget* control)
    {
        QSignalSpy finished(form.get(), &PelmoraForm::exchangeFinished);
        QTest::mouseClick(control, Qt::LeftButton);
        waitForExchange(finished);
    }

    void waitForExchange(QSignalSpy& finished)
    {
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(10000));
        }
        EXPECT_FALSE(form->isExchanging());
    }

    void showAndActivate()
    {
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    QString cell(int column, int row) const { return form->StringGrid1->item(row, column)->text(); }
    int floorShown() const { return form->DepthEdit->text().toInt(); }

    // Sends a key press (and release) to the widget that has the focus, as the keyboard would.
    static void keyPress(int key, bool release = true)
    {
        QWidget* target = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        if (release) {
            QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(QApplication::focusWidget(), &up);
        }
    }

    QTemporaryDir m_dir;
    std::uint32_t ms = 1000;
    GeneratorMapWindow* window = nullptr;
    std::unique_ptr<PelmoraForm> form;
    QStringList messages;
};

class PelmoraFormWithSettings : public PelmoraFormTest
{
protected:
    PelmoraFormWithSettings()
        : PelmoraFormTest("; registered maps\r\n[map]\r\nB7 3CA2 メタスラ ;note\r\n8D C2FE\r\n"
                          "[red]\r\nげんませき\r\n[green]\r\nしにがみの首かざり\r\n[red]\r\nしにがみの首かざり\r\n")
    {
    }
};

}

TEST_F(PelmoraFormTest, ControlsStandWhereTheFormPutsThem)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pelmora"));
    // The form's own area is 897 x 515; the added panel stands beside it.
    EXPECT_EQ(form->size(), QSize(897 + PelmoraForm::PANEL_WIDTH, 515));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->TimerPanel->geometry(), QRect(897, 0, PelmoraForm::PANEL_WIDTH, 515));
    struct Place
    {
        QWidget* widget;
        QRect rect;
    };
    const Place places[] = {
        { form->RankEdit, { 24, 21, 41, 23 } },
        { form->SeedEdit, { 80, 21, 65, 23 } },
        { form->Button1, { 160, 20, 49, 25 } },
        { form->ComboBox1, { 224, 21, 257, 23 } },
        { form->Button4, { 488, 20, 49, 25 } },
        { form->MapMemo, { 24, 86, 262, 263 } },
        { form->DepthEdit, { 232, 57, 33, 24 } },
        { form->UpDown1, { 265, 57, 16, 24 } },
        { form->FisrtButton, { 24, 354, 81, 27 } },
        { form->LastButton, { 24, 382, 81, 27 } },
        { form->PrevButton, { 120, 361, 81, 40 } },
        { form->NextButton, { 208, 361, 81, 40 } },
        { form->Memo1, { 24, 417, 265, 73 } },
        { form->SecEdit, { 576, 22, 49, 23 } },
        { form->UpDown2, { 625, 22, 25, 23 } },
        { form->SpeedButton3, { 656, 11, 49, 22 } },
        { form->SpeedButton1, { 656, 35, 49, 22 } },
        { form->StartButton, { 720, 19, 65, 31 } },
        { form->StopButton, { 792, 19, 73, 31 } },
        { form->StringGrid1, { 312, 65, 553, 425 } },
    };
    for (const Place& p : places)
        EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->metaObject()->className();
    EXPECT_EQ(form->Label1->pos(), QPoint(24, 8));
    EXPECT_EQ(form->Label2->pos(), QPoint(80, 8));
    EXPECT_EQ(form->NameLabel->pos(), QPoint(24, 49));
    EXPECT_EQ(form->DepthLabel->pos(), QPoint(24, 65));

    EXPECT_EQ(form->Button1->text(), QStringLiteral("生成"));
    EXPECT_EQ(form->Button4->text(), QStringLiteral("貼付"));
    EXPECT_EQ(form->SpeedButton3->text(), QStringLiteral("中断"));
    EXPECT_EQ(form->SpeedButton1->text(), QStringLiteral("即開け"));
    EXPECT_EQ(form->StartButton->text(), QStringLiteral("開始"));
    EXPECT_EQ(form->StopButton->text(), QStringLiteral("停止"));
    EXPECT_EQ(form->NameLabel->text(), QStringLiteral("地図の名前"));
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("階層"));
    EXPECT_TRUE(form->RankEdit->text().isEmpty());
    EXPECT_TRUE(form->SeedEdit->text().isEmpty());
    EXPECT_EQ(form->DepthEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("-5"));
    EXPECT_TRUE(form->StopButton->isChecked());
    EXPECT_FALSE(form->StartButton->isChecked());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 10);
    EXPECT_EQ(form->ComboBox1->count(), 1);
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("登録済みの地図"));

    EXPECT_EQ(form->UpDown1->minimum(), 1);
    EXPECT_EQ(form->UpDown1->maximum(), 1);
    EXPECT_EQ(form->UpDown1->increment(), -1);
    EXPECT_EQ(form->UpDown2->minimum(), -5);
    EXPECT_EQ(form->UpDown2->maximum(), 10000);
    EXPECT_EQ(form->UpDown2->increment(), 5);

    EXPECT_EQ(form->StringGrid1->columnCount(), 4);
    EXPECT_EQ(form->StringGrid1->rowCount(), 22);
    EXPECT_EQ(form->StringGrid1->columnWidth(0), 50);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(form->StringGrid1->columnWidth(c), 162);
    EXPECT_EQ(form->StringGrid1->rowHeight(0), 18);
    EXPECT_FALSE(form->StringGrid1->item(0, 1)->flags() & Qt::ItemIsSelectable);

    // The floor rows line up only in a fixed-pitch face: a full-width character exactly two
    // half-width ones wide.
    for (QWidget* w : { static_cast<QWidget*>(form->MapMemo), static_cast<QWidget*>(form->Memo1) }) {
        EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("IPAGothic"));
        const QFontMetrics m(w->font());
        EXPECT_EQ(m.horizontalAdvance(QStringLiteral("■宝Ａ　")), 8 * m.horizontalAdvance(QLatin1Char('x')));
    }
    const QStringList frame = form->MapMemo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(frame.size(), 16);
    EXPECT_EQ(frame.front(), QString(16, QChar(0x25A0)));
    EXPECT_EQ(frame[7], QChar(0x25A0) + QString(14, QChar(0x3000)) + QChar(0x25A0));
    EXPECT_EQ(frame.back(), QString(16, QChar(0x25A0)));
}

// The report as a memo shows it: lines without their CR LF.
QString memoText(const std::string& cp932)
{
    QString text = QString::fromStdString(codec::fromCp932(cp932));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// What the web timer is given through its binding is what this window and its panel show: each
// control's caption, tip or unit is the shared constant, and reads as the window has always read.
TEST_F(PelmoraFormTest, TheTimersBoundCaptionsAreWhatTheWindowShows)
{
    const CountdownPanel& panel = *form->TimerPanel;
    const std::tuple<QString, std::string_view, const char*> shown[] = {
        { form->Button1->text(), GENERATE_CAPTION, "生成" },
        { form->Button4->text(), PASTE_CAPTION, "貼付" },
        { form->ComboBox1->itemText(0), REGISTERED_MAPS_ITEM, "登録済みの地図" },
        { form->NameLabel->text(), MAP_NAME_PLACEHOLDER, "地図の名前" },
        { form->DepthLabel->text(), DEPTH_PLACEHOLDER, "階層" },
        { form->FisrtButton->text(), FIRST_FLOOR_CAPTION, "最初の階(←)" },
        { form->PrevButton->text(), PREVIOUS_FLOOR_CAPTION, "上の階(↑)" },
        { form->NextButton->text(), NEXT_FLOOR_CAPTION, "下の階(↓)" },
        { form->LastButton->text(), LAST_FLOOR_CAPTION, "最後の階(→)" },
        { form->SpeedButton3->text(), SUSPEND_CAPTION, "中断" },
        { form->SpeedButton1->text(), OPEN_AT_ONCE_CAPTION, "即開け" },
        { form->StartButton->text(), START_CAPTION, "開始" },
        { form->StopButton->text(), STOP_CAPTION, "停止" },
        { panel.ClearTargetButton->text(), CLEAR_TARGET_CAPTION, "目標を解除" },
        { panel.CueCheck->text(), CUE_ENABLE_CAPTION, "鳴らす" },
        { panel.CueCheck->toolTip(), CUE_HINT, "目標の前に短い音、目標の秒に長い音（音が出ないときは表示の点滅だけ）" },
        { panel.CueCountSpin->toolTip(), CUE_COUNT_CAPTION, "目標の前の短い音の数" },
        { panel.CueCountSpin->suffix(), CUE_COUNT_UNIT, "回" },
        { panel.CueSpacingSpin->toolTip(), CUE_SPACING_CAPTION, "音の間隔" },
        { panel.CueSpacingSpin->suffix(), MILLISECONDS_UNIT, "ms" },
        { panel.CueVolumeSlider->toolTip(), CUE_VOLUME_CAPTION, "音量" },
        { panel.CueOffsetSpin->toolTip(), CUE_OFFSET_TIP, "合図のずれ（マイナスで早く、プラスで遅く）" },
        { panel.CueOffsetSpin->suffix(), MILLISECONDS_UNIT, "ms" },
        { panel.NudgeBackButton->text(), NUDGE_BACK_CAPTION, "-1秒" },
        { panel.NudgeBackButton->toolTip(), NUDGE_BACK_TIP, "時計を1秒戻す (F6)" },
        { panel.NudgeForwardButton->text(), NUDGE_FORWARD_CAPTION, "+1秒" },
        { panel.NudgeForwardButton->toolTip(), NUDGE_FORWARD_TIP, "時計を1秒進める (F7)" },
        { panel.MissItemCombo->toolTip(), MISS_ITEMS_CAPTION, "目標の宝箱から実際に出たアイテム" },
        { panel.MissButton->text(), EXPLAIN_MISS_CAPTION, "ずれを調べる" },
        { panel.ApplyShiftButton->text(), APPLY_SHIFT_CAPTION, "補正する" },
        { panel.FinderItemCombo->toolTip(), FINDER_ITEMS_CAPTION, "この階の宝箱から出るアイテム" },
    };
    for (const auto& [text, constant, expected] : shown) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(text, q(constant));
        EXPECT_EQ(text, QString::fromUtf8(expected));
    }
    // The panel's groups, and the start and stop keys in the buttons' tips.
    QStringList groups;
    for (const QGroupBox* box : panel.findChildren<QGroupBox*>())
        groups << box->title();
    for (const std::string_view group : { CUE_GROUP_CAPTION, SHIFT_GROUP_CAPTION, FINDER_GROUP_CAPTION })
        EXPECT_TRUE(groups.contains(q(group))) << groups.join(u',').toStdString();
    EXPECT_TRUE(groups.contains(QStringLiteral("合図")));
    EXPECT_TRUE(groups.contains(QStringLiteral("ずれ補正")));
    EXPECT_TRUE(groups.contains(QStringLiteral("アイテム検索")));
    EXPECT_EQ(q(START_STOP_KEY), QStringLiteral("F5: 開始 / 停止"));
    EXPECT_EQ(form->StartButton->toolTip(), QStringLiteral("開始 (F5: 開始 / 停止)"));
    EXPECT_EQ(form->StopButton->toolTip(), QStringLiteral("停止 (F5: 開始 / 停止)"));
    // A text that is no report: the window's message.
    EXPECT_EQ(q(NOT_A_REPORT_MESSAGE), QStringLiteral("受け取ったテキストは地図のレポートではありません。"));
}

TEST_F(PelmoraFormTest, GenerateShowsFloor1AndThePredictions)
{
    loadMap("B7", "3CA2");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(window->rankBox, "B7");
    EXPECT_EQ(window->seedBox, "3CA2");
    const GeneratedReport g(0xB7, 0x3CA2);
    EXPECT_EQ(form->Memo1->toPlainText().toStdString(), memoText(g.report).toStdString());
    EXPECT_EQ(form->NameLabel->text().toStdString(), codec::fromCp932(g.map->name));
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("14階層"));
    EXPECT_EQ(form->UpDown1->maximum(), 14);
    EXPECT_EQ(floorShown(), 1);
    const QStringList rows = form->MapMemo->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(rows.size(), 16);
    const MapFloor& floor1 = g.map->floors[0];
    for (int y = 0; y < 16; ++y) {
        const std::string expected = y < floor1.height ? codec::fromCp932(form->parsedMap().mapRows[0][y]) : "";
        EXPECT_EQ(rows[y].toStdString(), expected) << y;
    }
    for (int r = 1; r <= 21; ++r) {
        EXPECT_EQ(cell(0, r), QString::number(-5 + r - 1));
        EXPECT_TRUE(cell(1, r).isEmpty()); // floor 1 has no chest
    }

    // Floor 8: three chests in position order Ａ(1,5), Ｂ(7,2), Ｂ(11,11).
    form->DepthEdit->setText(QStringLiteral("8"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("Ａ"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("Ｂ"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("Ｂ"));
    GameRng rng;
    for (int r = 1; r <= 21; ++r) {
        const int t = -5 + r - 1;
        const PredictionRow expected = predictionRow(rng, form->parsedMap(), 0x3CA2, 7, t);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cell(c + 1, r).toStdString(), codec::fromCp932(expected.cells[c])) << t;
        EXPECT_EQ(cell(1, r).isEmpty(), t < 7);
    }
}

TEST_F(PelmoraFormTest, FloorNavigation)
{
    loadMap("B7", "3CA2");
    QTest::mouseClick(form->PrevButton, Qt::LeftButton);
    EXPECT_EQ(floorShown(), 1);
    QTest::mouseClick(form->NextButton, Qt::LeftButton);
    EXPECT_EQ(floorShown(), 2);
    QTest::mouseClick(form->LastButton, Qt::LeftButton);
    EXPECT_EQ(floorShown(), 14);
    const QString lastFloor = form->MapMemo->toPlainText();
    QTest::mouseClick(form->NextButton, Qt::LeftButton);
    EXPECT_EQ(floorShown(), 14);
    QTest::mouseClick(form->FisrtButton, Qt::LeftButton);
    EXPECT_EQ(floorShown(), 1);

    // The up arrow of UpDown1 goes to the floor above (a smaller number), within 1..depth.
    QTest::mouseClick(form->UpDown1->downButton(), Qt::LeftButton);
    EXPECT_EQ(floorShown(), 2);
    QTest::mouseClick(form->UpDown1->upButton(), Qt::LeftButton);
    QTest::mouseClick(form->UpDown1->upButton(), Qt::LeftButton);
    EXPECT_EQ(floorShown(), 1);

    // A typed floor outside the map shows the nearest floor and never indexes beyond it.
    form->DepthEdit->setText(QStringLiteral("40"));
    EXPECT_EQ(form->MapMemo->toPlainText(), lastFloor);
    EXPECT_TRUE(messages.isEmpty());
    QTest::mouseClick(form->PrevButton, Qt::LeftButton);
    EXPECT_EQ(floorShown(), 13);
    form->DepthEdit->setText(QStringLiteral("-2"));
    EXPECT_EQ(form->MapMemo->toPlainText().split(QLatin1Char('\n')).front().toStdString(),
        codec::fromCp932(form->parsedMap().mapRows[0][0]));

    // A new map returns to floor 1.
    form->DepthEdit->setText(QStringLiteral("5"));
    loadMap("02", "0001");
    EXPECT_EQ(floorShown(), 1);
    EXPECT_EQ(form->UpDown1->maximum(), 2);
    EXPECT_TRUE(cell(1, 0).isEmpty());
}

TEST_F(PelmoraFormTest, KeyHookWithSyntheticKeys)
{
    showAndActivate();
    loadMap("B7", "3CA2");
    form->NextButton->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->NextButton);
    EXPECT_FALSE(form->focusFlag());

    keyPress(Qt::Key_Down);
    EXPECT_EQ(floorShown(), 2);
    keyPress(Qt::Key_Right);
    EXPECT_EQ(floorShown(), 14);
    keyPress(Qt::Key_Up);
    EXPECT_EQ(floorShown(), 13);
    keyPress(Qt::Key_Left);
    EXPECT_EQ(floorShown(), 1);

    // Return sets the peek flag while it is held and never reaches a control.
    QSignalSpy clicked(form->NextButton, &QPushButton::clicked);
    keyPress(Qt::Key_Return, false);
    EXPECT_TRUE(form->peekFlag());
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeatUp);
    EXPECT_TRUE(form->peekFlag());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &up);
    EXPECT_FALSE(form->peekFlag());
    EXPECT_EQ(clicked.count(), 0);

    // With the focus in an edit box the arrows belong to the edit.
    form->SeedEdit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->SeedEdit);
    EXPECT_TRUE(form->focusFlag());
    form->SeedEdit->setCursorPosition(4);
    keyPress(Qt::Key_Down);
    keyPress(Qt::Key_Left);
    EXPECT_EQ(floorShown(), 1);
    EXPECT_EQ(form->SeedEdit->cursorPosition(), 3);
    QSignalSpy returned(form->SeedEdit, &QLineEdit::returnPressed);
    keyPress(Qt::Key_Return);
    EXPECT_EQ(returned.count(), 0);

    // Leaving the edit clears the focus flag again.
    form->NextButton->setFocus();
    EXPECT_FALSE(form->focusFlag());
    keyPress(Qt::Key_Down);
    EXPECT_EQ(floorShown(), 2);
}

TEST_F(PelmoraFormTest, ClockWithAnInjectedClock)
{
    loadMap("B7", "3CA2");
    form->DepthEdit->setText(QStringLiteral("3"));
    form->SecEdit->setText(QStringLiteral("100"));
    QTest::mouseClick(form->StartButton, Qt::LeftButton);
    EXPECT_TRUE(form->StartButton->isChecked());
    EXPECT_FALSE(form->StopButton->isChecked());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_FALSE(form->SpeedButton1->isEnabled());
    EXPECT_FALSE(form->SpeedButton3->isEnabled());

    ms += 2500;
    form->Timer1Timer();
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("102"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("102"));

    // Return held: the rows show 20 seconds later from the next tick on, and back after it.
    const QString atNormal = cell(1, 1);
    form->NextButton->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &press);
    EXPECT_EQ(cell(0, 1), QStringLiteral("102"));
    form->Timer1Timer();
    EXPECT_EQ(cell(0, 1), QStringLiteral("122"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &release);
    form->Timer1Timer();
    EXPECT_EQ(cell(0, 1), QStringLiteral("102"));
    EXPECT_EQ(cell(1, 1), atNormal);

    // A value typed while the clock runs is replaced at the next tick.
    form->SecEdit->setText(QStringLiteral("7"));
    form->Timer1Timer();
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("102"));

    QTest::mouseClick(form->StopButton, Qt::LeftButton);
    EXPECT_TRUE(form->StopButton->isChecked());
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(form->SpeedButton1->isEnabled());
    EXPECT_TRUE(form->SpeedButton3->isEnabled());
}

TEST_F(PelmoraFormTest, PresetButtons)
{
    loadMap("B7", "3CA2");
    form->DepthEdit->setText(QStringLiteral("3"));
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("6"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("6"));
    EXPECT_TRUE(cell(1, 1).isEmpty());
    EXPECT_EQ(cell(1, 2), QStringLiteral("しにがみの首かざり")); // second 7
    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("-5"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("-5"));
    QTest::mouseClick(form->UpDown2->upButton(), Qt::LeftButton);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("0"));
    QTest::mouseClick(form->UpDown2->downButton(), Qt::LeftButton);
    QTest::mouseClick(form->UpDown2->downButton(), Qt::LeftButton);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("-5"));
}

// A refill stopped by a box that holds no number leaves no items on view: they would belong
// to another floor or second than the ones shown.
TEST_F(PelmoraFormTest, TextThatIsNoNumberEmptiesTheItemCells)
{
    loadMap("B7", "3CA2");
    form->DepthEdit->setText(QStringLiteral("3"));
    ASSERT_FALSE(cell(1, 21).isEmpty());
    form->SecEdit->setText(QStringLiteral("abc"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("abc")));
    EXPECT_EQ(cell(0, 1), QStringLiteral("-5"));
    for (int r = 1; r <= 21; ++r) {
        for (int c = 1; c <= 3; ++c)
            EXPECT_TRUE(cell(c, r).isEmpty()) << r << " " << c;
    }
    form->SecEdit->setText(QStringLiteral("-5"));
    EXPECT_FALSE(cell(1, 21).isEmpty());

    // A floor box without a number shows floor 1's drawing and headings, and no items of
    // floor 8 under them.
    form->DepthEdit->setText(QStringLiteral("8"));
    ASSERT_FALSE(cell(1, 21).isEmpty());
    form->DepthEdit->setText(QStringLiteral("x"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(cell(1, 0).isEmpty()); // floor 1 has no chest
    for (int r = 1; r <= 21; ++r) {
        for (int c = 1; c <= 3; ++c)
            EXPECT_TRUE(cell(c, r).isEmpty()) << r << " " << c;
    }
}

TEST_F(PelmoraFormTest, RankMessageIsNoMapReport)
{
    loadMap("B7", "3CA2");
    const QString floorView = form->MapMemo->toPlainText();
    loadMap("F9", "3CA2");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("地図のレポートではありません")));
    EXPECT_TRUE(messages.front().contains(q(mapkey::RANK_MESSAGE).trimmed()));
    EXPECT_TRUE(form->NameLabel->text().isEmpty());
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("14階層"));
    EXPECT_EQ(form->MapMemo->toPlainText(), floorView);
    EXPECT_EQ(form->parsedMap().depth, 14);
}

TEST_F(PelmoraFormTest, ProgramThatCannotStartChangesNothing)
{
    loadMap("B7", "3CA2");
    const QString memo = form->Memo1->toPlainText();
    window->running = false;
    window->startable = false;
    loadMap("8D", "C2FE");
    EXPECT_EQ(messages, QStringList { q(CANNOT_START_MESSAGE) });
    EXPECT_EQ(form->Memo1->toPlainText(), memo);
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("14階層"));
}

TEST_F(PelmoraFormTest, UnreachableMapProgramIsNotStartedTwice)
{
    window->running = false;
    window->startsUnreachable = true;
    loadMap("B7", "3CA2");
    EXPECT_EQ(messages, QStringList { q(WINDOW_NOT_FOUND_MESSAGE) });
    loadMap("B7", "3CA2");
    loadMap("8D", "C2FE");
    EXPECT_EQ(window->starts, 1);
    ASSERT_EQ(messages.size(), 3);
    const QString unreachable = QStringLiteral(
        "corvane101 は起動していますが、接続できません。リンク用のディレクトリ「/run/user/1000/corvane-link」を確認し"
        "てください。");
    EXPECT_EQ(messages[1], unreachable);
    EXPECT_EQ(messages[2], unreachable);
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("階層"));

    // Once that program has ended, the next click starts one again.
    window->startedRunning = false;
    window->startsUnreachable = false;
    loadMap("B7", "3CA2");
    EXPECT_EQ(window->starts, 2);
    EXPECT_EQ(messages.size(), 3);
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("14階層"));
}

TEST_F(PelmoraFormTest, AnUnusableLinkDirectoryIsNamedWithItsReason)
{
    window->running = false;
    window->startsUnreachable = true;
    window->directoryProblem = "リンク用ディレクトリ /run/user/1000/corvane-link がシンボリックリンクです";
    loadMap("B7", "3CA2");
    loadMap("B7", "3CA2");
    const QString named = QStringLiteral("corvane101 は起動していますが、接続できません。リンク用ディレクトリ "
                                         "/run/user/1000/corvane-link がシンボリックリンクです。");
    EXPECT_EQ(messages, (QStringList { named, named }));
    EXPECT_EQ(window->starts, 1);
}

// Which clipboard texts hold a map key is ClipboardKey's table; the window takes one that does
// (a row copied with its Japanese cells) and leaves the edits alone for one that does not.
TEST_F(PelmoraFormTest, PasteTakesAKeyFromTheClipboard)
{
    struct Case
    {
        const char* text;
        bool exchanged;
    };
    const Case cases[] = {
        { "B7\t3CA2\tメタスラ", true },
        { "B7 12345", false },
    };
    for (const Case& c : cases) {
        form->RankEdit->clear();
        form->SeedEdit->clear();
        const int before = window->exchanges;
        QGuiApplication::clipboard()->setText(q(c.text));
        if (c.exchanged) {
            clickAndWait(form->Button4);
        } else {
            QTest::mouseClick(form->Button4, Qt::LeftButton);
            EXPECT_FALSE(form->isExchanging()) << c.text;
        }
        EXPECT_EQ(window->exchanges - before, c.exchanged ? 1 : 0) << c.text;
        EXPECT_EQ(form->RankEdit->text(), c.exchanged ? QStringLiteral("B7") : QString()) << c.text;
        EXPECT_EQ(form->SeedEdit->text(), c.exchanged ? QStringLiteral("3CA2") : QString()) << c.text;
    }
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(form->Button4, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PelmoraFormWithSettings, RegisteredMapsRunTheExchange)
{
    showAndActivate();
    ASSERT_EQ(form->ComboBox1->count(), 3);
    EXPECT_EQ(form->ComboBox1->itemText(1), QStringLiteral("B7 3CA2 メタスラ"));
    EXPECT_EQ(form->ComboBox1->itemText(2), QStringLiteral("8D C2FE"));
    form->ComboBox1->setCurrentIndex(1);
    QSignalSpy finished(form.get(), &PelmoraForm::exchangeFinished);
    emit form->ComboBox1->activated(1);
    waitForExchange(finished);
    EXPECT_EQ(window->rankBox, "B7");
    EXPECT_EQ(window->seedBox, "3CA2");
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("14階層"));
    EXPECT_EQ(QApplication::focusWidget(), form->NextButton);
    const int before = window->exchanges;
    emit form->ComboBox1->activated(0);
    EXPECT_FALSE(form->isExchanging());
    EXPECT_EQ(window->exchanges, before);
}

// The cell colours as drawn: the grid is rendered and the pixels of the cells are read.
TEST_F(PelmoraFormWithSettings, GridCellsAreDrawnInTheirListColours)
{
    showAndActivate();
    loadMap("B7", "3CA2");
    form->DepthEdit->setText(QStringLiteral("3"));
    form->SecEdit->setText(QStringLiteral("5"));
    // Seconds 7..9 give しにがみの首かざり (red and green: green wins), げんませき (red),
    // しにがみの首かざり.
    ASSERT_EQ(cell(1, 3), QStringLiteral("しにがみの首かざり"));
    ASSERT_EQ(cell(1, 4), QStringLiteral("げんませき"));
    form->StringGrid1->setCurrentCell(1, 0); // the seconds cell of the first row
    const QImage image = form->StringGrid1->viewport()->grab().toImage();
    const auto colourAt = [&](int column, int row, bool inner) {
        const QRect r = form->StringGrid1->visualItemRect(form->StringGrid1->item(row, column));
        // A point in the fill margin, or one in the shrunk text area left of the text.
        const QPoint p = inner ? QPoint(r.left() + 1, r.center().y()) : QPoint(r.right() - 3, r.top() + 2);
        return QColor(image.pixel(p));
    };
    EXPECT_EQ(colourAt(1, 3, false), QColor(208, 255, 208));
    EXPECT_EQ(colourAt(1, 4, false), QColor(255, 208, 208));
    EXPECT_EQ(colourAt(0, 1, false), QColor(255, 255, 255)); // selected, in no list

    // The text of a highlighted cell is drawn in the list's text colour.
    const auto hasTextColour = [&](int column, int row, const QColor& colour) {
        const QRect r = form->StringGrid1->visualItemRect(form->StringGrid1->item(row, column));
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (QColor(image.pixel(x, y)) == colour)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasTextColour(1, 3, QColor(0, 128, 0)));
    EXPECT_TRUE(hasTextColour(1, 4, QColor(255, 0, 0)));
    EXPECT_FALSE(hasTextColour(1, 4, QColor(0, 128, 0)));
}

// Sixteen rows of a 16 x 16 floor (DD / 0000, floor 16) all stand inside the floor drawing.
TEST_F(PelmoraFormTest, SixteenRowsFitTheFloorDrawing)
{
    showAndActivate();
    loadMap("DD", "0000");
    form->DepthEdit->setText(QStringLiteral("16"));
    ASSERT_EQ(form->parsedMap().mapRowCount[15], 16);
    EXPECT_EQ(form->MapMemo->toPlainText().split(QLatin1Char('\n')).size(), 16);
    EXPECT_LE(form->MapMemo->document()->size().height(), form->MapMemo->viewport()->height());
    EXPECT_LE(form->MapMemo->document()->idealWidth(), form->MapMemo->viewport()->width());
}

namespace {

// A map window whose compute button answers only when the test releases it (or the exchange
// is stopped), as a busy corvane101 does.
class HeldMapWindow : public GeneratorMapWindow
{
public:
    std::atomic<int> clicks { 0 };
    std::atomic<bool> sawStop { false };

    // Lets the held click answer.
    void releaseClick()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    void watchStop(std::stop_token stop) override { m_stop = std::move(stop); }
    bool click(chesttimer::LinkWindowId window) override
    {
        ++clicks;
        {
            std::unique_lock lock(m_mutex);
            // Wakes on the release or on the exchange's stop.
            if (!m_changed.wait(lock, m_stop, [this] { return m_released; })) {
                sawStop = true;
                return false;
            }
        }
        return GeneratorMapWindow::click(window);
    }

private:
    std::stop_token m_stop;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_released = false;
};

struct HeldForm
{
    std::uint32_t ms = 1000;
    HeldMapWindow* window = nullptr;
    std::unique_ptr<PelmoraForm> form;
    QStringList messages;

    HeldForm()
    {
        auto link = std::make_unique<HeldMapWindow>();
        window = link.get();
        form = std::make_unique<PelmoraForm>(std::move(link), "no-such-settings.ini", [this] { return ms; });
        form->setMessageSink([this](const QString& text) { messages << text; });
        form->RankEdit->setText(QStringLiteral("B7"));
        form->SeedEdit->setText(QStringLiteral("3CA2"));
    }
};

}

TEST(PelmoraFormExchange, WindowGoesOnWhileTheMapWindowWorks)
{
    HeldForm h;
    PelmoraForm& form = *h.form;
    QSignalSpy finished(&form, &PelmoraForm::exchangeFinished);
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    ASSERT_TRUE(form.isExchanging());
    QTRY_COMPARE_WITH_TIMEOUT(h.window->clicks.load(), 1, 5000);

    // The commands that start another exchange are off, not queued.
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button4->isEnabled());
    EXPECT_FALSE(form.ComboBox1->isEnabled());
    form.Button1Click();
    form.Button4Click();

    // The window answers meanwhile: the grid follows the second box and the clock runs.
    form.SecEdit->setText(QStringLiteral("10"));
    EXPECT_EQ(form.StringGrid1->cell(0, 1), "10");
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    // The form's own 10 ms timer shows the second of the injected clock.
    QSignalSpy secondShown(form.SecEdit, &QLineEdit::textChanged);
    h.ms += 3000;
    ASSERT_TRUE(secondShown.wait(5000));
    EXPECT_EQ(form.SecEdit->text(), QStringLiteral("13"));
    EXPECT_TRUE(finished.isEmpty());

    h.window->releaseClick();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(form.isExchanging());
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(form.Button4->isEnabled());
    EXPECT_TRUE(form.ComboBox1->isEnabled());
    EXPECT_EQ(form.DepthLabel->text(), QStringLiteral("14階層"));
    EXPECT_EQ(h.window->clicks.load(), 1);
    EXPECT_EQ(h.window->exchanges, 1);
    EXPECT_TRUE(h.messages.isEmpty());
    QTest::mouseClick(form.StopButton, Qt::LeftButton);
}

TEST(PelmoraFormExchange, ClosingStopsTheExchangeAndJoinsIt)
{
    HeldForm h;
    PelmoraForm& form = *h.form;
    QSignalSpy finished(&form, &PelmoraForm::exchangeFinished);
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(h.window->clicks.load(), 1, 5000);
    form.close();
    // The worker has been joined: it saw the stop, and its result is dropped.
    EXPECT_FALSE(form.isExchanging());
    EXPECT_TRUE(h.window->sawStop);
    // Nothing delivers a result afterwards: every call already posted to the window is run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(h.messages.isEmpty());
    EXPECT_EQ(form.DepthLabel->text(), QStringLiteral("階層"));

    // Destroying the form with an exchange running stops and joins it too.
    h.window->sawStop = false;
    form.show();
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(h.window->clicks.load(), 2, 5000);
    h.form.reset();
}

namespace {

// The window with a map on floor 8 (three chests Ａ, Ｂ, Ｂ) and the cues recorded instead of
// played.
class PelmoraPanelTest : public PelmoraFormTest
{
protected:
    void SetUp() override
    {
        form->setCuePlayer([this](CueKind kind, int volume) { cues.emplace_back(kind, volume); });
        loadMap("B7", "3CA2");
        form->DepthEdit->setText(QStringLiteral("8"));
    }

    QRect cellRect(int column, int row) const
    {
        return form->StringGrid1->visualItemRect(form->StringGrid1->item(row, column));
    }

    void clickCell(int column, int row)
    {
        QTest::mouseClick(
            form->StringGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cellRect(column, row).center());
    }

    bool cellHasColour(int column, int row, const QColor& colour) const
    {
        const QImage image = form->StringGrid1->viewport()->grab().toImage();
        const QRect r = cellRect(column, row);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                if (QColor(image.pixel(x, y)) == colour)
                    return true;
            }
        }
        return false;
    }

    void tick(std::uint32_t elapsed)
    {
        ms += elapsed;
        form->Timer1Timer();
    }

    std::vector<std::pair<CueKind, int>> cues;
};

const QColor TARGET_COLOUR(200, 0, 200);
const QColor RUNNING_ROW_COLOUR(255, 140, 0);

}

TEST_F(PelmoraPanelTest, ClickOnAnItemCellSetsTheTarget)
{
    showAndActivate();
    form->SecEdit->setText(QStringLiteral("5"));
    // Row 1 is second 5: no items yet, no target.
    clickCell(2, 1);
    EXPECT_FALSE(form->target().has_value());
    clickCell(2, 5); // second 9, column 2
    ASSERT_TRUE(form->target().has_value());
    EXPECT_EQ(*form->target(), (CountdownTarget { 7, 9, 2 }));
    EXPECT_TRUE(form->TimerPanel->TargetLabel->text().contains(cell(2, 5)));
    EXPECT_TRUE(cellHasColour(2, 5, TARGET_COLOUR));
    EXPECT_FALSE(cellHasColour(2, 6, TARGET_COLOUR));
    // The mark follows the second, not the row.
    form->SecEdit->setText(QStringLiteral("7"));
    EXPECT_TRUE(cellHasColour(2, 3, TARGET_COLOUR));
    EXPECT_FALSE(cellHasColour(2, 5, TARGET_COLOUR));
    // Clearing it is one click.
    QTest::mouseClick(form->TimerPanel->ClearTargetButton, Qt::LeftButton);
    EXPECT_FALSE(form->target().has_value());
    EXPECT_FALSE(cellHasColour(2, 3, TARGET_COLOUR));
}

TEST_F(PelmoraPanelTest, ReadoutCountsDownOnTheInjectedClock)
{
    showAndActivate();
    form->SecEdit->setText(QStringLiteral("10"));
    form->setTarget(CountdownTarget { 7, 20, 1 });
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("（停止中）"));
    QTest::mouseClick(form->StartButton, Qt::LeftButton);
    EXPECT_EQ(form->TimerPanel->ReadoutSecond->text(), QStringLiteral("10"));
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("あと 10.0 秒"));
    tick(2650);
    EXPECT_EQ(form->TimerPanel->ReadoutSecond->text(), QStringLiteral("12"));
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("あと 7.4 秒"));
    // The running second's row is marked.
    EXPECT_EQ(cell(0, 1), QStringLiteral("12"));
    EXPECT_TRUE(cellHasColour(0, 1, RUNNING_ROW_COLOUR));
    EXPECT_FALSE(cellHasColour(0, 2, RUNNING_ROW_COLOUR));
    // Within the second the countdown moves on at the tick that passes its next tenth.
    tick(40);
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("あと 7.4 秒"));
    tick(60);
    EXPECT_EQ(form->TimerPanel->ReadoutSecond->text(), QStringLiteral("12"));
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("あと 7.3 秒"));
    tick(7250);
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("いま！"));
    tick(1000);
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("通過"));
    QTest::mouseClick(form->StopButton, Qt::LeftButton);
    EXPECT_FALSE(cellHasColour(0, 1, RUNNING_ROW_COLOUR));
    // Stopped, a target behind the second on view still shows as passed; one ahead waits.
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("通過"));
    form->SecEdit->setText(QStringLiteral("15"));
    EXPECT_EQ(form->TimerPanel->ReadoutCountdown->text(), QStringLiteral("（停止中）"));
}

TEST_F(PelmoraPanelTest, CuesFlashTheReadoutAndSoundTheirTones)
{
    form->SecEdit->setText(QStringLiteral("10"));
    form->setTarget(CountdownTarget { 7, 20, 1 });
    QTest::mouseClick(form->StartButton, Qt::LeftButton);
    tick(6996); // 3 s before the target, within the early margin
    EXPECT_TRUE(form->readoutFlashing());
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_EQ(cues.back().first, CueKind::Short);
    tick(160);
    EXPECT_FALSE(form->readoutFlashing());
    tick(850);
    tick(1000);
    tick(1000);
    ASSERT_EQ(cues.size(), 4u);
    EXPECT_EQ(cues.back().first, CueKind::Long);
    EXPECT_TRUE(form->readoutFlashing());
    tick(2000);
    EXPECT_FALSE(form->readoutFlashing());
    EXPECT_EQ(cues.size(), 4u);

    // Cues off: nothing sounds or flashes.
    form->TimerPanel->CueCheck->setChecked(false);
    form->setTarget(CountdownTarget { 7, 30, 1 });
    for (int i = 0; i < 10; ++i)
        tick(1000);
    EXPECT_EQ(cues.size(), 4u);
    EXPECT_FALSE(form->readoutFlashing());
    QTest::mouseClick(form->StopButton, Qt::LeftButton);
}

// The panel offers the core's ranges; the player's shift moves every cue by its milliseconds.
TEST_F(PelmoraPanelTest, CueShiftMovesTheCuesByMilliseconds)
{
    QSpinBox* shift = form->TimerPanel->CueOffsetSpin;
    EXPECT_EQ(shift->minimum(), -500);
    EXPECT_EQ(shift->maximum(), 500);
    EXPECT_EQ(shift->value(), 0);
    // The same ranges and defaults as the web app's cue settings.
    const CountdownPanel& panel = *form->TimerPanel;
    const std::tuple<QSpinBox*, int, int, int, int> boxes[] = {
        { panel.CueCountSpin, 0, 10, 1, 3 },
        { panel.CueSpacingSpin, 100, 5000, 100, 1000 },
        { panel.CueOffsetSpin, -500, 500, 10, 0 },
    };
    for (const auto& [box, low, high, step, value] : boxes) {
        EXPECT_EQ(box->minimum(), low);
        EXPECT_EQ(box->maximum(), high);
        EXPECT_EQ(box->singleStep(), step);
        EXPECT_EQ(box->value(), value);
    }
    EXPECT_EQ(panel.CueVolumeSlider->minimum(), 0);
    EXPECT_EQ(panel.CueVolumeSlider->maximum(), 100);
    EXPECT_EQ(panel.CueVolumeSlider->value(), 60);
    shift->setValue(-200);
    form->SecEdit->setText(QStringLiteral("10"));
    form->setTarget(CountdownTarget { 7, 20, 1 });
    QTest::mouseClick(form->StartButton, Qt::LeftButton);
    tick(6780); // 3.22 s before the target: the first short cue is 200 ms early, not yet due
    EXPECT_TRUE(cues.empty());
    tick(20); // 3.2 s before
    ASSERT_EQ(cues.size(), 1u);
    tick(1000);
    tick(1000);
    tick(990); // 210 ms before the target
    ASSERT_EQ(cues.size(), 3u);
    tick(10); // 200 ms before: the long cue
    ASSERT_EQ(cues.size(), 4u);
    EXPECT_EQ(cues.back().first, CueKind::Long);
    QTest::mouseClick(form->StopButton, Qt::LeftButton);
}

// The real tone player in a test run, which has no audio output: the cue flashes and nothing
// fails or asks for attention.
TEST_F(PelmoraFormTest, CueWithoutAnAudioDeviceOnlyFlashes)
{
    loadMap("B7", "3CA2");
    form->DepthEdit->setText(QStringLiteral("8"));
    form->SecEdit->setText(QStringLiteral("10"));
    form->setTarget(CountdownTarget { 7, 11, 1 });
    QTest::mouseClick(form->StartButton, Qt::LeftButton);
    ms += 1000;
    form->Timer1Timer();
    EXPECT_TRUE(form->readoutFlashing());
    EXPECT_TRUE(messages.isEmpty());
    QTest::mouseClick(form->StopButton, Qt::LeftButton);
}

TEST_F(PelmoraPanelTest, NudgesAndKeys)
{
    showAndActivate();
    form->SecEdit->setText(QStringLiteral("100"));
    form->NextButton->setFocus();
    keyPress(Qt::Key_F5);
    EXPECT_TRUE(form->StartButton->isChecked());
    tick(2500);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("102"));
    keyPress(Qt::Key_F7);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("103"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("103"));
    QTest::mouseClick(form->TimerPanel->NudgeBackButton, Qt::LeftButton);
    QTest::mouseClick(form->TimerPanel->NudgeBackButton, Qt::LeftButton);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("101"));
    EXPECT_EQ(form->calibration(), -1);
    EXPECT_EQ(form->TimerPanel->ShiftLabel->text(), QStringLiteral("補正 -1 秒"));
    tick(1000);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("102"));

    // The keys type nothing into an edit and leave the floor keys alone.
    form->SeedEdit->setFocus();
    keyPress(Qt::Key_F7);
    EXPECT_EQ(form->SeedEdit->text(), QStringLiteral("3CA2"));
    EXPECT_EQ(form->calibration(), 0);
    EXPECT_EQ(floorShown(), 8);
    form->NextButton->setFocus();
    keyPress(Qt::Key_F5);
    EXPECT_TRUE(form->StopButton->isChecked());
    EXPECT_FALSE(form->Timer1->isActive());

    // The shift stays in effect for the next start.
    form->NextButton->setFocus();
    keyPress(Qt::Key_F6);
    EXPECT_EQ(form->calibration(), -1);
    form->SecEdit->setText(QStringLiteral("50"));
    keyPress(Qt::Key_F5);
    EXPECT_EQ(form->SecEdit->text(), QStringLiteral("49"));
    form->setTarget(CountdownTarget { 7, 60, 1 });
    keyPress(Qt::Key_F8);
    EXPECT_FALSE(form->target().has_value());
    keyPress(Qt::Key_F5);
}

TEST_F(PelmoraPanelTest, FinderListsTheGridsSecondsAndSetsTheTarget)
{
    ASSERT_GT(form->TimerPanel->FinderItemCombo->count(), 0);
    const std::vector<std::string_view> items = floorItems(form->parsedMap(), 7);
    ASSERT_EQ(form->TimerPanel->FinderItemCombo->count(), static_cast<int>(items.size()));
    form->SecEdit->setText(QStringLiteral("6"));
    // Pick the item of the first filled cell: the list then begins at second 7 with it.
    const QString wanted = cell(1, 2);
    form->TimerPanel->FinderItemCombo->setCurrentText(wanted);
    ASSERT_EQ(form->TimerPanel->FinderItemCombo->currentText(), wanted);
    GameRng rng;
    const std::vector<FinderHit> hits = findItem(rng, form->parsedMap(), 0x3CA2, 7, codec::toCp932(wanted), 6);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front().seconds, 7);
    ASSERT_EQ(form->TimerPanel->FinderList->count(), std::min(static_cast<int>(hits.size()), 200));
    EXPECT_TRUE(form->TimerPanel->FinderList->item(0)->text().contains(QStringLiteral("7秒")));
    EXPECT_TRUE(form->TimerPanel->FinderList->item(0)->text().contains(wanted));
    form->TimerPanel->FinderList->setCurrentRow(1);
    ASSERT_TRUE(form->target().has_value());
    EXPECT_EQ(*form->target(), (CountdownTarget { 7, hits[1].seconds, hits[1].column }));
    // A later shown second lists from there on.
    form->SecEdit->setText(QStringLiteral("100"));
    const std::vector<FinderHit> later = findItem(rng, form->parsedMap(), 0x3CA2, 7, codec::toCp932(wanted), 100);
    ASSERT_FALSE(later.empty());
    // The list moved on without a rebuild holds the same lines as a fresh search.
    for (const char* second : { "100", "101", "150", "140", "700" }) {
        form->SecEdit->setText(QString::fromLatin1(second));
        const std::vector<FinderHit> fresh
            = findItem(rng, form->parsedMap(), 0x3CA2, 7, codec::toCp932(wanted), std::atoi(second));
        ASSERT_EQ(form->TimerPanel->FinderList->count(), std::min(static_cast<int>(fresh.size()), 200)) << second;
        for (int i = 0; i < form->TimerPanel->FinderList->count(); ++i) {
            EXPECT_TRUE(form->TimerPanel->FinderList->item(i)->text().startsWith(
                QStringLiteral("%1秒  %2列").arg(fresh[i].seconds, 6).arg(fresh[i].column)))
                << second << " " << i;
        }
    }
}

TEST_F(PelmoraPanelTest, MissOffersTheShiftOfTheNearestSecond)
{
    form->SecEdit->setText(QStringLiteral("20"));
    form->setTarget(CountdownTarget { 7, 25, 2 });
    ASSERT_GT(form->TimerPanel->MissItemCombo->count(), 0);
    // The item the chest gives at second 27 (and not at 23..26) explains a miss by +2.
    GameRng rng;
    const auto itemAt = [&](std::int32_t t) {
        return codec::toQString(predictionRow(rng, form->parsedMap(), 0x3CA2, 7, t).cells[1]);
    };
    std::optional<std::int32_t> expected;
    QString actual;
    for (int i = 0; i < form->TimerPanel->MissItemCombo->count() && !expected; ++i) {
        const QString item = form->TimerPanel->MissItemCombo->itemText(i);
        expected = calibrationShift(rng, form->parsedMap(), 0x3CA2, 7, 2, 25, codec::toCp932(item));
        if (expected && *expected == 0)
            expected.reset();
        actual = item;
    }
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(itemAt(25 + *expected), actual);
    form->TimerPanel->MissItemCombo->setCurrentText(actual);
    QTest::mouseClick(form->TimerPanel->MissButton, Qt::LeftButton);
    ASSERT_TRUE(form->TimerPanel->ApplyShiftButton->isEnabled());
    QTest::mouseClick(form->TimerPanel->ApplyShiftButton, Qt::LeftButton);
    EXPECT_EQ(form->calibration(), *expected);
    EXPECT_FALSE(form->TimerPanel->ApplyShiftButton->isEnabled());

    // The predicted item itself: no shift to offer.
    form->TimerPanel->MissItemCombo->setCurrentText(itemAt(25));
    QTest::mouseClick(form->TimerPanel->MissButton, Qt::LeftButton);
    EXPECT_FALSE(form->TimerPanel->ApplyShiftButton->isEnabled());
    EXPECT_EQ(form->TimerPanel->OfferLabel->text(), QStringLiteral("ずれはありません"));
}

TEST_F(PelmoraPanelTest, HeadingShowsWhereItsChestIsOnTheFloorDrawing)
{
    showAndActivate();
    // Floor 8: Ａ(1,5), Ｂ(7,2), Ｂ(11,11).
    emit form->StringGrid1->cellEntered(0, 2);
    EXPECT_EQ(form->markedChest(), 2);
    EXPECT_TRUE(form->TimerPanel->ChestInfoLabel->text().contains(QStringLiteral("(7, 2)")));
    const QList<QTextEdit::ExtraSelection> marks = form->MapMemo->extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.front().cursor.selectedText(), QStringLiteral("Ｂ"));
    EXPECT_EQ(marks.front().cursor.block().blockNumber(), 2);
    EXPECT_TRUE(form->StringGrid1->item(0, 3)->toolTip().contains(QStringLiteral("(11, 11)")));
    // Selecting a cell of column 1 shows the first chest.
    clickCell(1, 3);
    EXPECT_EQ(form->markedChest(), 1);
    EXPECT_TRUE(form->TimerPanel->ChestInfoLabel->text().contains(QStringLiteral("(1, 5)")));
    // Another floor drops the mark.
    form->DepthEdit->setText(QStringLiteral("3"));
    EXPECT_EQ(form->markedChest(), 0);
    EXPECT_TRUE(form->MapMemo->extraSelections().isEmpty());
}

// The synthesised tones: the requested length in the device's format, silent at both ends
// (no click) and loud in the middle.
TEST(CueSoundTone, SamplesOfTheRequestedLengthWithSoftEdges)
{
    for (const QAudioFormat::SampleFormat sampleFormat : { QAudioFormat::Int16, QAudioFormat::Float }) {
        QAudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(sampleFormat);
        const QByteArray data = CueSound::tone(format, 880.0, 100);
        ASSERT_EQ(data.size(), 4800 * 2 * format.bytesPerSample());
        const auto sampleAt = [&](int frame) {
            const char* p = data.constData() + static_cast<qsizetype>(frame) * 2 * format.bytesPerSample();
            if (sampleFormat == QAudioFormat::Float) {
                float f = 0;
                std::memcpy(&f, p, sizeof f);
                return static_cast<double>(f);
            }
            qint16 i = 0;
            std::memcpy(&i, p, sizeof i);
            return i / 32767.0;
        };
        EXPECT_EQ(sampleAt(0), 0.0);
        EXPECT_LT(std::abs(sampleAt(4799)), 0.01);
        double peak = 0;
        for (int frame = 2000; frame < 2200; ++frame)
            peak = std::max(peak, std::abs(sampleAt(frame)));
        EXPECT_GT(peak, 0.7);
    }
}

// The chest to walk to is the target's: after a second is chosen in the finder, the floor
// drawing and the chest line show the finder's chest, not the one clicked before.
TEST_F(PelmoraPanelTest, FinderChoiceMarksItsChestOnTheFloorDrawing)
{
    showAndActivate();
    form->SecEdit->setText(QStringLiteral("6"));
    clickCell(1, 2); // column 1, Ａ at (1, 5)
    ASSERT_EQ(form->markedChest(), 1);
    CountdownPanel* panel = form->TimerPanel;
    for (int i = 0; i < panel->FinderItemCombo->count(); ++i) {
        panel->FinderItemCombo->setCurrentIndex(i);
        const std::vector<FinderLine>& lines = form->session().finderLines();
        const auto other
            = std::find_if(lines.begin(), lines.end(), [](const FinderLine& line) { return line.column != 1; });
        if (other == lines.end())
            continue;
        // A copy: choosing a line may rebuild the finder's list.
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const FinderLine chosen = *other;
        panel->FinderList->setCurrentRow(static_cast<int>(other - lines.begin()));
        ASSERT_TRUE(form->target().has_value());
        EXPECT_EQ(*form->target(), (CountdownTarget { 7, chosen.seconds, chosen.column }));
        EXPECT_EQ(form->markedChest(), chosen.column);
        // Columns 2 and 3 hold Ｂ(7,2) and Ｂ(11,11).
        const int x = chosen.column == 2 ? 7 : 11;
        const int y = chosen.column == 2 ? 2 : 11;
        EXPECT_EQ(panel->ChestInfoLabel->text(),
            QStringLiteral("%1列の宝箱 Ｂ: 位置 (%2, %3)").arg(chosen.column).arg(x).arg(y));
        const QList<QTextEdit::ExtraSelection> marks = form->MapMemo->extraSelections();
        ASSERT_EQ(marks.size(), 1);
        EXPECT_EQ(marks.front().cursor.block().blockNumber(), y);
        EXPECT_EQ(marks.front().cursor.selectionStart() - marks.front().cursor.block().position(), x);
        EXPECT_EQ(marks.front().cursor.selectedText(), QStringLiteral("Ｂ"));
        return;
    }
    FAIL() << "no item of floor 8 is found in columns 2 or 3";
}

// pelmora's own message box: it opens without waiting, the clock goes on behind it, and a
// message already on view is not opened a second time.
TEST(PelmoraFormMessages, BoxOpensWithoutStoppingTheClock)
{
    std::uint32_t ms = 1000;
    PelmoraForm form(std::make_unique<GeneratorMapWindow>(), "no-such-settings.ini", [&ms] { return ms; });
    form.show();
    const auto openBoxes = [&form] {
        int open = 0;
        for (const QMessageBox* box : form.findChildren<QMessageBox*>())
            open += box->isVisible() ? 1 : 0;
        return open;
    };
    form.SecEdit->setText(QStringLiteral("10"));
    form.DepthEdit->setText(QStringLiteral("x"));
    ASSERT_EQ(openBoxes(), 1);
    const QMessageBox* box = form.findChildren<QMessageBox*>().front();
    EXPECT_EQ(box->text(), QStringLiteral("'x' は有効な整数値ではありません。"));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);

    // The clock runs on with the box up; each second's refill meets the same text and the
    // one box says it.
    QTest::mouseClick(form.StartButton, Qt::LeftButton);
    for (int second = 11; second <= 13; ++second) {
        ms += 1000;
        form.Timer1Timer();
        EXPECT_EQ(form.SecEdit->text(), QString::number(second));
        EXPECT_EQ(form.TimerPanel->ReadoutSecond->text(), QString::number(second));
    }
    EXPECT_EQ(openBoxes(), 1);
    QTest::mouseClick(form.StopButton, Qt::LeftButton);
}
