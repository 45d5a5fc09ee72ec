// The real program on its own X server: it shows its window with the designed colours, and
// ends with status 0 when the window is closed; it honours none of Qt's command-line options;
// it fits the screen, under a window manager too.
#include "journal_table.h"
#include "x_session.h"

#include "test_tables.h"

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

// Readable failure messages for rectangles.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace balohraf::testing {
namespace {

using namespace std::chrono_literals;

const QColor kYellow(255, 255, 0), kBlack(0, 0, 0), kRed(255, 0, 0);

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        program = std::make_unique<ProgramWindow>(server, BALOHRAF_PROGRAM);
        ASSERT_TRUE(program->WaitUntilShown(20s)) << "no window painted";
    }

    XServer server;
    std::unique_ptr<ProgramWindow> program;
};

TEST_F(XvfbTest, ShowsTheWindowAndEndsWithStatusZeroWhenClosed) {
    const QImage screen = program->Screenshot();
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(program->ClientPixel(screen, {4, 4}), kYellow);
    EXPECT_EQ(program->ClientPixel(screen, {350, 205}), kYellow);
    EXPECT_EQ(program->ClientPixel(screen, {600, 460}), kYellow);
    EXPECT_EQ(program->ClientPixel(screen, {184 + 18, 32 + 10}), kBlack);   // Edit2
    EXPECT_EQ(program->ClientPixel(screen, {584 + 18, 32 + 10}), kBlack);   // Edit12
    EXPECT_EQ(program->ClientPixel(screen, {504 + 100, 352 + 10}), kBlack); // Edit36
    // The credit lines, Label27 and Label28, start on their labels' left edges and keep clear
    // of the others: ink on one of those may be a glyph cut off there.
    for (const QRect label : {QRect(544, 400, 135, 18), QRect(552, 424, 124, 18)}) {
        SCOPED_TRACE(QString("label at %1, %2").arg(label.x()).arg(label.y()).toStdString());
        const QImage area = program->ClientArea(screen, label);
        QRect ink;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (QColor(area.pixel(x, y)) != kYellow) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.bottom(), label.height() - 1);
        EXPECT_LT(ink.right(), label.width() - 1);
    }
    EXPECT_TRUE(program->WaitForIcon(5s));

    EXPECT_EQ(program->CloseAndWait(10s), std::optional<int>(0));
}

TEST_F(XvfbTest, TypedCountsComputeAndAMinusOneTurnsItsFieldRed) {
    const QRect pupilTotal(160, 200, 121, 21); // Edit37
    const QImage before = program->ClientArea(program->Screenshot(), pupilTotal);

    // The focus starts in Edit1 with its text selected; Tab selects each next field's text.
    program->Activate();
    for (const std::string& count : test_tables::Example().countTexts) {
        ASSERT_TRUE(program->Type(QString::fromStdString(count)));
        ASSERT_TRUE(program->Key("Tab"));
    }
    ASSERT_TRUE(program->Click({256 + 100, 112 + 24})); // ОБЧИСЛИТИ
    // "30.00" replaces the "0" of the pupils' total.
    const auto changed = [&] {
        return program->ClientArea(program->Screenshot(), pupilTotal) != before;
    };
    EXPECT_TRUE(QTest::qWaitFor(changed, 5000));

    // Grade 1 reads "0"; its "-1" button makes it "-1", a red field.
    ASSERT_TRUE(program->Click({144 + 12, 80 + 12}));
    const auto red = [&] {
        return program->ClientPixel(program->Screenshot(), {144 + 20, 32 + 10}) == kRed;
    };
    EXPECT_TRUE(QTest::qWaitFor(red, 5000));
    EXPECT_EQ(program->ClientPixel(program->Screenshot(), {184 + 18, 32 + 10}), kBlack); // Edit2

    EXPECT_EQ(program->CloseAndWait(10s), std::optional<int>(0));
}

// A screen with the pixels of the window's client area, and where it and its frame are.
struct Shown {
    QImage client;
    QRect clientGeometry, outerGeometry;
};

Shown Show(ProgramWindow& program) {
    const QRect client = program.ClientGeometry();
    return {program.ClientArea(program.Screenshot(), QRect(QPoint(0, 0), client.size())), client,
            program.OuterGeometry()};
}

