#include "shopplanner/gui/VantrelForm.h"

#include "HttpTestServer.h"
#include "TlsTestServer.h"
#include "platform/TextCodec.h"
#include "platform/gui/UpDownControl.h"
#include "shopplanner/MapList.h"
#include "shopplanner/PlannerCaptions.h"
#include "shopsearch/ShopSearch.h"
#include "tests/shopplanner/ShopTestClock.h"
#include "tests/support/Cp932.h"
#include "tests/support/OpenDialogs.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextFragment>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

using testtext::sj;

using shoptest::NOW;

// Twenty products "P00".."P19": with them the map seed 0032 and no action offers the products
// 15, 3, 17, 12, 10 and 5, in that order.
std::string twentyProductsIni(std::initializer_list<int> wanted)
{
    std::string ini = "[list]\r\n";
    auto name = [](int i) { return std::string("P") + (i < 10 ? "0" : "") + std::to_string(i); };
    for (int i = 0; i < 20; ++i)
        ini += "ITEM=" + name(i) + "\r\n";
    ini += "[target]\r\n";
    for (const int i : wanted)
        ini += "ITEM=" + name(i) + "\r\n";
    return ini;
}

class VantrelFormTest : public testing::Test
{
protected:
    VantrelFormTest()
        : m_dir("vantrel-form")
    {
    }

    std::filesystem::path iniPath() const { return m_dir / "vantrel.ini"; }
    std::filesystem::path mapDataPath() const { return m_dir / "mapdata.bin"; }

    std::unique_ptr<TForm1> makeForm(const QString& shopUrl = QStringLiteral("http://127.0.0.1:9"),
        std::optional<shopplanner::FetchLimits> limits = std::nullopt)
    {
        TForm1::Options options;
        options.mapDataPath = mapDataPath();
        options.iniPath = iniPath();
        options.shopBaseUrl = QUrl(shopUrl);
        options.fetchLimits.connectTimeout = std::chrono::seconds(20);
        options.fetchLimits.stallTimeout = std::chrono::seconds(20);
        if (limits)
            options.fetchLimits = *limits;
        options.clock = [] { return NOW; };
        options.monotonicClock = [this] { return monotonicNow; };
        options.showMessage = [this](const QString& text, const QString&) { messages << text; };
        options.confirm
            = [this](const QString& text, const QString& caption, const std::function<void(bool)>& answered) {
                  questions << caption + QLatin1Char('|') + text;
                  answered(answer);
              };
        return std::make_unique<TForm1>(std::move(options));
    }

    // Runs a command that starts a job (a search or a fetch) and waits for its result.
    static void runJob(TForm1& form, void (TForm1::*command)())
    {
        QSignalSpy finished(&form, &TForm1::jobFinished);
        (form.*command)();
        ASSERT_TRUE(form.isBusy());
        ASSERT_TRUE(finished.wait(120000));
        ASSERT_FALSE(form.isBusy());
    }
    static void search(TForm1& form) { runJob(form, &TForm1::Button6Click); }
    // Reads a page file as ページを開く does and waits for the result.
    static void openPage(TForm1& form, const std::filesystem::path& file)
    {
        QSignalSpy finished(&form, &TForm1::jobFinished);
        ASSERT_TRUE(form.openPageFile(QString::fromStdString(file.string())));
        ASSERT_TRUE(form.isBusy());
        ASSERT_TRUE(finished.wait(120000));
        ASSERT_FALSE(form.isBusy());
    }
    static void fetch(TForm1& form) { runJob(form, &TForm1::GetButtonClick); }

    // The list of the INI file "[list]" TITLE=冬, EXPIRE=1600000000, ITEM=old ticked, as it was.
    static void expectWinterListKept(TForm1& form)
    {
        const shopplanner::ProductList& list = form.productList();
        EXPECT_EQ(list.ProductNames, (std::vector<std::string> { "old" }));
        EXPECT_EQ(list.checked, (std::vector<bool> { true }));
        EXPECT_EQ(list.ListTitle, sj("冬"));
        EXPECT_EQ(list.ListExpire, 1600000000);
        EXPECT_EQ(form.Label5->text(), QStringLiteral("商品リスト（期限切れ）"));
    }

    static bool closeForm(TForm1& form)
    {
        QCloseEvent event;
        QApplication::sendEvent(&form, &event);
        return event.isAccepted();
    }

    testsupport::TempDir m_dir;
    std::chrono::steady_clock::time_point monotonicNow {};
    QStringList messages;
    QStringList questions;
    bool answer = true;
};

TEST_F(VantrelFormTest, StartsWithTheDefaults)
{
    auto form = makeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vantrel"));
    EXPECT_EQ(form->size(), QSize(TForm1::FORM_WIDTH, TForm1::FORM_HEIGHT));
    // No map database next to the program: one message, names are the seeds.
    ASSERT_EQ(messages.size(), 1);
    // The specified text first, then the full path of the file looked for.
    EXPECT_EQ(messages[0],
        QStringLiteral("mapdata.bin が開けません。地図名補完は行いません。\n")
            + QString::fromStdString(mapDataPath().string()));
    EXPECT_FALSE(form->mapData().isLoaded());

    struct EditCase
    {
        UpDownEdit* edit;
        const char* text;
        int minimum, maximum, step;
    };
    for (const EditCase& c : { EditCase { form->NEdit, "4", 0, 20, 1 }, EditCase { form->MEdit, "4", 1, 4, 1 },
             EditCase { form->CEdit, "1", 1, 3, 1 }, EditCase { form->ZEdit, "30", 1, 100, 1 },
             EditCase { form->KSEdit, "3", 3, 6, 1 }, EditCase { form->KEEdit, "6", 3, 6, 1 },
             EditCase { form->OSEdit, "30", 1, 9999, 100 }, EditCase { form->OEEdit, "63", 1, 9999, 100 } }) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(c.edit->minimum(), c.minimum);
        EXPECT_EQ(c.edit->maximum(), c.maximum);
        EXPECT_EQ(c.edit->step(), c.step);
    }
    EXPECT_TRUE(form->IOCheck->isChecked());
    for (QCheckBox* box : { form->RCheck, form->orderCheck, form->SameCheck, form->OffCheck })
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(form->IOCheck->text(), QStringLiteral("宿の出入りを含める"));
    EXPECT_EQ(form->OffCheck->text(), QStringLiteral("検索対象オフセットの表示"));
    EXPECT_TRUE(form->GroupBox1->isHidden());
    EXPECT_TRUE(form->OffsetGroup->isHidden());
    EXPECT_FALSE(form->CIButton->isEnabled());
    EXPECT_EQ(form->Memo2->toPlainText(),
        QStringLiteral("; rank,seed, ... ,通称\n; 途中に項目があっても無視。最後の項目（通称）は省略可。\n"
                       "02,0032,見本\nBB,0E5C,予備\nB7,3CA2,ロッカー"));
    EXPECT_FALSE(form->mapListChanged());
    EXPECT_EQ(form->Label5->text(), QStringLiteral("商品リスト"));
    EXPECT_EQ(form->CheckListBox1->count(), 0);
    EXPECT_EQ(form->statusText(), QString());
    EXPECT_TRUE(form->RichEdit1->isReadOnly());
    ASSERT_EQ(form->PopupMenu1->actions().size(), 1);
    EXPECT_EQ(form->N1->text(), QStringLiteral("コピー(&C)"));
    EXPECT_EQ(form->N1->shortcut(), QKeySequence(QKeySequence::Copy));

    const shop::SearchInput input = form->searchInput();
    EXPECT_EQ(input.settings.maxActions, 4);
    EXPECT_EQ(input.settings.cutOff, 30);
    EXPECT_FALSE(input.settings.offsetSearch);
    EXPECT_EQ(input.mapSeeds, (std::vector<std::uint32_t> { 0x0032, 0x0E5C, 0x3CA2 }));
    EXPECT_EQ(input.mapLabels, (std::vector<std::string> { sj("0032/見本"), sj("0E5C/予備"), sj("3CA2/ロッカー") }));

    // Closing at once asks nothing and writes the two section lines.
    EXPECT_TRUE(closeForm(*form));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(testsupport::readFile(iniPath()), "[list]\r\n[target]\r\n");
}

