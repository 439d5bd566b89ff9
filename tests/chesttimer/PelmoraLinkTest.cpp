/*
 * Drives the PelmoraForm window through a WindowLinkMapWindow against the real corvane101 and
 * checks what a Generate click leaves in the memo, the labels and the per-floor grid. Each check
 * is made against a report built in-process from the same rank and seed. The fixture gathers every
 * message the form sends into `messages`. `generate` types a key, clicks Button1 and blocks until
 * exchangeFinished. TearDown stops any map window process a test started, so the next test begins
 * with none running.
 */
#include "MapProgramProcess.h"
#include "ReportFixture.h"

#include "chesttimer/WindowLinkMapWindow.h"
#include "chesttimer/gui/PelmoraForm.h"
#include "chesttimer/gui/StringGrid.h"
#include "platform/AtomicFile.h"
#include "platform/TextCodec.h"
#include "platform/WindowLinkClient.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace chesttimer;

namespace {

// Turns the CP932 report bytes into a QString and makes its CRLF line ends LF, so the expected
// text compares equal with Memo1's plain text.
QString memoText(const std::string& cp932)
{
    QString text = QString::fromStdString(codec::fromCp932(cp932));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// pelmora's window against the real corvane101 of the build's bin/ directory, in a private
// link directory; the corvane101 it starts is stopped again after each test.
class PelmoraLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_links.ok());
        m_programDirectory = fileutil::executableDirectory();
        // The map program must sit beside the test executable; otherwise the test stops here and
        // prints the directory that was searched.
        ASSERT_TRUE(std::filesystem::exists(m_programDirectory / MAP_PROGRAM_NAME)) << m_programDirectory;
    }
    void TearDown() override { maptest::stopMapWindowProcess(); }

    std::unique_ptr<PelmoraForm> makeForm(const std::filesystem::path& programDirectory)
    {
        // The settings path names a file that is not there, so the form starts without saved
        // lists.
        auto form = std::make_unique<PelmoraForm>(
            std::make_unique<WindowLinkMapWindow>(programDirectory), programDirectory / "no-such-settings.ini");
        // Every message goes into `messages`, so a test can require none, or exactly the ones it
        // expects.
        form->setMessageSink([this](const QString& text) { messages << text; });
        return form;
    }

    static void generate(PelmoraForm& form, const char* rank, const char* seed)
    {
        form.RankEdit->setText(QString::fromLatin1(rank));
        form.SeedEdit->setText(QString::fromLatin1(seed));
        // The spy is made before the click, so a finish signalled during the click is still
        // caught; only when none arrived yet does it wait, up to 30 s.
        QSignalSpy finished(&form, &PelmoraForm::exchangeFinished);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(30000));
        }
        EXPECT_FALSE(form.isExchanging());
    }

    linktest::PrivateLinkDir m_links;
    std::filesystem::path m_programDirectory;
    QStringList messages;
};

}

TEST_F(PelmoraLinkTest, GenerateStartsCorvane101AndShowsThePredictionsOfTheMap)
{
    {
        winlink::WindowLinkClient probe;
        // Confirms that no map window exists yet, so the later process id proves that Generate
        // started corvane101.
        ASSERT_FALSE(probe.findWindow(winlink::MAP_WINDOW_CLASS, winlink::MAP_WINDOW_TITLE))
            << "corvane101 must not be running yet";
    }
    auto form = makeForm(m_programDirectory);
    generate(*form, "B7", "3CA2");
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // The process id is kept to show later that the second key reuses this process.
    const std::optional<pid_t> started = maptest::mapWindowProcess();
    ASSERT_TRUE(started.has_value());

    // The report arrived through the link, as the map window writes it with its defaults.
    const GeneratedReport expected(0xB7, 0x3CA2);
    EXPECT_EQ(form->Memo1->toPlainText().toStdString(), memoText(expected.report).toStdString());
    EXPECT_EQ(form->NameLabel->text().toStdString(), codec::fromCp932(expected.map->name));
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("14階層"));

    // Every floor's grid shows the predictions of B7 / 3CA2 in chest position order.
    ParsedMap parsed;
    // The expected report is parsed here so the grid can be checked against predictions computed
    // independently of the form.
    ASSERT_EQ(parseReport(expected.report, parsed), ParseResult::Parsed);
    GameRng rng;
    for (int floor = 1; floor <= 14; ++floor) {
        // Writing a floor into DepthEdit makes the grid show that floor; grid floors are 1-based,
        // parsed floors 0-based.
        form->DepthEdit->setText(QString::number(floor));
        const auto letters = headingLetters(parsed, floor - 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(form->StringGrid1->cell(c + 1, 0), letters[c]);
        // Row r holds second -5 + r - 1, so row 1 shows -5 and row 21 shows 15; column 0 holds the
        // second and columns 1..3 hold the three chests.
        for (int r = 1; r <= 21; ++r) {
            const PredictionRow row = predictionRow(rng, parsed, 0x3CA2, floor - 1, -5 + r - 1);
            EXPECT_EQ(form->StringGrid1->cell(0, r), std::to_string(row.seconds));
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(form->StringGrid1->cell(c + 1, r), row.cells[c]) << floor << " " << r << " " << c;
        }
    }

    // A second key goes to the same, running corvane101.
    generate(*form, "8D", "C2FE");
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(maptest::mapWindowProcess(), started);
    const GeneratedReport second(0x8D, 0xC2FE);
    EXPECT_EQ(form->Memo1->toPlainText().toStdString(), memoText(second.report).toStdString());
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("15階層"));

    // The rank message of an out-of-range rank is no map report.
    generate(*form, "F9", "3CA2");
    // Exactly one message arrives, and the depth label keeps the previous map's 15 floors.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("地図のレポートではありません")));
    EXPECT_EQ(form->DepthLabel->text(), QStringLiteral("15階層"));
}

TEST_F(PelmoraLinkTest, MissingProgramCannotBeStarted)
{
    // A directory without corvane101, so the link cannot start it.
    const std::filesystem::path empty = std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "empty";
    std::filesystem::create_directory(empty);
    auto form = makeForm(empty);
    const QString memo = form->Memo1->toPlainText();
    generate(*form, "B7", "3CA2");
    // Only the start failure is reported, and the memo and name label keep what the form showed
    // before the click.
    EXPECT_EQ(messages, QStringList { QStringLiteral("corvane101 が起動できません。") });
    EXPECT_EQ(form->Memo1->toPlainText(), memo);
    EXPECT_EQ(form->NameLabel->text(), QStringLiteral("地図の名前"));
}