TEST(XvfbCommandLine, QtsOwnOptionsChangeNothing) {
    XServer server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    QTemporaryDir files;
    QFile styleSheet(files.filePath("green.qss"));
    ASSERT_TRUE(styleSheet.open(QIODevice::WriteOnly));
    styleSheet.write("* { background: rgb(0, 128, 0); }");
    styleSheet.close();

    std::optional<Shown> plain;
    {
        ProgramWindow program(server, BALOHRAF_PROGRAM);
        ASSERT_TRUE(program.WaitUntilShown(20s)) << "no window painted";
        plain = Show(program);
        EXPECT_EQ(program.CloseAndWait(10s), std::optional<int>(0));
    }
    // Each honoured would show: the step buttons' "1+" of a mirrored layout, another caption
    // (the window would not be found by its own), a green window, another place and size.
    ProgramWindow program(server, BALOHRAF_PROGRAM,
                          {"-reverse", "-qwindowtitle", "Other", "-stylesheet",
                           styleSheet.fileName(), "-qwindowgeometry", "300x200+10+10"});
    ASSERT_TRUE(program.WaitUntilShown(20s)) << "no window named Балограф painted";
    const Shown optioned = Show(program);
    EXPECT_EQ(optioned.clientGeometry, plain->clientGeometry);
    EXPECT_EQ(optioned.outerGeometry, plain->outerGeometry);
    EXPECT_TRUE(optioned.client == plain->client) << "the window looks different";
    EXPECT_EQ(program.CloseAndWait(10s), std::optional<int>(0));
}