// What the web shop is given through its binding is what this form shows: each button and label
// is the shared constant, and reads as the form has always read.
TEST_F(VantrelFormTest, TheShopsBoundCaptionsAreWhatTheFormShows)
{
    auto form = makeForm();
    const std::tuple<QString, std::string_view, const char*> shown[] = {
        { form->Button1->text(), shopplanner::LOAD_MAP_FILE_CAPTION, "読み込み" },
        { form->Button4->text(), shopplanner::SAVE_MAP_FILE_CAPTION, "保存" },
        { form->COButton->text(), shopplanner::DISABLE_ALL_LINES_CAPTION, "全行無効化" },
        { form->CIButton->text(), shopplanner::ENABLE_LINES_CAPTION, "無効化解除" },
        { form->Button3->text(), shopplanner::UNCHECK_ALL_CAPTION, "選択解除" },
        { form->DeleteButton->text(), shopplanner::DELETE_PRODUCT_CAPTION, "削除" },
        { form->AddButton->text(), shopplanner::ADD_PRODUCT_CAPTION, "追加" },
        { form->RenameButton->text(), shopplanner::RENAME_PRODUCT_CAPTION, "名前変更" },
        { form->OpenPageButton->text(), shopplanner::OPEN_PAGE_CAPTION, "ページを開く" },
        { form->Button2->text(), shopplanner::SEARCH_CAPTION, "検索" },
        { form->StopButton->text(), shopplanner::STOP_CAPTION, "中止" },
    };
    for (const auto& [text, constant, expected] : shown) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(text.toStdString(), constant);
        EXPECT_EQ(text, QString::fromUtf8(expected));
    }
    // The labels of the map list, the product name and the report.
    QStringList labels;
    for (const QLabel* label : form->findChildren<QLabel*>())
        labels << label->text();
    const std::pair<std::string_view, const char*> labelled[] = {
        { shopplanner::MAP_GROUP_CAPTION, "地図" },
        { shopplanner::PRODUCT_NAME_CAPTION, "商品名" },
        { shopplanner::RESULT_CAPTION, "結果" },
    };
    for (const auto& [constant, expected] : labelled) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(constant.data(), static_cast<qsizetype>(constant.size()))))
            << expected;
        EXPECT_TRUE(labels.contains(QString::fromUtf8(expected))) << expected;
    }
}

TEST_F(VantrelFormTest, MapDatabaseReadOnceAtStart)
{
    std::string image(shopplanner::MapData::FILE_SIZE, '\0');
    const std::size_t record = (9 * 65536 + 0x3CA2) * 17; // rank B7 is in class 9
    image[record + 5] = 1;
    image[record + 6] = 13;
    image[record + 8] = 42;
    testsupport::writeFile(mapDataPath(), image.substr(0, image.size() - 17));
    {
        auto shortFile = makeForm();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.takeFirst(),
            QStringLiteral("mapdata.bin が読めません。地図名補完は行いません。\n")
                + QString::fromStdString(mapDataPath().string()));
        EXPECT_FALSE(shortFile->searchInput().mapDataLoaded);
    }
    testsupport::writeFile(mapDataPath(), image);
    auto form = makeForm();
    EXPECT_TRUE(messages.isEmpty());
    const shop::SearchInput input = form->searchInput();
    EXPECT_TRUE(input.mapDataLoaded);
    ASSERT_EQ(input.mapLabels.size(), 3u);
    EXPECT_EQ(input.mapLabels[2], sj("はかなき魔神の地図Lv42/ロッカー"));
    // Read once: a later change of the file does not reach the running window.
    std::filesystem::remove(mapDataPath());
    EXPECT_EQ(form->searchInput().mapLabels[2], sj("はかなき魔神の地図Lv42/ロッカー"));
}

// 保存 opens its save dialog window-modal and returns at once; the map list is written when
// the dialog hands back the chosen name.
TEST_F(VantrelFormTest, SaveButtonWritesTheMapListWhenTheDialogAnswers)
{
    auto form = makeForm();
    form->show();
    form->Memo2->setPlainText(QStringLiteral("B7,3CA2,ロッカー"));
    form->Button4->click();
    auto* dialog = testsupport::activeDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "saved.txt"));
    testsupport::chooseFile(*dialog, m_dir / "saved.txt");
    EXPECT_EQ(testsupport::readFile(m_dir / "saved.txt"), sj("B7,3CA2,ロッカー"));
    EXPECT_FALSE(form->mapListChanged());
}

// Closing with a changed map list asks without waiting: the close waits for the answer, Cancel
// keeps the window, OK closes it.
TEST_F(VantrelFormTest, TheCloseQuestionIsAnsweredFromItsBoxOnScreen)
{
    TForm1::Options options;
    options.mapDataPath = mapDataPath();
    options.iniPath = iniPath();
    options.showMessage = [this](const QString& text, const QString&) { messages << text; };
    TForm1 form(std::move(options)); // the window's own question box
    form.show();
    form.Memo2->setPlainText(QStringLiteral("B7,3CA2"));
    ASSERT_TRUE(form.mapListChanged());
    const auto answer = [](QMessageBox::StandardButton button) {
        auto* box = testsupport::activeDialog<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), QStringLiteral("地図情報が変更されています。保存せずに終了しますか？"));
        box->button(button)->click();
    };
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    answer(QMessageBox::Cancel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(std::filesystem::exists(iniPath()));
    EXPECT_FALSE(form.close());
    answer(QMessageBox::Ok);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(std::filesystem::exists(iniPath()));
}

// The window's own message boxes open without waiting. One shown before the window and one
// shown while it closes stand on their own, so that the player still sees them: the INI file
// that could not be written is named after the window has gone.
TEST_F(VantrelFormTest, AMessageShownWhileTheWindowClosesOutlivesIt)
{
    const auto openBoxes = [] {
        std::vector<QMessageBox*> boxes;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes.push_back(box);
        }
        return boxes;
    };
    const std::filesystem::path ini = m_dir / "no-such-folder" / "vantrel.ini";
    TForm1::Options options;
    options.mapDataPath = mapDataPath();
    options.iniPath = ini;
    TForm1 form(std::move(options)); // the window's own message boxes
    auto boxes = openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0]->text().startsWith(QStringLiteral("mapdata.bin が開けません。")))
        << boxes[0]->text().toStdString();
    EXPECT_EQ(boxes[0]->parentWidget(), nullptr);
    boxes[0]->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openBoxes().empty());

    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    boxes = openBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->parentWidget(), nullptr);
    EXPECT_TRUE(boxes[0]->text().startsWith(
        QStringLiteral("ファイル %1 に書き込めません。").arg(QString::fromStdString(ini.string()))))
        << boxes[0]->text().toStdString();
    boxes[0]->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(VantrelFormTest, NEditSwitchesTheOffsetSearch)
{
    auto form = makeForm();
    form->show();
    form->RCheck->setChecked(true);
    EXPECT_FALSE(form->GroupBox1->isHidden());
    form->NEdit->setText(QStringLiteral("0"));
    EXPECT_FALSE(form->OffsetGroup->isHidden());
    EXPECT_FALSE(form->MEdit->isEnabled());
    EXPECT_FALSE(form->IOCheck->isEnabled());
    EXPECT_FALSE(form->RCheck->isEnabled());
    // Disabling keeps the guest group; both share a place and the offset group is the one seen.
    EXPECT_TRUE(form->RCheck->isChecked());
    EXPECT_FALSE(form->GroupBox1->isHidden());
    EXPECT_EQ(form->GroupBox1->geometry(), form->OffsetGroup->geometry());
    QWidget* seen = form->OffsetGroup->parentWidget()->childAt(form->OffsetGroup->geometry().center());
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen == form->OffsetGroup || form->OffsetGroup->isAncestorOf(seen));
    EXPECT_TRUE(form->searchInput().settings.offsetSearch);

    // Which texts mean the offset search, and how each edit reads, are the session's cases; the
    // window shows the answer for any text, and hands its texts to the search as they stand.
    form->NEdit->setText(QStringLiteral("abc"));
    EXPECT_TRUE(form->OffsetGroup->isHidden());
    EXPECT_TRUE(form->MEdit->isEnabled());
    EXPECT_TRUE(form->RCheck->isEnabled());
    form->NEdit->setText(QStringLiteral("25")); // outside the arrows: passed as typed
    EXPECT_EQ(form->searchInput().settings.maxActions, 25);

    // The arrows step by the setting's step, starting from what the edit holds.
    form->OSEdit->stepBy(1);
    EXPECT_EQ(form->OSEdit->text(), QStringLiteral("130"));
    form->NEdit->setText(QStringLiteral("1"));
    form->NEdit->stepBy(-1);
    EXPECT_EQ(form->NEdit->text(), QStringLiteral("0"));
    EXPECT_FALSE(form->OffsetGroup->isHidden());
    form->NEdit->stepBy(-1);
    EXPECT_EQ(form->NEdit->text(), QStringLiteral("0"));

    form->RCheck->setChecked(false);
    EXPECT_TRUE(form->GroupBox1->isHidden());
}

