// The two requests the window program answers on its command line, without a display, and
// Qt's own texts in Ukrainian.
#include "application.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>

#include <memory>
#include <vector>

namespace balohraf::testing {
namespace {

struct ProgramRun {
    int status;
    QString out;
};

// Runs the built program to its end and returns its exit code with what it wrote to standard
// output. A status of 0 therefore means a normal exit: a program that did not start or finish
// within 30 seconds gives -1, a crashed one -2.
ProgramRun RunWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since it could choose a platform plugin that works without a
    // display and so hide a need for one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BALOHRAF_PROGRAM), arguments);
    if (!program.waitForFinished(30000)) return {-1, {}};
    const int status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    return {status, QString::fromUtf8(program.readAllStandardOutput())};
}

TEST(CommandLine, VersionAndHelpNeedNoDisplay) {
    const ProgramRun version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "balohraf " BALOHRAF_PROJECT_VERSION "\n");

    const ProgramRun help = RunWithoutDisplay({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: balohraf [--help | --version]\n"))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
}

TEST(CommandLine, AnythingElseIsIgnoredAsBefore) {
    for (const char* arguments : {"", "--verbose", "--version --help"}) {
        // The pieces must outlive `argv`, which points into them. An empty string splits into one
        // empty piece, skipped below, so `argv` then holds the program name alone; "--version
        // --help" makes it three entries, and two requests together are not answered.
        QByteArrayList split = QByteArray(arguments).split(' ');
        std::vector<char*> argv{const_cast<char*>("balohraf")};
        for (QByteArray& a : split)
            if (!a.isEmpty()) argv.push_back(a.data());
        EXPECT_FALSE(AnswerInformationRequest(int(argv.size()), argv.data())) << arguments;
    }
}

using QtTextsTest = WindowTest;

// The caller owns the menu that createStandardContextMenu returns.
TEST_F(QtTextsTest, AFieldsContextMenuIsInUkrainianAndTheErrorBoxKeepsItsOk) {
    const std::unique_ptr<QMenu> menu(Edit(1)->createStandardContextMenu());
    QStringList texts;
    // An action's text may carry its shortcut after a tab and "&" before the mnemonic letter; both
    // are cut so that the bare words compare.
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0).remove(u'&');
    EXPECT_TRUE(texts.contains("Копіювати")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains("Вставити")) << texts.join(", ").toStdString();
    EXPECT_TRUE(texts.contains("Виділити все")) << texts.join(", ").toStdString();
    EXPECT_FALSE(texts.contains("Copy"));

    QMessageBox box(QMessageBox::Critical, "t", "x", QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "OK");
}

} // namespace
} // namespace balohraf::testing
