// The window with its report commands' dialogs answered by the test: a fixed heading, a PDF
// file in a temporary folder, a printer that prints into a PDF file there.
#pragma once

#include "report.h"
#include "window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <optional>

namespace balohraf::testing {

class ReportTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        pdfPath = files.filePath("звіт.pdf");
        printPath = files.filePath("друк.pdf");
        ReportPrompts& prompts = ProgramPrompts()->report;
        prompts.heading = [this](QWidget*) {
            ++headingsAsked;
            return heading;
        };
        prompts.pdfPath = [this](QWidget*, const ReportHeading& given) {
            pathAskedFor.push_back(given);
            return pdfPath;
        };
        prompts.printer = [this](QWidget*, QPrinter& printer) {
            offeredPageSize = printer.pageLayout().pageSize().id();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printPath);
            return printAccepted;
        };
    }

    void EnterCounts(const QStringList& counts) {
        for (int g = 1; g <= 12; ++g)
            Prepare(g, counts[g - 1]);
    }

    QAction* Action(ReportCommand command) const { return form->Action(command); }

    // As a user presses it, with the focus where it is.
    void Press(ReportCommand command) {
        const QKeyCombination key = Action(command)->shortcut()[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }

    QStringList Files() const { return QDir(files.path()).entryList(QDir::Files); }

    QTemporaryDir files;
    QString pdfPath, printPath;
    std::optional<ReportHeading> heading =
        ReportHeading{"Ліцей № 3", "7-А", "Математика", "12.03.2026", "О. П. Коваленко"};
    bool printAccepted = true;
    int headingsAsked = 0;
    std::vector<ReportHeading> pathAskedFor;
    std::optional<QPageSize::PageSizeId> offeredPageSize;
};

} // namespace balohraf::testing