TEST_F(VantrelFormTest, MapListCommandsAndConfirmations)
{
    auto form = makeForm();
    form->COButtonClick();
    EXPECT_TRUE(form->CIButton->isEnabled());
    EXPECT_TRUE(form->mapListChanged());
    EXPECT_TRUE(form->Memo2->toPlainText().startsWith(QStringLiteral("$; rank")));
    EXPECT_TRUE(form->searchInput().mapSeeds.empty());
    form->CIButtonClick();
    EXPECT_TRUE(form->CIButton->isEnabled());
    EXPECT_EQ(form->searchInput().mapSeeds.size(), 3u);

    // Save, then load the file back: byte for byte, and the changed flag is cleared.
    const QString file = QString::fromStdString((m_dir / "maps.txt").string());
    ASSERT_TRUE(form->saveMapListTo(file));
    EXPECT_FALSE(form->mapListChanged());
    const std::string saved = testsupport::readFile(m_dir / "maps.txt");
    EXPECT_EQ(saved,
        sj("; rank,seed, ... ,通称\r\n; 途中に項目があっても無視。最後の項目（通称）は省略可。\r\n"
           "02,0032,見本\r\nBB,0E5C,予備\r\nB7,3CA2,ロッカー"));
    testsupport::writeFile(m_dir / "lf.txt", "A,1234,x\n02,0032\n");
    ASSERT_TRUE(form->loadMapListFrom(QString::fromStdString((m_dir / "lf.txt").string())));
    EXPECT_FALSE(form->mapListChanged());
    EXPECT_EQ(form->searchInput().mapSeeds, (std::vector<std::uint32_t> { 0x1234, 0x0032 }));
    ASSERT_TRUE(form->saveMapListTo(file));
    EXPECT_EQ(testsupport::readFile(m_dir / "maps.txt"), "A,1234,x\r\n02,0032\r\n");

    // A file that cannot be read changes nothing.
    form->Memo2->appendPlainText(QStringLiteral("B7,3CA2"));
    EXPECT_TRUE(form->mapListChanged());
    const QString missing = QString::fromStdString((m_dir / "missing.txt").string());
    EXPECT_FALSE(form->loadMapListFrom(missing));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("ファイル %1 を開けません。").arg(missing));
    EXPECT_TRUE(form->mapListChanged());
    EXPECT_EQ(form->searchInput().mapSeeds.size(), 3u);
    // Nor does one over the session's bound, and the message says why.
    const QString large = QString::fromStdString((m_dir / "large.txt").string());
    testsupport::writeFile(m_dir / "large.txt", std::string(4 * 1024 * 1024 + 1, ';'));
    EXPECT_FALSE(form->loadMapListFrom(large));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[2], QStringLiteral("ファイル %1 を開けません。\n4 MiB を超えています").arg(large));
    EXPECT_TRUE(form->mapListChanged());
    EXPECT_EQ(form->searchInput().mapSeeds.size(), 3u);
    // A file that cannot be written keeps the list changed and names the file and the reason.
    const QString folder = QString::fromStdString(m_dir.path().string());
    EXPECT_FALSE(form->saveMapListTo(folder));
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[3].startsWith(QStringLiteral("ファイル %1 に書き込めません。\n").arg(folder)))
        << messages[3].toStdString();
    EXPECT_TRUE(form->mapListChanged());

    // Loading over a changed list asks first; Cancel ends the command before the file dialog.
    answer = false;
    form->Button1Click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.takeFirst(),
        QStringLiteral("消失の確認|地図情報が変更されています。新しい地図ファイルを開いていいですか？"));

    // Closing with a changed list asks first; Cancel keeps the window and writes nothing.
    answer = false;
    EXPECT_FALSE(closeForm(*form));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("終了の確認|地図情報が変更されています。保存せずに終了しますか？"));
    EXPECT_FALSE(std::filesystem::exists(iniPath()));
    answer = true;
    EXPECT_TRUE(closeForm(*form));
    EXPECT_TRUE(std::filesystem::exists(iniPath()));
}

TEST_F(VantrelFormTest, ProductListFromAndToTheIniFile)
{
    testsupport::writeFile(
        iniPath(), sj("[list]\r\nTITLE=冬\r\nITEM=abc\r\nITEM=やくそう\r\nITEM=ABC\r\n[target]\r\nITEM=Abc\r\n"));
    auto form = makeForm();
    EXPECT_EQ(form->Label5->text(), QStringLiteral("商品リスト（冬）"));
    ASSERT_EQ(form->CheckListBox1->count(), 3);
    EXPECT_EQ(form->CheckListBox1->item(1)->text(), QStringLiteral("やくそう"));
    EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->CheckListBox1->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->CheckListBox1->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(form->searchInput().wanted, (std::vector<std::uint32_t> { 0, 2 }));

    form->CheckListBox1->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(closeForm(*form));
    EXPECT_EQ(testsupport::readFile(iniPath()),
        sj("[list]\r\nTITLE=冬\r\nITEM=abc\r\nITEM=やくそう\r\nITEM=ABC\r\n[target]\r\nITEM=abc\r\nITEM="
           "やくそう\r\nITEM=ABC\r\n"));

    auto again = makeForm();
    again->Button3Click();
    EXPECT_TRUE(again->searchInput().wanted.empty());
}

// An INI file beyond the cap is refused in the status bar, not read cut short, and closing
// leaves it as it was.
TEST_F(VantrelFormTest, AnIniFileBeyondTheCapIsSaidAndLeftAsItIs)
{
    const std::string ini = "[list]\r\nITEM=a\r\n;" + std::string(4 * 1024 * 1024, 'x');
    testsupport::writeFile(iniPath(), ini);
    auto form = makeForm();
    EXPECT_EQ(form->statusText(),
        QStringLiteral("vantrel.ini は 4 MiB を超えています。読み込まず、閉じるときにも書き換えません"));
    EXPECT_EQ(form->CheckListBox1->count(), 0);
    EXPECT_TRUE(closeForm(*form));
    EXPECT_TRUE(testsupport::readFile(iniPath()) == ini);
}

TEST_F(VantrelFormTest, AnIniFileThatCannotBeWrittenAtCloseIsNamedWithTheReason)
{
    // A directory in the INI file's place: it reads as no file at start and cannot be replaced.
    std::filesystem::create_directory(iniPath());
    auto form = makeForm();
    messages.clear();
    EXPECT_TRUE(closeForm(*form));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(iniPath().string()))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::fromLocal8Bit(std::strerror(EISDIR)))) << messages[0].toStdString();
}

