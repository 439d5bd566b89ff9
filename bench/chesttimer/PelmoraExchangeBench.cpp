#include "tests/chesttimer/GeneratorMapWindow.h"
#include "tests/chesttimer/MapProgramProcess.h"

#include "chesttimer/WindowLinkMapWindow.h"
#include "chesttimer/gui/PelmoraForm.h"
#include "chesttimer/gui/StringGrid.h"
#include "platform/AtomicFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <memory>

// pelmora's window against the real corvane101 of the same bin/ directory, in a private link
// directory (headless unless a platform is chosen).
namespace {

std::unique_ptr<PelmoraForm> makeForm()
{
    const std::filesystem::path directory = fileutil::executableDirectory();
    auto form = std::make_unique<PelmoraForm>(
        std::make_unique<WindowLinkMapWindow>(directory), directory / "no-such-settings.ini");
    form->setMessageSink([](const QString& text) { std::fprintf(stderr, "%s\n", text.toStdString().c_str()); });
    form->RankEdit->setText(QStringLiteral("B7"));
    form->SeedEdit->setText(QStringLiteral("3CA2"));
    return form;
}

// "生成" and the wait for the map window's answer (the exchange runs on a worker thread).
void generate(PelmoraForm& form)
{
    QSignalSpy finished(&form, &PelmoraForm::exchangeFinished);
    form.Button1Click();
    if (finished.isEmpty())
        finished.wait(30000);
}

bool gridFilled(const PelmoraForm& form) { return form.StringGrid1->cell(0, 1) == "-5"; }

// The window's refill of the grid (cells and their texts) on a floor with three chests.
void BM_WindowGridRefill(benchmark::State& state)
{
    linktest::PrivateLinkDir links;
    auto form = makeForm();
    generate(*form);
    form->DepthEdit->setText(QStringLiteral("8"));
    int seconds = -5;
    for (auto _ : state) {
        form->SecEdit->setText(QString::number(seconds++)); // its change handler refills the grid
        benchmark::DoNotOptimize(form->StringGrid1->cell(1, 21));
    }
    maptest::stopMapWindowProcess();
}
BENCHMARK(BM_WindowGridRefill)->Unit(benchmark::kMicrosecond);

// One tick of the window's running clock when nothing changes (same second, same tenth of the
// countdown to a target, no cue due): the clock, the readout, the marks and the cue check, with
// an in-process map window and a clock that stands still.
void BM_WindowClockTickNothingChanges(benchmark::State& state)
{
    std::uint32_t now = 5000;
    auto form = std::make_unique<PelmoraForm>(
        std::make_unique<GeneratorMapWindow>(), "no-such-settings.ini", [&now] { return now; });
    form->setCuePlayer([](chesttimer::CueKind, int) {});
    form->RankEdit->setText(QStringLiteral("B7"));
    form->SeedEdit->setText(QStringLiteral("3CA2"));
    generate(*form);
    form->DepthEdit->setText(QStringLiteral("8"));
    form->SecEdit->setText(QStringLiteral("10"));
    form->setTarget(chesttimer::CountdownTarget { 7, 40, 1 });
    form->StartButtonClick();
    form->Timer1->stop(); // ticks come from the loop only
    now += 250;
    form->Timer1Timer();
    for (auto _ : state) {
        form->Timer1Timer();
        benchmark::DoNotOptimize(form->readoutFlashing());
    }
    if (form->SecEdit->text() != QStringLiteral("10"))
        state.SkipWithError("the clock moved");
}
BENCHMARK(BM_WindowClockTickNothingChanges)->Unit(benchmark::kMicrosecond);

// "生成" with corvane101 running: from the click to the filled grid (exchange, parse, floor
// drawing and refill).
void BM_ExchangeRunning(benchmark::State& state)
{
    linktest::PrivateLinkDir links;
    auto form = makeForm();
    generate(*form); // starts corvane101 once
    if (!maptest::mapWindowProcess()) {
        state.SkipWithError("corvane101 did not start");
        return;
    }
    for (auto _ : state) {
        generate(*form);
        if (!gridFilled(*form))
            state.SkipWithError("no grid");
    }
    maptest::stopMapWindowProcess();
}
BENCHMARK(BM_ExchangeRunning)->Unit(benchmark::kMillisecond)->UseRealTime();

// "生成" with corvane101 not running: the click starts it, waits for its window and
// exchanges.
void BM_ExchangeCold(benchmark::State& state)
{
    linktest::PrivateLinkDir links;
    for (auto _ : state) {
        state.PauseTiming();
        maptest::stopMapWindowProcess();
        auto form = makeForm();
        state.ResumeTiming();
        generate(*form);
        state.PauseTiming();
        if (!gridFilled(*form))
            state.SkipWithError("no grid");
        state.ResumeTiming();
    }
    maptest::stopMapWindowProcess();
}
BENCHMARK(BM_ExchangeCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