// The window on screens that cannot hold it at its designed place, with no window manager: the
// outer rectangle is the client area.
TEST(XvfbPlacement, TheWindowMovesOntoAScreenTooSmallForItsPlaceAndShrinksToOneTooSmallForIt) {
    const struct {
        const char* screen;
        const char* scale;
        QRect outer;               // in the screen's pixels
        bool horizontal, vertical; // scroll bars
    } cases[] = {
        // Twice the scale on 1920 x 1080 leaves 960 x 540 for the window's 704 x 487.
        {"1920x1080x24", "2", {2 * 256, 2 * 53, 2 * 704, 2 * 487}, false, false},
        {"800x600x24", "1", {96, 113, 704, 487}, false, false},
        // Below the horizontal bar there are still the 442 rows the controls take.
        {"640x480x24", "1", {0, 0, 640, 480}, true, false},
        {"600x400x24", "1", {0, 0, 600, 400}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at scale " + c.scale);
        XServer server(c.screen);
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        QProcessEnvironment scale;
        scale.insert("QT_SCALE_FACTOR", c.scale);
        ProgramWindow program(server, BALOHRAF_PROGRAM, {}, scale);
        ASSERT_TRUE(program.WaitUntilShown(20s)) << "no window painted";
        EXPECT_EQ(program.OuterGeometry(), c.outer);
        EXPECT_EQ(program.ClientGeometry(), c.outer);
        // Scroll bars, if any, run along the right and the bottom edges, over no control.
        const QImage screen = program.Screenshot();
        const QSize client = program.ClientGeometry().size();
        EXPECT_EQ(program.ClientPixel(screen, {100, client.height() - 4}) != kYellow, c.horizontal);
        EXPECT_EQ(program.ClientPixel(screen, {client.width() - 4, 140}) != kYellow, c.vertical);
        EXPECT_EQ(program.CloseAndWait(10s), std::optional<int>(0));
    }
}

// Under a real window manager the window's frame, the manager's decorations included, takes
// the designed outer size, at the designed place when the screen holds it.
TEST(XvfbWindowManager, TheFramedWindowHasTheDesignedOuterSizeOnTheScreen) {
    const struct {
        const char* screen;
        QRect outer;
    } cases[] = {
        {"1280x1024x24", {390, 126, 704, 487}},
        {"800x600x24", {96, 113, 704, 487}},
        {"640x480x24", {0, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        XServer server(c.screen);
        ASSERT_TRUE(server.running()) << "Xvfb did not start";
        WindowManager manager(server);
        ASSERT_TRUE(manager.WaitUntilManaging(20s)) << "openbox did not start";
        ProgramWindow program(server, BALOHRAF_PROGRAM);
        ASSERT_TRUE(program.WaitUntilShown(20s)) << "no window painted";
        // The outer size is fitted once the window is framed and active; while the frame is
        // being fitted, the frame and the client may be read from different moments.
        const auto settled = [&] {
            const QRect client = program.ClientGeometry(), outer = program.OuterGeometry();
            return outer == c.outer && outer.contains(client) && client.size() != outer.size();
        };
        EXPECT_TRUE(QTest::qWaitFor(settled, 10000));
        EXPECT_EQ(program.OuterGeometry(), c.outer);
        const QRect client = program.ClientGeometry();
        EXPECT_TRUE(c.outer.contains(client));
        EXPECT_LT(client.width() * client.height(), c.outer.width() * c.outer.height())
            << "no frame drawn";
        EXPECT_EQ(program.CloseAndWait(10s), std::optional<int>(0));
    }
}

// The clipboard of the server in one format, as a program pasting it reads it; nothing while
// no program offers it in that format.
std::optional<QString> ReadClipboard(const XServer& server, const QString& format) {
    QProcess xclip;
    xclip.start(BALOHRAF_XCLIP,
                {"-display", server.display(), "-selection", "clipboard", "-o", "-t", format});
    if (!xclip.waitForFinished(10000) || xclip.exitStatus() != QProcess::NormalExit ||
        xclip.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Waits until the clipboard's text holds `row`.
bool ClipboardTextHolds(const XServer& server, const QString& row) {
    return QTest::qWaitFor(
        [&] {
            const std::optional<QString> text = ReadClipboard(server, "text/plain");
            return text && text->contains(row);
        },
        10000);
}

TEST(XvfbClipboard, CopiedResultsPasteAsTextAndAsAnHtmlTableByShortcutMenuAndMenuKey) {
    XServer server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    QProcessEnvironment locale;
    locale.insert("LC_ALL", "C.UTF-8"); // a "." separator
    ProgramWindow program(server, BALOHRAF_PROGRAM, {}, locale);
    ASSERT_TRUE(program.WaitUntilShown(20s)) << "no window painted";
    program.Activate();
    const test_tables::WorkedExample& example = test_tables::Example();
    for (const std::string& count : example.countTexts) {
        ASSERT_TRUE(program.Type(QString::fromStdString(count)));
        ASSERT_TRUE(program.Key("Tab"));
    }
    ASSERT_TRUE(program.Key("ctrl+shift+c"));
    const QString mean = QString::fromStdString(example.Text("mean_grade"));
    ASSERT_TRUE(ClipboardTextHolds(server, "середній бал\t" + mean + "\n"));
    const QString text = *ReadClipboard(server, "text/plain");
    EXPECT_TRUE(text.startsWith("показник\tзначення\nкількість учнів, бал 1\t" +
                                QString::fromStdString(example.countTexts[0]) + "\n"));
    EXPECT_TRUE(text.endsWith("коефіцієнт якості\t" +
                              QString::fromStdString(example.Text("quality_coefficient")) + "\n"));
    EXPECT_EQ(text.count('\n'), 1 + 12 + 25);
    const std::optional<QString> html = ReadClipboard(server, "text/html");
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->contains("<table"));
    EXPECT_EQ(html->count("<tr>"), 1 + 12 + 25);
    EXPECT_TRUE(html->contains("<td>середній бал</td><td align=\"right\">" + mean + "</td>"));

    // The menu of the window's background, its second item (after the paste); then the menu
    // key on a button.
    ASSERT_TRUE(program.Click({144 + 12, 56 + 12})); // grade 1's "+1": "1"
    ASSERT_TRUE(program.RightClick({60, 420}));
    ASSERT_TRUE(program.Key("Down"));
    ASSERT_TRUE(program.Key("Down"));
    ASSERT_TRUE(program.Key("Return"));
    EXPECT_TRUE(ClipboardTextHolds(server, "кількість учнів, бал 1\t1\n"));
    ASSERT_TRUE(program.Click({144 + 12, 56 + 12})); // "2", and the focus on the button
    for (const char* key : {"Menu", "Down", "Down", "Return"})
        ASSERT_TRUE(program.Key(key));
    EXPECT_TRUE(ClipboardTextHolds(server, "кількість учнів, бал 1\t2\n"));

    EXPECT_EQ(program.CloseAndWait(10s), std::optional<int>(0));
}

// Puts the text on the server's clipboard: xclip keeps offering it from the background until
// another program takes the clipboard or the server ends.
bool SetClipboard(const XServer& server, const QString& text) {
    QTemporaryDir folder;
    QFile file(folder.filePath("clipboard.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) return false;
    file.close();
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.start(BALOHRAF_XCLIP,
                {"-display", server.display(), "-selection", "clipboard", "-i", file.fileName()});
    if (!xclip.waitForFinished(10000) || xclip.exitCode() != 0) return false;
    return QTest::qWaitFor([&] { return ReadClipboard(server, "text/plain") == text; }, 10000);
}

// A journal's page pasted by Ctrl+Shift+V: its preview, then the counts written, then a report
// whose heading says how many of the class wrote, all through the program's own dialogs.
TEST(XvfbPaste, AJournalsPagePastesThroughThePreviewIntoTheCountsAndTheReportsHeading) {
    XServer server;
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    QTemporaryDir home;
    QProcessEnvironment environment;
    environment.insert("LC_ALL", "C.UTF-8"); // a "." separator
    // The file dialog opens there, and the kept heading goes there.
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    ProgramWindow program(server, BALOHRAF_PROGRAM, {}, environment);
    ASSERT_TRUE(program.WaitUntilShown(20s)) << "no window painted";
    ASSERT_TRUE(SetClipboard(server, QString::fromUtf8(kJournalTable)));

    program.Activate();
    ASSERT_TRUE(program.Key("ctrl+shift+v"));
    const QString preview = QStringLiteral("Вставити оцінки учнів");
    ASSERT_TRUE(program.WaitForDialog(preview, 10s)) << "no preview";
    // What it shows, as its Ctrl+C copies it.
    ASSERT_TRUE(program.Key("ctrl+c"));
    ASSERT_TRUE(ClipboardTextHolds(server, kJournalAbsent));
    QStringList counts;
    for (const char* count : kJournalCounts)
        counts << count;
    EXPECT_EQ(*ReadClipboard(server, "text/plain"),
              preview + "\n" + kJournalIntro + "\nБал\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n" +
                  "Учнів\t" + counts.join('\t') + "\n" + kJournalAbsent + "\n" + kJournalSkipped +
                  "\n");
    ASSERT_TRUE(program.Key("Return")); // «Гаразд», the default
    ASSERT_TRUE(program.WaitUntilClosed(preview, 10s));

    // The twelve counts, as the results' copy reads them from the fields.
    program.Activate();
    ASSERT_TRUE(program.Key("ctrl+shift+c"));
    ASSERT_TRUE(ClipboardTextHolds(server, "кількість учнів, бал 12\t1\n"));
    const QString table = *ReadClipboard(server, "text/plain");
    for (int g = 1; g <= 12; ++g)
        EXPECT_TRUE(
            table.contains(QString("кількість учнів, бал %1\t%2\n").arg(g).arg(counts[g - 1])))
            << g;
    EXPECT_TRUE(table.contains("писали роботу\t28.00\n"));

    // Saved, the heading's last line filled in with the pupils the paste read.
    ASSERT_TRUE(program.Key("ctrl+s"));
    ASSERT_TRUE(program.WaitForDialog("Заголовок звіту", 10s)) << "no heading dialog";
    ASSERT_TRUE(program.Key("Return"));
    ASSERT_TRUE(program.WaitForDialog("Зберегти звіт у PDF", 10s)) << "no file dialog";
    ASSERT_TRUE(program.Key("ctrl+a"));
    ASSERT_TRUE(program.Type("report.pdf"));
    ASSERT_TRUE(program.Key("Return"));
    const QString pdf = home.filePath("report.pdf");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, 10000)) << "no PDF";
    QProcess pdftotext;
    pdftotext.start(BALOHRAF_PDFTOTEXT, {"-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Писали роботу: 28 з 30 (93.30 %)")) << text.toStdString();
    // Not kept: the heading had no other line, so the program keeps no file at all.
    EXPECT_FALSE(QFile::exists(home.filePath(".config/balohraf/balohraf.conf")));

    EXPECT_EQ(program.CloseAndWait(10s), std::optional<int>(0));
}

} // namespace
} // namespace balohraf::testing

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