TEST_F(VantrelFormTest, WebFetchReplacesTheListOrLeavesItOnFailure)
{
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    HttpTestServer server(HttpTestServer::Mode::Respond, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    auto form = makeForm(QString::fromStdString(server.baseUrl()));

    fetch(*form);
    EXPECT_TRUE(form->statusText().startsWith(QStringLiteral("接続に失敗しました（")))
        << form->statusText().toStdString();
    ASSERT_EQ(form->CheckListBox1->count(), 1);
    EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Checked);

    const std::string page = sj("<h3>春のリスト</h3>time = 1800000000 <table><tr><th>a</th></tr>"
                                "<tr><td>1</td><td>やくそう</td></tr><tr><td>2</td><td>せいすい</td></tr></table>");
    server.set(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
    fetch(*form);
    EXPECT_EQ(form->statusText(), QStringLiteral("春のリストを受信しました"));
    EXPECT_EQ(form->Label5->text(), QStringLiteral("商品リスト（春のリスト）"));
    ASSERT_EQ(form->CheckListBox1->count(), 2);
    EXPECT_EQ(form->CheckListBox1->item(1)->text(), QStringLiteral("せいすい"));
    EXPECT_TRUE(form->searchInput().wanted.empty());
    EXPECT_EQ(form->productList().ListExpire, 1800000000);

    EXPECT_TRUE(closeForm(*form));
    EXPECT_EQ(testsupport::readFile(iniPath()),
        sj("[list]\r\nTITLE=春のリスト\r\nEXPIRE=1800000000\r\nITEM=やくそう\r\nITEM=せいすい\r\n[target]\r\n"));
}

// An answer that gives no product list changes nothing (list, ticks, title, expiry), says
// what came, and the old list is what the INI file keeps at close. Which answers give no list,
// and the words for each, are the session's cases; the window shows one of them.
TEST_F(VantrelFormTest, AnAnswerWithoutAProductListLeavesTheList)
{
    const std::string ini = sj("[list]\r\nTITLE=冬\r\nEXPIRE=1600000000\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    const std::string noTable = "<html><h3>T</h3>time = 1800000000 <p>maintenance</p></html>";
    {
        testsupport::writeFile(iniPath(), ini);
        HttpTestServer server(HttpTestServer::Mode::Respond,
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(noTable.size()) + "\r\n\r\n" + noTable);
        auto form = makeForm(QString::fromStdString(server.baseUrl()));
        fetch(*form);
        EXPECT_EQ(form->statusText(),
            QStringLiteral("受信したページ（HTTP 200）に商品リストがありません。商品リストはそのままです"));
        expectWinterListKept(*form);
        ASSERT_TRUE(closeForm(*form));
        EXPECT_EQ(testsupport::readFile(iniPath()), ini);
    }

    // The same for a page file, opened or dropped.
    testsupport::writeFile(iniPath(), ini);
    auto form = makeForm();
    testsupport::writeFile(m_dir / "empty.html", "");
    testsupport::writeFile(m_dir / "plain.html", noTable);
    openPage(*form, m_dir / "empty.html");
    EXPECT_EQ(form->statusText(), QStringLiteral("empty.html は空です。商品リストはそのままです"));
    openPage(*form, m_dir / "plain.html");
    EXPECT_EQ(form->statusText(), QStringLiteral("plain.html に商品リストがありません。商品リストはそのままです"));
    EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { "old" }));
    EXPECT_EQ(form->productList().checked, (std::vector<bool> { true }));
    ASSERT_TRUE(closeForm(*form));
    EXPECT_EQ(testsupport::readFile(iniPath()), ini);
}

// The page address is the player's: typed into 取得先, checked, used by web取得, kept in the
// INI file's own section and read back at the next start. A failed fetch names the address.
TEST_F(VantrelFormTest, ThePageAddressIsASettingOfItsOwn)
{
    const std::string page = "<tr><td>1</td><td>new</td></tr>";
    HttpTestServer server(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    auto form = makeForm(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(form->PageUrlEdit->text(), QString());
    EXPECT_EQ(form->PageUrlEdit->placeholderText(), QStringLiteral("http://127.0.0.1:9/wifilist.cgi"));
    EXPECT_EQ(form->pageUrl(), QStringLiteral("http://127.0.0.1:9/wifilist.cgi"));

    // The built-in address is unreachable: the status names it and says where to change it.
    fetch(*form);
    EXPECT_EQ(form->statusText(),
        QStringLiteral("接続に失敗しました（http://127.0.0.1:9/wifilist.cgi）。取得先は「取得先」欄で変えられます"));

    // A refused address starts no fetch and changes nothing.
    form->PageUrlEdit->setText(QStringLiteral("ftp://127.0.0.1/list.cgi"));
    form->PageUrlEdit->setModified(true);
    form->GetButtonClick();
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(form->statusText().startsWith(QStringLiteral("取得先の URL が正しくありません: ")))
        << form->statusText().toStdString();
    EXPECT_EQ(form->pageUrl(), QStringLiteral("http://127.0.0.1:9/wifilist.cgi"));

    // A typed address is taken when the fetch starts.
    const QString url = QString::fromStdString(server.baseUrl()) + QStringLiteral("/shop/list.cgi");
    form->PageUrlEdit->setText(url);
    form->PageUrlEdit->setModified(true);
    fetch(*form);
    EXPECT_EQ(form->statusText(), QStringLiteral("受信しました"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /shop/list.cgi HTTP/1.1\r\n")) << server.requests()[0];
    EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { "new" }));
    ASSERT_TRUE(closeForm(*form));
    EXPECT_EQ(testsupport::readFile(iniPath()),
        "[list]\r\nITEM=new\r\n[target]\r\n[web]\r\nURL=" + url.toStdString() + "\r\n");

    // The next start fetches from it; emptying the edit goes back to the built-in address.
    auto again = makeForm(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(again->PageUrlEdit->text(), url);
    EXPECT_EQ(again->pageUrl(), url);
    again->PageUrlEdit->setText(QString());
    ASSERT_TRUE(again->applyPageUrl());
    EXPECT_EQ(again->pageUrl(), QStringLiteral("http://127.0.0.1:9/wifilist.cgi"));
    ASSERT_TRUE(closeForm(*again));
    EXPECT_EQ(testsupport::readFile(iniPath()), "[list]\r\nITEM=new\r\n[target]\r\n");

    // Without a built-in address and none set, web取得 says how to set one.
    auto bare = makeForm(QString());
    EXPECT_EQ(bare->pageUrl(), QString());
    bare->GetButtonClick();
    EXPECT_FALSE(bare->isBusy());
    EXPECT_TRUE(bare->statusText().startsWith(QStringLiteral("取得先の URL が設定されていません。「取得先」欄に")))
        << bare->statusText().toStdString();
}

// The address is the player's and only the player's: one in the INI file that is too long or
// malformed is shown, said at start and refused at web取得 (neither it nor the built-in one is
// fetched) and written back as it was; a long pasted address is refused whole, not cut; an
// address typed and never fetched is kept at close.
TEST_F(VantrelFormTest, AnAddressThePlayerGaveIsNeverReplacedNorLost)
{
    const std::string page = "<tr><td>1</td><td>new</td></tr>";
    HttpTestServer server(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
    const std::string tooLong = server.baseUrl() + "/" + std::string(100 - server.baseUrl().size(), 'a'); // 101 bytes
    struct Case
    {
        std::string url;
        const char* status;
    };
    // Which addresses are refused, and the words, are the session's cases; the window shows one.
    const Case cases[] = {
        { tooLong, "vantrel.ini の取得先の URL が正しくありません: 長すぎます（100 バイトまで）" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string ini = "[list]\r\nITEM=old\r\n[target]\r\n[web]\r\nURL=" + c.url + "\r\n";
        testsupport::writeFile(iniPath(), ini);
        auto form = makeForm(QString::fromStdString(server.baseUrl()));
        EXPECT_TRUE(form->statusText().startsWith(QString::fromUtf8(c.status))) << form->statusText().toStdString();
        EXPECT_EQ(form->PageUrlEdit->text().toStdString(), c.url);
        form->GetButtonClick();
        EXPECT_FALSE(form->isBusy());
        EXPECT_TRUE(form->statusText().startsWith(QStringLiteral("取得先の URL が正しくありません: ")))
            << form->statusText().toStdString();
        EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { "old" }));
        ASSERT_TRUE(closeForm(*form));
        EXPECT_EQ(testsupport::readFile(iniPath()), ini);
    }
    EXPECT_TRUE(server.requests().empty());

    // A pasted address of 1,000 characters stays whole in the box and is refused.
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\n");
    auto form = makeForm(QString::fromStdString(server.baseUrl()));
    const QString pasted
        = QString::fromStdString(server.pageUrl()) + QStringLiteral("?") + QString(1000, QLatin1Char('q'));
    form->PageUrlEdit->setFocus();
    form->PageUrlEdit->insert(pasted);
    EXPECT_EQ(form->PageUrlEdit->text(), pasted);
    form->GetButtonClick();
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(form->statusText().startsWith(QStringLiteral("取得先の URL が正しくありません: 長すぎます")))
        << form->statusText().toStdString();
    EXPECT_TRUE(server.requests().empty());

    // An address typed and never fetched is the setting at the next start.
    const QString typed = QString::fromStdString(server.baseUrl()) + QStringLiteral("/shop/list.cgi");
    form->PageUrlEdit->selectAll();
    form->PageUrlEdit->insert(typed);
    ASSERT_TRUE(closeForm(*form));
    EXPECT_EQ(testsupport::readFile(iniPath()),
        "[list]\r\nITEM=old\r\n[target]\r\n[web]\r\nURL=" + typed.toStdString() + "\r\n");
    auto again = makeForm(QString::fromStdString(server.baseUrl()));
    EXPECT_EQ(again->pageUrl(), typed);
    fetch(*again);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /shop/list.cgi HTTP/1.1\r\n")) << server.requests()[0];
}

// An https server whose certificate cannot be verified is said to be so in the window.
TEST_F(VantrelFormTest, AnUnverifiedCertificateIsSaidInTheWindow)
{
    TlsTestServer server;
    if (!server.available())
        GTEST_SKIP() << "openssl cannot be run";
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\n[web]\r\nURL=" + server.url() + "\r\n");
    auto form = makeForm();
    fetch(*form);
    EXPECT_EQ(form->statusText(),
        QStringLiteral("接続に失敗しました（") + QString::fromStdString(server.url())
            + QStringLiteral("）。サーバーの証明書を確認できませんでした（自己署名、期限切れ、別の名前の証明書など）"));
    EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { "old" }));
}

// A page whose byte order mark or Content-Type says UTF-8 over Shift_JIS bytes changes
// nothing, and the status says why (never a bare "を受信しました").
TEST_F(VantrelFormTest, APageWhoseLabelLiesChangesNothing)
{
    const std::string shiftJis = "<h3>" + sj("春") + "</h3><tr><td>1</td><td>" + sj("やくそう") + "</td></tr>";
    const std::string ini = sj("[list]\r\nTITLE=冬\r\nEXPIRE=1600000000\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    const QString notUtf8 = QStringLiteral("UTF-8 とされていますが、中身が UTF-8 ではありません（Shift_JIS "
                                           "で保存されたページか、壊れたページです）。商品リストはそのままです");
    testsupport::writeFile(iniPath(), ini);
    testsupport::writeFile(m_dir / "saved.html", "\xEF\xBB\xBF" + shiftJis);
    auto form = makeForm();
    openPage(*form, m_dir / "saved.html");
    EXPECT_EQ(form->statusText(), QStringLiteral("saved.html はバイト順マーク（BOM）で ") + notUtf8);
    expectWinterListKept(*form);

    HttpTestServer server(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: "
            + std::to_string(shiftJis.size()) + "\r\n\r\n" + shiftJis);
    auto fetching = makeForm(QString::fromStdString(server.baseUrl()));
    fetch(*fetching);
    EXPECT_EQ(
        fetching->statusText(), QStringLiteral("受信したページ（HTTP 200）はサーバーの Content-Type で ") + notUtf8);
    expectWinterListKept(*fetching);
}

// A refused name leaves its reason on the status line until a later edit succeeds.
TEST_F(VantrelFormTest, ALaterEditClearsARefusedName)
{
    auto form = makeForm();
    form->ProductNameEdit->setText(QString(101, QLatin1Char('x')));
    EXPECT_FALSE(form->addProduct());
    EXPECT_EQ(form->statusText(), QStringLiteral("商品名が長すぎます（101 バイト）。100 バイトまでにしてください"));
    form->ProductNameEdit->setText(QStringLiteral("やくそう"));
    EXPECT_TRUE(form->addProduct());
    EXPECT_EQ(form->statusText(), QString());
    form->ProductNameEdit->setText(QString(101, QLatin1Char('x')));
    form->CheckListBox1->setCurrentRow(0);
    EXPECT_FALSE(form->renameProduct());
    form->ProductNameEdit->setText(QStringLiteral("せいすい"));
    EXPECT_TRUE(form->renameProduct());
    EXPECT_EQ(form->statusText(), QString());
    EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { sj("せいすい") }));
}

