#include "GeneratorMapWindow.h"
#include "ReportFixture.h"

#include "chesttimer/gui/PelmoraForm.h"
#include "chesttimer/gui/StringGrid.h"
#include "platform/gui/UpDownControl.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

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
            file.write(codec::toCp932(settings).c_str());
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
        QTest::mouseClick(form->Button1, Qt::LeftButton);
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
    EXPECT_EQ(form->size(), QSize(897, 515));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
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

TEST_F(PelmoraFormTest, TextThatIsNoNumberKeepsTheGrid)
{
    loadMap("B7", "3CA2");
    form->DepthEdit->setText(QStringLiteral("3"));
    const QString before = cell(1, 21);
    form->SecEdit->setText(QStringLiteral("abc"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("abc")));
    EXPECT_EQ(cell(1, 21), before);
    EXPECT_EQ(cell(0, 1), QStringLiteral("-5"));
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

TEST_F(PelmoraFormTest, PasteTakesAKeyFromTheClipboard)
{
    struct Case
    {
        const char* text;
        bool exchanged;
    };
    const Case cases[] = {
        { "B7,3CA2", true },
        { "B7 3CA2", true },
        { "B7\t3CA2\tメタスラ", true },
        { "00 1234", false },
        { "B7 12345", false },
        { "B7", false },
    };
    for (const Case& c : cases) {
        form->RankEdit->clear();
        form->SeedEdit->clear();
        const int before = window->exchanges;
        QGuiApplication::clipboard()->setText(q(c.text));
        QTest::mouseClick(form->Button4, Qt::LeftButton);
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
    emit form->ComboBox1->activated(1);
    EXPECT_EQ(window->rankBox, "B7");
    EXPECT_EQ(window->seedBox, "3CA2");
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("14階層"));
    EXPECT_EQ(QApplication::focusWidget(), form->NextButton);
    const int before = window->exchanges;
    emit form->ComboBox1->activated(0);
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
