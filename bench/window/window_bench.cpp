// The window's handlers against Qt's own cost on the same window (offscreen platform):
//   BM_ComputeClick   a Compute click writing all 25 result fields (the worked example)
//   BM_SetText25      the same 25 texts written by 25 QLineEdit::setText calls (each handed to
//                     the model as any change of a field is)
//   BM_CheckCounts    one run of a count field's change check
//   BM_Keystroke      one typed character in a count field, key event to check done
//   BM_ReportPdf      the report of the worked example saved as a PDF file: computed, drawn,
//                     written (the heading's and the file's questions answered at once)
//   BM_ContextMenuFirstShow
//                     a right click on the background of a new window until its menu, made on
//                     this first use, has been shown and painted; the first iteration is the
//                     first menu of the process, which is what a user waits for
// Run: build/<preset>/bench/window/window_bench
#include "Unit1.h"
#include "application.h"
#include "error_report.h"
#include "number_text.h"
#include "test_tables.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using balohraf::TForm1;

TForm1* form = nullptr;

// The worked example of the tests' shared table: its counts, and Edit13 ... Edit37 after
// Compute on them.
using balohraf::test_tables::Example;

void Quietly(int field, const QString& text) {
    form->LoadText(field, text);
}

void FreshResults() {
    for (int n = 13; n <= 37; ++n)
        Quietly(n, QStringLiteral("x"));
}

void SetUpExample() {
    for (int g = 1; g <= 12; ++g)
        Quietly(g, QString::fromStdString(Example().countTexts[g - 1]));
}

void BM_ComputeClick(benchmark::State& state) {
    SetUpExample();
    for (auto _ : state) {
        state.PauseTiming();
        FreshResults();
        state.ResumeTiming();
        form->Button(1)->click();
    }
    if (form->Edit(33)->text().toStdString() != Example().Text("mean_grade"))
        state.SkipWithError("wrong result");
}
BENCHMARK(BM_ComputeClick);

void BM_SetText25(benchmark::State& state) {
    SetUpExample();
    std::array<QString, 25> texts;
    for (int i = 0; i < 25; ++i)
        texts[i] = QString::fromStdString(Example().FieldTexts()[i]);
    std::array<QLineEdit*, 25> fields;
    for (int i = 0; i < 25; ++i)
        fields[i] = form->Edit(13 + i);
    for (auto _ : state) {
        state.PauseTiming();
        FreshResults();
        state.ResumeTiming();
        for (int i = 0; i < 25; ++i)
            fields[i]->setText(texts[i]);
    }
}
BENCHMARK(BM_SetText25);

void BM_CheckCounts(benchmark::State& state) {
    SetUpExample();
    for (auto _ : state)
        form->CheckCounts(7);
}
BENCHMARK(BM_CheckCounts);

// Typing "1" after the "6" of Edit7 and deleting it again: two keystrokes, two checks.
void BM_Keystroke(benchmark::State& state) {
    SetUpExample();
    QLineEdit* field = form->Edit(7);
    field->setFocus();
    field->setCursorPosition(1);
    for (auto _ : state) {
        QTest::keyClick(field, '1');
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Keystroke);

void BM_ReportPdf(benchmark::State& state) {
    SetUpExample();
    QTemporaryDir folder;
    const QString path = folder.filePath("report.pdf");
    balohraf::ReportPrompts& prompts = balohraf::ProgramPrompts()->report;
    prompts.heading = [](QWidget*) {
        return balohraf::ReportHeading{"Ліцей № 3", "7-А", "Математика", "12.03.2026",
                                       "О. П. Коваленко"};
    };
    prompts.pdfPath = [&](QWidget*, const balohraf::ReportHeading&) { return path; };
    for (auto _ : state)
        form->Report().SavePdf();
    if (QFileInfo(path).size() < 1000) state.SkipWithError("no PDF written");
    prompts = {};
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

// Shows the menu of a fresh window's background, and waits for its first paint.
double ShowFirstMenuMs(TForm1& window) {
    QWidget* background = window.Edit(1)->parentWidget();
    const QPoint at(350, 205);
    QElapsedTimer clock;
    clock.start();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, background->mapToGlobal(at));
    QApplication::sendEvent(background, &request);
    QMenu* menu = window.ContextMenu();
    if (!menu || !menu->isVisible()) return -1;
    // Polish, layout and the first paint happen on the way through the event loop.
    QCoreApplication::processEvents();
    menu->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    menu->close();
    return ms;
}

void BM_ContextMenuFirstShow(benchmark::State& state) {
    double first = -1;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<TForm1>();
        window->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const double ms = ShowFirstMenuMs(*window);
        state.PauseTiming();
        if (ms < 0) state.SkipWithError("no menu shown");
        if (first < 0) first = ms;
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = first;
}
BENCHMARK(BM_ContextMenuFirstShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    balohraf::TApplication app(argc, argv);
    balohraf::InitialiseApplication();
    app.UserPrompts().errorBox = [](const QString&, const QString&) {};
    auto window = std::make_unique<TForm1>();
    window->show();
    form = window.get();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