// A page saved by a browser in UTF-8 is read as UTF-8 when it says so (a page file with a
// meta tag or a byte order mark, a fetch with the Content-Type header's charset); a name
// Shift_JIS cannot hold is named in the status and left out in its place.
TEST_F(VantrelFormTest, AUtf8PageIsReadAsUtf8)
{
    const std::string body = "<h3>春</h3><tr><td>1</td><td>やくそう</td></tr><tr><td>2</td><td>りんご🍎</td></tr>"
                             "<tr><td>3</td><td>せいすい</td></tr>";
    const std::vector<std::string> names { sj("やくそう"), "", sj("せいすい") };
    const QString left = QStringLiteral("。Shift_JIS にない文字を含むため名前を除きました: りんご🍎");
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    for (const std::string& page : { "<meta charset=\"utf-8\">" + body, "\xEF\xBB\xBF" + body }) {
        auto form = makeForm();
        testsupport::writeFile(m_dir / "saved.html", page);
        openPage(*form, m_dir / "saved.html");
        EXPECT_EQ(form->productList().ProductNames, names);
        EXPECT_EQ(form->CheckListBox1->item(2)->text(), QStringLiteral("せいすい"));
        EXPECT_EQ(form->statusText(), QStringLiteral("春を読み込みました") + left);
    }

    HttpTestServer server(HttpTestServer::Mode::Respond,
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n\r\n" + body);
    auto form = makeForm(QString::fromStdString(server.baseUrl()));
    fetch(*form);
    EXPECT_EQ(form->productList().ProductNames, names);
    EXPECT_EQ(form->statusText(), QStringLiteral("春を受信しました") + left);
}

// The band refuses a name longer than vantrel.ini keeps; a page's long names are shortened
// when read, so that the list shown is the list the next start reads back.
TEST_F(VantrelFormTest, LongNamesComeBackAsTheyWereShown)
{
    const std::string leadAt100 = std::string(99, 'm') + sj("あ");
    const std::string page = "<h3>" + std::string(101, 't') + "</h3><tr><td>1</td><td>" + std::string(101, 'n')
        + "</td></tr><tr><td>2</td><td>" + leadAt100 + "</td></tr>";
    testsupport::writeFile(m_dir / "long.html", page);
    auto form = makeForm();
    openPage(*form, m_dir / "long.html");
    EXPECT_EQ(
        form->productList().ProductNames, (std::vector<std::string> { std::string(100, 'n'), std::string(99, 'm') }));
    EXPECT_EQ(form->productList().ListTitle, std::string(100, 't'));

    form->ProductNameEdit->setText(QString(101, QLatin1Char('x')));
    EXPECT_FALSE(form->addProduct());
    EXPECT_EQ(form->statusText(), QStringLiteral("商品名が長すぎます（101 バイト）。100 バイトまでにしてください"));
    form->ProductNameEdit->setText(QString(99, QLatin1Char('x')) + QStringLiteral("あ"));
    form->CheckListBox1->setCurrentRow(0);
    EXPECT_FALSE(form->renameProduct());
    form->ProductNameEdit->setText(QString(98, QLatin1Char('x')) + QStringLiteral("あ"));
    EXPECT_TRUE(form->addProduct());
    const std::vector<std::string> shown = form->productList().ProductNames;
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_TRUE(closeForm(*form));

    auto again = makeForm();
    EXPECT_EQ(again->productList().ProductNames, shown);
    EXPECT_EQ(again->productList().ListTitle, std::string(100, 't'));
}

// Every visible control of the window, with its rectangle in the window's coordinates.
std::vector<std::pair<QWidget*, QRect>> visibleControls(TForm1& form)
{
    std::vector<std::pair<QWidget*, QRect>> controls;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractScrollArea*>(w);
        // Parts of a compound control (an up-down edit's own edit and arrows) go with it.
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != &form; p = p->parentWidget())
            part = part || qobject_cast<UpDownEdit*>(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (!w->isVisibleTo(&form) || part || !(control || qobject_cast<UpDownEdit*>(w)) || w->isWindow())
            continue;
        controls.emplace_back(w, QRect(w->mapTo(&form, QPoint(0, 0)), w->size()));
    }
    return controls;
}

// At its minimum size every control lies inside the window and none covers another (a group
// box holds its own edits); a check box shows its whole caption. Growing the window gives the
// room to the map list, the product list and the report.
TEST_F(VantrelFormTest, AtItsMinimumSizeEveryControlIsVisible)
{
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=a\r\nITEM=b\r\n");
    auto form = makeForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (const bool offsetSearch : { true, false }) {
        SCOPED_TRACE(offsetSearch ? "offset search" : "guest room group");
        form->NEdit->setText(offsetSearch ? QStringLiteral("0") : QStringLiteral("4"));
        form->RCheck->setChecked(!offsetSearch);
        form->resize(form->minimumSizeHint());
        QApplication::processEvents();
        ASSERT_EQ(form->size(), form->minimumSizeHint());
        const QRect window = form->rect();
        const auto controls = visibleControls(*form);
        EXPECT_TRUE((offsetSearch ? form->OffsetGroup : form->GroupBox1)->isVisible());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const auto& [w, rect] = controls[i];
            EXPECT_TRUE(window.contains(rect)) << w->objectName().toStdString() << " " << w->metaObject()->className();
            if (auto* check = qobject_cast<QCheckBox*>(w)) {
                EXPECT_GE(rect.width(), check->sizeHint().width()) << w->objectName().toStdString();
            }
            for (std::size_t k = i + 1; k < controls.size(); ++k) {
                const auto& [other, otherRect] = controls[k];
                if (w->isAncestorOf(other) || other->isAncestorOf(w))
                    continue;
                EXPECT_FALSE(rect.intersects(otherRect))
                    << w->objectName().toStdString() << " (" << w->metaObject()->className() << ") and "
                    << other->objectName().toStdString() << " (" << other->metaObject()->className() << ")";
            }
        }
    }

    // The product list's rows leave room between the ticks.
    const int row = form->CheckListBox1->sizeHintForRow(0);
    EXPECT_GE(row, QFontMetrics(form->CheckListBox1->font()).lineSpacing() + 2);

    const QSize small = form->size();
    const QSize memo = form->Memo2->size();
    const QSize list = form->CheckListBox1->size();
    const QSize report = form->RichEdit1->size();
    form->resize(small + QSize(300, 300));
    QApplication::processEvents();
    EXPECT_GT(form->Memo2->height(), memo.height());
    EXPECT_GT(form->Memo2->width(), memo.width());
    EXPECT_GT(form->CheckListBox1->height(), list.height());
    EXPECT_GT(form->CheckListBox1->width(), list.width());
    EXPECT_GT(form->RichEdit1->height(), report.height());
    EXPECT_GT(form->RichEdit1->width(), report.width());
}

TEST_F(VantrelFormTest, ClosingDuringAFetchStopsItAndCloses)
{
    HttpTestServer server(HttpTestServer::Mode::Silent);
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n");
    auto form = makeForm(QString::fromStdString(server.baseUrl()));
    form->show();
    form->GetButtonClick();
    ASSERT_TRUE(form->isBusy());
    // The window closes at once: the fetch is stopped and joined, its result dropped.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isBusy());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(testsupport::readFile(iniPath()), "[list]\r\nITEM=old\r\n[target]\r\n");
}

// Each block's fragments, merged where neighbours share a style, against the search's own
// lines merged the same way: every styled run covers exactly its text.
struct Span
{
    QString text;
    bool bold;
    QColor colour; // invalid when not set
    bool operator==(const Span&) const = default;
};

std::vector<std::vector<Span>> documentSpans(const QTextDocument* document)
{
    std::vector<std::vector<Span>> blocks;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        std::vector<Span> spans;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            Span span { fragment.text(), format.fontWeight() == QFont::Bold,
                format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor() };
            if (!spans.empty() && spans.back().bold == span.bold && spans.back().colour == span.colour)
                spans.back().text += span.text;
            else
                spans.push_back(span);
        }
        blocks.push_back(spans);
    }
    return blocks;
}

std::vector<std::vector<Span>> reportSpans(const std::vector<shop::ReportLine>& lines)
{
    std::vector<std::vector<Span>> blocks;
    for (const shop::ReportLine& line : lines) {
        std::vector<Span> spans;
        for (const shop::ReportRun& run : line.runs) {
            Span span { QString::fromStdString(codec::fromCp932(run.text)), run.bold,
                run.blue      ? QColor(0, 0, 255)
                    : run.red ? QColor(255, 0, 0)
                              : QColor() };
            if (span.text.isEmpty())
                continue;
            if (!spans.empty() && spans.back().bold == span.bold && spans.back().colour == span.colour)
                spans.back().text += span.text;
            else
                spans.push_back(span);
        }
        blocks.push_back(spans);
    }
    return blocks;
}

TEST_F(VantrelFormTest, SearchReportKeepsItsStyledRuns)
{
    testsupport::writeFile(iniPath(), twentyProductsIni({ 3, 15 }));
    auto form = makeForm();
    form->Memo2->setPlainText(QStringLiteral("02,0032,x"));
    form->ZEdit->setText(QStringLiteral("2"));
    const shop::SearchInput input = form->searchInput();
    search(*form);

    const shop::SearchResult expected = shop::runShopSearch(input);
    ASSERT_GE(expected.hitCount, 1u);
    const auto spans = documentSpans(form->RichEdit1->document());
    EXPECT_EQ(spans, reportSpans(expected.lines));
    EXPECT_EQ(form->statusText(), QString::fromStdString(codec::fromCp932(expected.status)));

    // The first hit: seed 0032 with no action offers 15, 3, 17, 12, 10, 5.
    ASSERT_GE(spans.size(), 2u);
    const Span blue { QStringLiteral(" [0032/x] "), false, QColor(0, 0, 255) };
    const Span red { QStringLiteral("即 (0)"), false, QColor(255, 0, 0) };
    EXPECT_EQ(spans[0], (std::vector<Span> { blue, red }));
    const QString gap = QStringLiteral("　");
    EXPECT_EQ(spans[1],
        (std::vector<Span> { { QStringLiteral("P15"), true, QColor() }, { gap, false, QColor() },
            { QStringLiteral("P03"), true, QColor() },
            { gap + QStringLiteral("P17") + gap + QStringLiteral("P12") + gap + QStringLiteral("P10") + gap
                    + QStringLiteral("P05") + gap,
                false, QColor() } }));
    // Scrolled back to the start.
    EXPECT_EQ(form->RichEdit1->textCursor().position(), 0);

    // "最後" and "先頭".
    form->SpeedButton2Click();
    EXPECT_EQ(form->RichEdit1->textCursor().position(), form->RichEdit1->document()->characterCount() - 1);
    EXPECT_FALSE(form->RichEdit1->textCursor().hasSelection());
    form->SpeedButton1Click();
    EXPECT_EQ(form->RichEdit1->textCursor().position(), 0);

    // Copy: the selection only, nothing without one.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    form->N1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    QTextCursor cursor = form->RichEdit1->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    form->RichEdit1->setTextCursor(cursor);
    form->N1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0032"));

    // A second search starts from an empty result area.
    search(*form);
    EXPECT_EQ(documentSpans(form->RichEdit1->document()), spans);
}

TEST_F(VantrelFormTest, OffsetsListingAndRefusals)
{
    auto form = makeForm();
    form->OffCheck->setChecked(true);
    search(*form);
    const auto spans = documentSpans(form->RichEdit1->document());
    ASSERT_GE(spans.size(), 1u);
    // The first line: runs of consecutive offsets alternate red and blue, separators plain.
    QString redValues;
    QString text;
    for (const Span& span : spans[0]) {
        text += span.text;
        if (span.colour == QColor(255, 0, 0))
            redValues += span.text + QLatin1Char(' ');
    }
    EXPECT_EQ(text,
        QStringLiteral(
            "0, 13, 26, 28, 29, 39, 41, 42, 52, 54, 55, 56, 57, 58, 59, 62, 67, 68, 69, 70, 71, 72, 75, 82, 83"));
    EXPECT_EQ(redValues, QStringLiteral("0 26 39 52 62 75 "));
    EXPECT_EQ(form->statusText(), QString());

    // Without a product list the answer says how to get one.
    form->OffCheck->setChecked(false);
    search(*form);
    EXPECT_EQ(form->RichEdit1->toPlainText(),
        QStringLiteral("商品リストがありません。「web取得」、「ページを開く」（保存した商品ページ）、"
                       "または商品名の入力と「追加」で商品リストを作ってください。"));
    EXPECT_EQ(form->statusText(), QString());
}

TEST_F(VantrelFormTest, ProductsWithoutTicksKeepTheNothingSelectedAnswer)
{
    testsupport::writeFile(iniPath(), twentyProductsIni({}));
    auto form = makeForm();
    search(*form);
    EXPECT_EQ(form->RichEdit1->toPlainText(), QStringLiteral("アイテムが選択されていません。"));
    EXPECT_EQ(form->statusText(), QString());
}

// One table of pages for a fetch, a page file and a dropped file: the same bytes give the
// same list, ticks, title, expiry and caption. What a page gives is the session's table; the
// window shows a page with a title and one without, the file's name then standing for it.
struct PageCase
{
    const char* name;
    std::string page;
    std::vector<std::string> products;
    QString caption;
    std::int32_t expire;
    QString title; // as shown in the status
};

std::vector<PageCase> pageCases()
{
    return {
        { "titled", sj("<h3>春のリスト</h3>time = 1800000000 <tr><th>a</th></tr><tr><td>1</td><td>やくそう</td></tr>"),
            { sj("やくそう") }, QStringLiteral("商品リスト（春のリスト）"), 1800000000, QStringLiteral("春のリスト") },
        { "untitled", "<tr><td>1</td><td>x</td></tr>", { "x" }, QStringLiteral("商品リスト"),
            shopplanner::LIST_NO_EXPIRY, QString() },
    };
}

class PageSource : public VantrelFormTest
{
protected:
    // Reads the page the way the source asks and returns the status it leaves.
    enum class Source
    {
        Fetch,
        File,
        Drop, // on the window
        DropOnMapList, // on the memo, which takes dropped text of its own
    };
    void read(Source source, const std::string& page, std::unique_ptr<TForm1>& form)
    {
        testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
        const std::filesystem::path file = m_dir / "saved page.html";
        testsupport::writeFile(file, page);
        if (source == Source::Fetch) {
            m_server = std::make_unique<HttpTestServer>(HttpTestServer::Mode::Respond,
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page);
            form = makeForm(QString::fromStdString(m_server->baseUrl()));
            fetch(*form);
        } else if (source == Source::File) {
            form = makeForm();
            openPage(*form, file);
        } else {
            form = makeForm();
            QMimeData data;
            data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(file.string())) });
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QWidget* target = source == Source::Drop ? static_cast<QWidget*>(form.get()) : form->Memo2->viewport();
            const QString memo = form->Memo2->toPlainText();
            QApplication::sendEvent(target, &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QSignalSpy finished(form.get(), &TForm1::jobFinished);
            QApplication::sendEvent(target, &drop);
            ASSERT_TRUE(finished.wait(120000));
            EXPECT_EQ(form->Memo2->toPlainText(), memo);
        }
    }
    std::unique_ptr<HttpTestServer> m_server;
};

TEST_F(PageSource, FetchPageFileAndDropReadAPageAlike)
{
    for (const PageCase& c : pageCases()) {
        for (const Source source : { Source::Fetch, Source::File, Source::Drop, Source::DropOnMapList }) {
            SCOPED_TRACE(std::string(c.name) + " source " + std::to_string(static_cast<int>(source)));
            std::unique_ptr<TForm1> form;
            read(source, c.page, form);
            ASSERT_TRUE(form);
            const shopplanner::ProductList& list = form->productList();
            EXPECT_EQ(list.ProductNames, c.products);
            EXPECT_EQ(list.checked, std::vector<bool>(c.products.size(), false));
            EXPECT_EQ(list.ListExpire, c.expire);
            EXPECT_EQ(form->Label5->text(), c.caption);
            ASSERT_EQ(form->CheckListBox1->count(), static_cast<int>(c.products.size()));
            const QString suffix
                = source == Source::Fetch ? QStringLiteral("を受信しました") : QStringLiteral("を読み込みました");
            if (!c.title.isEmpty())
                EXPECT_EQ(form->statusText(), c.title + suffix);
            else if (source == Source::Fetch)
                EXPECT_EQ(form->statusText(), QStringLiteral("受信しました"));
            else
                EXPECT_EQ(form->statusText(), QStringLiteral("saved page.html") + suffix);
            // And the INI file at close holds what was shown.
            ASSERT_TRUE(closeForm(*form));
            const shopplanner::ProductList back = shopplanner::readProductIniFile(iniPath(), NOW);
            EXPECT_EQ(back.ProductNames, c.products);
            m_server.reset();
        }
    }
}

TEST_F(VantrelFormTest, APageFileThatCannotBeReadChangesNothingAndSaysWhy)
{
    testsupport::writeFile(iniPath(), sj("[list]\r\nTITLE=冬\r\nITEM=old\r\n[target]\r\nITEM=old\r\n"));
    auto form = makeForm();
    openPage(*form, m_dir / "missing.html");
    EXPECT_EQ(form->statusText(),
        QStringLiteral("missing.html を読み込めません（%1）").arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    openPage(*form, m_dir.path());
    ASSERT_EQ(form->CheckListBox1->count(), 1);
    EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form->Label5->text(), QStringLiteral("商品リスト（冬）"));
}

// A page file beyond 4 MiB or beyond 10,000 products is refused with the bound named, and
// the list, its ticks, title and expiry stay. The file is read on the job runner: the window
// stays live and 中止 stops the read.
TEST_F(VantrelFormTest, APageFileBeyondTheBoundsIsRefusedOnTheJobRunner)
{
    testsupport::writeFile(
        iniPath(), sj("[list]\r\nTITLE=冬\r\nEXPIRE=1600000000\r\nITEM=old\r\n[target]\r\nITEM=old\r\n"));
    auto form = makeForm();
    form->show();
    std::string rows = "<h3>big</h3>time = 1800000000 ";
    for (int i = 0; i <= 10'000; ++i)
        rows += "<tr><td>" + std::to_string(i) + "</td><td>P" + std::to_string(i) + "</td></tr>";
    testsupport::writeFile(m_dir / "rows.html", rows);
    testsupport::writeFile(m_dir / "huge.html", std::string(4 * 1024 * 1024 + 1, ' '));

    openPage(*form, m_dir / "huge.html");
    EXPECT_EQ(form->statusText(), QStringLiteral("huge.html を読み込めません（4 MiB を超えています）"));
    openPage(*form, m_dir / "rows.html");
    EXPECT_EQ(
        form->statusText(), QStringLiteral("rows.html の商品が 10000 件を超えています。商品リストはそのままです"));
    expectWinterListKept(*form);

    // While the read runs, what would conflict with it waits and 中止 is offered; stopping it
    // leaves the list.
    QSignalSpy finished(form.get(), &TForm1::jobFinished);
    ASSERT_TRUE(form->openPageFile(QString::fromStdString((m_dir / "rows.html").string())));
    EXPECT_EQ(form->statusText(), QStringLiteral("rows.html を読み込み中"));
    for (QWidget* w : std::initializer_list<QWidget*> { form->Button2, form->GetButton, form->OpenPageButton })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form->StopButton->isEnabled());
    EXPECT_FALSE(form->openPageFile(QString::fromStdString((m_dir / "rows.html").string())));
    form->StopButton->click();
    ASSERT_TRUE(finished.wait(10000));
    // The read ends either way: stopped, or done before the stop arrived.
    EXPECT_TRUE(form->statusText() == QStringLiteral("ページの読み込みを中止しました")
        || form->statusText().contains(QStringLiteral("10000")))
        << form->statusText().toStdString();
    EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { "old" }));
    EXPECT_TRUE(form->OpenPageButton->isEnabled());
}

TEST_F(VantrelFormTest, EditingTheProductListByHandReachesTheIniFile)
{
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=a\r\nITEM=b\r\n[target]\r\nITEM=b\r\n");
    auto form = makeForm();
    form->show();
    // Empty names are refused.
    form->ProductNameEdit->setText(QStringLiteral("  "));
    EXPECT_FALSE(form->AddButton->isEnabled());
    EXPECT_FALSE(form->addProduct());
    EXPECT_EQ(form->CheckListBox1->count(), 2);

    form->ProductNameEdit->setText(QStringLiteral("やくそう"));
    EXPECT_TRUE(form->AddButton->isEnabled());
    form->AddButton->click();
    ASSERT_EQ(form->CheckListBox1->count(), 3);
    EXPECT_EQ(form->CheckListBox1->item(2)->text(), QStringLiteral("やくそう"));
    EXPECT_TRUE(form->ProductNameEdit->text().isEmpty());
    // The new product is selected: move it to the top, over the ticked one.
    EXPECT_EQ(form->CheckListBox1->currentRow(), 2);
    EXPECT_FALSE(form->DownButton->isEnabled());
    ASSERT_TRUE(form->moveProductUp());
    ASSERT_TRUE(form->moveProductUp());
    EXPECT_FALSE(form->UpButton->isEnabled());
    EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { sj("やくそう"), "a", "b" }));
    EXPECT_EQ(form->productList().checked, (std::vector<bool> { false, false, true }));
    EXPECT_EQ(form->searchInput().wanted, (std::vector<std::uint32_t> { 2 }));

    // Rename the ticked product; the tick stays with it.
    form->CheckListBox1->setCurrentRow(2);
    form->ProductNameEdit->setText(QStringLiteral("せいすい"));
    ASSERT_TRUE(form->renameProduct());
    EXPECT_EQ(form->CheckListBox1->item(2)->text(), QStringLiteral("せいすい"));
    EXPECT_EQ(form->CheckListBox1->item(2)->checkState(), Qt::Checked);
    form->ProductNameEdit->setText(QStringLiteral("\t"));
    EXPECT_FALSE(form->renameProduct());

    // Delete the middle one.
    form->CheckListBox1->setCurrentRow(1);
    ASSERT_TRUE(form->deleteProduct());
    EXPECT_EQ(form->productList().ProductNames, (std::vector<std::string> { sj("やくそう"), sj("せいすい") }));
    // Without a selection nothing is deleted.
    form->CheckListBox1->clearSelection();
    form->CheckListBox1->setCurrentRow(-1);
    EXPECT_FALSE(form->deleteProduct());

    ASSERT_TRUE(closeForm(*form));
    EXPECT_EQ(testsupport::readFile(iniPath()),
        sj("[list]\r\nITEM=やくそう\r\nITEM=せいすい\r\n[target]\r\nITEM=せいすい\r\n"));
}

TEST_F(VantrelFormTest, AFetchKeepsTheWindowAliveAndCanBeStopped)
{
    HttpTestServer server(HttpTestServer::Mode::Silent);
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    auto form = makeForm(QString::fromStdString(server.baseUrl()));
    form->show();
    form->GetButtonClick();
    ASSERT_TRUE(form->isFetching());
    const QString connecting = QString::fromStdString(server.pageUrl()) + QStringLiteral(" に接続中");
    EXPECT_EQ(form->statusText(), connecting);
    // While it runs, the search and the commands that change the product list are disabled.
    for (QWidget* w : std::initializer_list<QWidget*> { form->Button2, form->GetButton, form->OpenPageButton,
             form->AddButton, form->RenameButton, form->DeleteButton, form->UpButton, form->DownButton })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form->StopButton->isEnabled());
    form->ProductNameEdit->setText(QStringLiteral("x"));
    EXPECT_FALSE(form->addProduct());
    EXPECT_FALSE(form->openPageFile(QStringLiteral("/dev/null")));
    // A search clicked meanwhile is not queued.
    form->Button6Click();
    EXPECT_TRUE(form->isFetching());

    // The seconds elapsed follow the URL.
    monotonicNow += std::chrono::seconds(3);
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), connecting + QStringLiteral(" (3秒)"), 5000);

    // Escape stops it; nothing but the status changes.
    QSignalSpy finished(form.get(), &TForm1::jobFinished);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(form->statusText(), QStringLiteral("web取得を中止しました"));
    ASSERT_EQ(form->CheckListBox1->count(), 1);
    EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_TRUE(form->GetButton->isEnabled());
    EXPECT_FALSE(form->StopButton->isEnabled());
    EXPECT_TRUE(form->AddButton->isEnabled());

    // The "中止" button does the same.
    form->GetButtonClick();
    form->StopButton->click();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(form->statusText(), QStringLiteral("web取得を中止しました"));
}

TEST_F(VantrelFormTest, AFetchRunsIntoItsTimeOutsAndFails)
{
    HttpTestServer server(HttpTestServer::Mode::Silent);
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    for (const auto& [stall, total] : { std::pair { std::chrono::milliseconds(200), std::chrono::milliseconds(60000) },
             std::pair { std::chrono::milliseconds(60000), std::chrono::milliseconds(300) } }) {
        // Short limits for this test; the program's own are 10 s, 15 s and 60 s.
        auto form = makeForm(QString::fromStdString(server.baseUrl()),
            shopplanner::FetchLimits { std::chrono::milliseconds(10000), stall, total, 4 * 1024 * 1024 });
        fetch(*form);
        EXPECT_TRUE(form->statusText().startsWith(QStringLiteral("接続に失敗しました（")))
            << form->statusText().toStdString();
        ASSERT_EQ(form->CheckListBox1->count(), 1);
        EXPECT_EQ(form->CheckListBox1->item(0)->checkState(), Qt::Checked);
    }
}

TEST_F(VantrelFormTest, AHostilePageOverTheBoundIsAFailedFetch)
{
    HttpTestServer server(HttpTestServer::Mode::HostileChunked);
    testsupport::writeFile(iniPath(), "[list]\r\nITEM=old\r\n[target]\r\nITEM=old\r\n");
    auto form = makeForm(QString::fromStdString(server.baseUrl()));
    fetch(*form);
    EXPECT_TRUE(form->statusText().startsWith(QStringLiteral("接続に失敗しました（")))
        << form->statusText().toStdString();
    ASSERT_EQ(form->CheckListBox1->count(), 1);
    EXPECT_EQ(form->CheckListBox1->item(0)->text(), QStringLiteral("old"));
}

TEST_F(VantrelFormTest, ASearchDisablesWhatItConflictsWithAndCanBeStopped)
{
    testsupport::writeFile(iniPath(), twentyProductsIni({ 1, 2, 4, 6, 7, 8 }));
    auto form = makeForm();
    // A long search: many actions, a wide cut-off, six wanted products that rarely come together.
    form->NEdit->setText(QStringLiteral("20"));
    form->ZEdit->setText(QStringLiteral("100"));
    QSignalSpy finished(form.get(), &TForm1::jobFinished);
    form->Button6Click();
    ASSERT_TRUE(form->isBusy());
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_FALSE(form->GetButton->isEnabled());
    EXPECT_TRUE(form->StopButton->isEnabled());
    form->StopButtonClick();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(form->Button2->isEnabled());
    // The search ended because it was stopped, and says so.
    EXPECT_TRUE(form->statusText().endsWith(QStringLiteral("個の結果で中断"))) << form->statusText().toStdString();
    EXPECT_TRUE(form->RichEdit1->toPlainText().endsWith(QStringLiteral("検索を中断しました。")))
        << form->RichEdit1->toPlainText().toStdString();
}

TEST_F(VantrelFormTest, AMapFileLoadedAndSavedUnchangedComesBackByteForByte)
{
    const std::string original
        = "02,0032,\xED\x40\r\n02,0033,\x87\x90\r\n02,0034,\x81\r\n\xFF,0035\r\n02,0036,x\x80y\r\n";
    testsupport::writeFile(m_dir / "maps.txt", original);
    auto form = makeForm();
    ASSERT_TRUE(form->loadMapListFrom(QString::fromStdString((m_dir / "maps.txt").string())));
    ASSERT_TRUE(form->saveMapListTo(QString::fromStdString((m_dir / "copy.txt").string())));
    EXPECT_EQ(testsupport::readFile(m_dir / "copy.txt"), original);
    // The search reads the same bytes: the seeds of the four usable lines.
    EXPECT_EQ(form->searchInput().mapSeeds.size(), 4u);
    // An edit of one line leaves the others as they were.
    form->Memo2->setPlainText(form->Memo2->toPlainText().replace(QStringLiteral("0036"), QStringLiteral("0037")));
    ASSERT_TRUE(form->saveMapListTo(QString::fromStdString((m_dir / "copy.txt").string())));
    EXPECT_EQ(testsupport::readFile(m_dir / "copy.txt"),
        "02,0032,\xED\x40\r\n02,0033,\x87\x90\r\n02,0034,\x81\r\n\xFF,0035\r\n02,0037,x?y\r\n");
}

}
