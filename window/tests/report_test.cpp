// The report commands on the real window: what they compute and copy, the context menu and
// the shortcuts that reach them, the files they write or fail to write, the heading dialog
// and what it keeps, and the teachers' help.
#include "help.h"
#include "report_fixture.h"
#include "report_heading.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>

#include <cerrno>

#include <sys/stat.h>

namespace balohraf {
// Readable failure messages for a heading.
inline void PrintTo(const ReportHeading& h, std::ostream* os) {
    *os << '{';
    // Comparing the address with that of the first line tells whether a comma is due. A line
    // longer than 40 characters is cut and followed by its length, so a school of 300 letters
    // prints as its first 40, then "… (300)", and a failed comparison stays short.
    for (const QString* line : {&h.school, &h.group, &h.subject, &h.date, &h.teacher})
        *os << (line == &h.school ? "" : ", ") << '"'
            << (line->size() > 40 ? line->left(40) + "… (" + QString::number(line->size()) + ")"
                                  : *line)
                   .toStdString()
            << '"';
    *os << '}';
}
} // namespace balohraf

namespace balohraf::testing {
namespace {

// The clipboard's table for the worked example under a "," separator: each count and result
// with its caption.
QString ExampleTable() {
    // In the order in which Texts gives the example's results, since the two lists are joined by
    // index alone. There are 25 captions: 12 percentages by grade, 4 level counts, the number who
    // wrote the work, 4 level percentages, the mean and 3 coefficients. A result added or moved
    // there needs the same change here.
    const char* const captions[] = {"відсотки, бал 1",
                                    "відсотки, бал 2",
                                    "відсотки, бал 3",
                                    "відсотки, бал 4",
                                    "відсотки, бал 5",
                                    "відсотки, бал 6",
                                    "відсотки, бал 7",
                                    "відсотки, бал 8",
                                    "відсотки, бал 9",
                                    "відсотки, бал 10",
                                    "відсотки, бал 11",
                                    "відсотки, бал 12",
                                    "кількість, початковий рівень",
                                    "кількість, середній рівень",
                                    "кількість, достатній рівень",
                                    "кількість, високий рівень",
                                    "писали роботу",
                                    "відсотки, початковий рівень",
                                    "відсотки, середній рівень",
                                    "відсотки, достатній рівень",
                                    "відсотки, високий рівень",
                                    "середній бал",
                                    "коефіцієнт результативності",
                                    "коефіцієнт навченості",
                                    "коефіцієнт якості"};
    QString table = "показник\tзначення\n";
    // Grades run from 1 and the list from 0, so grade 8 takes its count from index 7.
    for (int g = 1; g <= 12; ++g)
        table += QString("кількість учнів, бал %1\t%2\n").arg(g).arg(ExampleCounts()[g - 1]);
    const QStringList texts = QStrings(test_tables::Example().Texts(","));
    // The result rows follow the 12 count rows. Nothing checks the caption index, so there must be
    // at least as many captions as texts.
    for (qsizetype i = 0; i < texts.size(); ++i)
        table += QString::fromUtf8(captions[i]) + "\t" + texts[i] + "\n";
    return table;
}

// The captions from the top of the menu down, without its separators. kCommands has the same
// order, and the tests use one index for both.
const QStringList kMenuItems = {"Вставити оцінки учнів…", "Копіювати результати",
                                "Зберегти звіт у PDF…", "Друкувати звіт…", "Довідка"};
// Walked by index beside kMenuItems and the list of shortcuts, so a new command must take the same
// place in each of them.
constexpr ReportCommand kCommands[] = {ReportCommand::PasteGrades, ReportCommand::Copy,
                                       ReportCommand::SavePdf, ReportCommand::Print,
                                       ReportCommand::Help};

QString ClipboardText() {
    return QApplication::clipboard()->text();
}

// Null both when no popup is open and when the open one is not a menu, so a check for null covers
// either case.
QMenu* OpenPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Popups can be stacked, a submenu over its menu, so closing goes on until none is active. A menu
// left open would take the mouse and the keys meant for the next step of a test.
void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// A right click, as the window system turns it into a context menu request.
void RightClick(QWidget* widget, QPoint at) {
    // The event carries the point twice, in the widget's own coordinates and on the screen, where
    // the menu is placed. sendEvent delivers it before it returns, so callers can look for the
    // popup straight away.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

// The menu key, which asks the widget with the focus for its context menu.
void MenuKey() {
    // Some widget must have the focus, as the pointer is used unchecked. The centre of that widget
    // stands in for the mouse position, which a keyboard request does not have.
    QWidget* focus = QApplication::focusWidget();
    const QPoint at = focus->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &event);
}

// Runs the same counts through Compute and through a GradeReport made from the form, then compares
// each result with the text in its field. The two ways must agree to the last character, under a
// decimal point and under a decimal comma.
TEST_F(ReportTest, TheReportHoldsWhatComputeWritesUnderEitherSeparator) {
    for (const char32_t separator : {U'.', U','}) {
        SCOPED_TRACE(int(separator));
        UseSeparator(separator);
        // Spellings that read as numbers but are not written back the same way. Grades 4 and 5
        // hold one half-number under each separator, so one of the two is unreadable in either
        // round: with "," the "2.5" of grade 5 becomes "1", and with "." the "2,5" of grade 4
        // does.
        EnterCounts({"0", " 2", "1e1", "2,5", "2.5", "0", "7", "0", "1", "0", "0", "3"});
        const QString decimal = separator == U',' ? "2,5" : "2.5";
        Prepare(separator == U',' ? 5 : 4, "1"); // the other one would not read
        Click(Button(1));
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
        // Built from the count fields as they stand after Compute, with the form's own number
        // format, so a difference below can come only from the computing or the writing of
        // results.
        const GradeReport report(form->ReadCounts(), form->Numbers());
        for (const GradeResultInfo& info : kGradeResults)
            EXPECT_EQ(report.Text(info.result), Text(info.field)) << info.key;
        // Counts as the window writes them: a step leaves " 2" as "2", "1e1" as "10".
        EXPECT_EQ(report.CountText(2), "2");
        EXPECT_EQ(report.CountText(3), "10");
        EXPECT_EQ(report.CountText(separator == U',' ? 4 : 5), decimal);
    }
}

TEST_F(ReportTest, CopyPutsTheTableOnTheClipboardAsTextAndAsAnHtmlTable) {
    UseSeparator(U',');
    EnterCounts(ExampleCounts());
    // The result fields are never read: these are not what Compute would write.
    Prepare(33, "99");
    // Text that is no number at all: were the result fields read by Copy, it would end in an error
    // box or in the table.
    Prepare(13, "x");
    Press(ReportCommand::Copy);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), ExampleTable());
    ASSERT_TRUE(data->hasHtml());
    // The HTML is loaded into a document and checked cell by cell, so the test depends on the
    // table it describes and not on how its tags are written.
    QTextDocument document;
    document.setHtml(data->html());
    QTextTable* table = QTextCursor(&document).currentTable();
    // An empty block can stand before the table, and then the cursor at the start is in no table.
    // The blocks are walked until one lies inside a table, and table stays null if none does.
    for (QTextBlock block = document.begin(); !table && block.isValid(); block = block.next())
        table = QTextCursor(block).currentTable();
    ASSERT_NE(table, nullptr);
    // The text form gives the expected cells, so both clipboard formats are held to the same rows.
    // The table ends in a newline, which would give an extra empty row if empty parts were kept.
    const QStringList rows = ExampleTable().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(table->rows(), rows.size());
    ASSERT_EQ(table->columns(), 2);
    for (int r = 0; r < table->rows(); ++r) {
        const QStringList cells = rows[r].split('\t');
        for (int c = 0; c < 2; ++c) {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            // Moving the end of the selection while its anchor stays at the first position selects
            // the whole cell. A cell of two paragraphs would have a separator in its text and fail
            // the comparison.
            cell.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                             QTextCursor::KeepAnchor);
            EXPECT_EQ(cell.selectedText(), cells[c]) << r << ", " << c;
        }
    }
}

TEST_F(ReportTest, TheFieldsKeepTheirOwnCopyAndPaste) {
    EnterCounts(ExampleCounts());
    // Entering by Tab selects the whole field, which Ctrl+C needs: without a selection a line edit
    // copies nothing. In field 8 the paste likewise replaces the old count instead of adding to
    // it.
    TabInto(7);
    ASSERT_EQ(Edit(7)->selectedText(), "6");
    QTest::keyClick(Edit(7), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "6");
    TabInto(8);
    QTest::keyClick(Edit(8), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(8), "6");
    // From inside a field the shortcut copies the results.
    QTest::keyClick(Edit(8), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ClipboardText().startsWith("показник\tзначення\n"));
    // Grade 8 shows the 6 just pasted, so the copy is made from the fields as they are now and not
    // from the counts entered first.
    EXPECT_TRUE(ClipboardText().contains("кількість учнів, бал 8\t6\n"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

// The commands read the counts just as Compute does and must fail with the same message. The
// failure has to come before the heading is asked for, the clipboard is touched or a file is made.
TEST_F(ReportTest, ACountComputeCannotReadShowsComputesBoxAndMakesNoReport) {
    const struct {
        const char* text;
        const char* box;
    } cases[] = {
        {"abc", "'abc' is not a valid floating point value."},
        {"1e400", "Floating point overflow."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EnterCounts(ExampleCounts());
        Prepare(5, c.text); // unchecked: Compute and the commands stay enabled
        boxes.clear();
        Click(Button(1));
        // Comparing the whole list also checks the number of boxes: a second message would fail
        // here, as it would after each command below.
        ASSERT_EQ(boxes, QStringList{c.box});
        for (const ReportCommand command :
             {ReportCommand::Copy, ReportCommand::SavePdf, ReportCommand::Print}) {
            // A known text goes on the clipboard before each command, so that a command which
            // cleared or replaced it is noticed.
            QApplication::clipboard()->setText("before");
            boxes.clear();
            Press(command);
            EXPECT_EQ(boxes, QStringList{c.box}) << int(command);
            EXPECT_EQ(ClipboardText(), "before");
        }
        // The count is not reset between the two cases, so zero here means that no command of
        // either case got as far as the heading.
        EXPECT_EQ(headingsAsked, 0);
        EXPECT_TRUE(Files().isEmpty()) << Files().join(", ").toStdString();
    }
    // Every count zero: Compute's invalid operation, and no report either.
    EnterCounts(QStringList(12, "0"));
    boxes.clear();
    Press(ReportCommand::SavePdf);
    EXPECT_EQ(boxes, QStringList{"Invalid floating point operation."});
    EXPECT_TRUE(Files().isEmpty());
}

// A negative count is held back earlier than an unreadable one: the actions are disabled, so
// pressing their shortcuts shows no box at all.
TEST_F(ReportTest, ANegativeCountDisablesCopySaveAndPrintAsItDisablesCompute) {
    EnterCounts(ExampleCounts());
    Click(Button(17)); // grade 3's "-1", twice: "-1"
    Click(Button(17));
    ASSERT_EQ(Text(3), "-1");
    ASSERT_FALSE(ComputeEnabled());
    for (const ReportCommand command :
         {ReportCommand::Copy, ReportCommand::SavePdf, ReportCommand::Print})
        EXPECT_FALSE(Action(command)->isEnabled()) << int(command);
    // Help uses no counts, so it has to stay available while the counts are wrong.
    EXPECT_TRUE(Action(ReportCommand::Help)->isEnabled());
    QApplication::clipboard()->setText("before");
    // The disabled state is tried as well as read: the commands are pressed, and the clipboard,
    // the heading count and the boxes must show that nothing ran.
    for (const ReportCommand command :
         {ReportCommand::Copy, ReportCommand::SavePdf, ReportCommand::Print})
        Press(command);
    EXPECT_EQ(ClipboardText(), "before");
    EXPECT_EQ(headingsAsked, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // One step up takes grade 3 from -1 to 0. Zero is allowed, so this one click must enable
    // Compute and the commands again.
    Click(Button(16)); // its "+1"
    ASSERT_TRUE(ComputeEnabled());
    for (const ReportCommand command : kCommands)
        EXPECT_TRUE(Action(command)->isEnabled()) << int(command);
}

TEST_F(ReportTest, SaveAsksForTheHeadingThenTheFileAndWritesAPdfThere) {
    EnterCounts(ExampleCounts());
    Press(ReportCommand::SavePdf);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_EQ(headingsAsked, 1);
    ASSERT_EQ(pathAskedFor.size(), 1u);
    // The file question is given the heading just answered, which fixes the order of the two
    // questions.
    EXPECT_EQ(pathAskedFor[0], *heading);
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // A PDF ends with this marker, so a file cut short while being written would fail here though
    // it begins correctly. Trimming allows for a line end after the marker.
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(Files(), QStringList{"звіт.pdf"}); // nothing left beside it

    // Cancelled at either question: no file.
    ASSERT_TRUE(QFile::remove(pdfPath));
    // No heading stands for a cancelled first dialog. The file question must then not be asked, so
    // its count stays at 1.
    heading.reset();
    Press(ReportCommand::SavePdf);
    EXPECT_EQ(pathAskedFor.size(), 1u);
    heading = ReportHeading{};
    // An empty path stands for a cancelled file dialog. The heading is given again, so this time
    // the second question is reached and its count goes to 2.
    pdfPath.clear();
    Press(ReportCommand::SavePdf);
    EXPECT_EQ(pathAskedFor.size(), 2u);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ReportTest, AFailedSaveShowsTheReasonAndTheWindowStaysUsable) {
    EnterCounts(ExampleCounts());
    // A folder without write permission; for root, who may write anywhere else, the kernel's
    // own /sys, where nobody may create a file.
    const QString folder = files.filePath("лише для читання");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QString unwritable = folder;
    // Each folder is tried by making a file in it, and the first that refuses is used. For an
    // ordinary user that is the folder just made. Root can write there despite its permissions, so
    // the loop goes on to /sys, and if even that accepts a file the test is skipped.
    for (const QString& candidate : {folder, QStringLiteral("/sys")}) {
        QFile probe(candidate + "/probe");
        unwritable = candidate;
        if (!probe.open(QIODevice::WriteOnly)) break;
        probe.remove();
        if (candidate == "/sys") GTEST_SKIP() << "every folder is writable here";
    }
    pdfPath = unwritable + "/звіт.pdf";
    Press(ReportCommand::SavePdf);
    // The box names the full path and the system's own reason for a refused permission.
    // qt_error_string gives that reason in whatever language the system uses, so the test does not
    // spell it out.
    EXPECT_EQ(boxes, QStringList{"Не вдалося зберегти звіт у файл «" + pdfPath +
                                 "»: " + qt_error_string(EACCES) + "."});
    EXPECT_FALSE(QFile::exists(pdfPath));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    boxes.clear();
    // After the failure the window is used in earnest: it computes, takes a typed count and saves
    // to a folder that can be written, all without a further box.
    Click(Button(1));
    EXPECT_EQ(Text(33), ExampleText("mean_grade"));
    TypeInto(1, "2");
    EXPECT_TRUE(ComputeEnabled());
    pdfPath = files.filePath("звіт.pdf");
    Press(ReportCommand::SavePdf);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(QFile::exists(pdfPath));
}

TEST_F(ReportTest, PrintOffersAnA4PageAndPrintsThere) {
    EnterCounts(ExampleCounts());
    Press(ReportCommand::Print);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_EQ(headingsAsked, 1);
    EXPECT_EQ(offeredPageSize, QPageSize::A4);
    QFile printed(printPath);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF-"));

    // The first print is removed, so that a file found after the refused dialog could only have
    // come from the second command.
    ASSERT_TRUE(QFile::remove(printPath));
    printAccepted = false;
    Press(ReportCommand::Print);
    EXPECT_FALSE(QFile::exists(printPath));
}

TEST_F(ReportTest, TheBackgroundLabelsAndButtonsOpenTheMenuAndTheFieldsTheirOwn) {
    // Made on first use, not at start-up.
    EXPECT_EQ(form->ContextMenu(), nullptr);
    // The fields' parent is the surface the controls lie on, and the points below are in its
    // coordinates. For a label or a button they are in that control's own.
    QWidget* client = Edit(1)->parentWidget();
    const struct {
        QWidget* widget;
        QPoint at;
    } ours[] = {
        {client, {350, 205}}, // the yellow background
        {client, {600, 460}}, // below every control
        {Control<QLabel>("Label23"), {20, 7}},
        {Control<QLabel>("Label1"), {3, 7}},
        {Button(26), {20, 20}},
    };
    for (const auto& c : ours) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        RightClick(c.widget, c.at);
        QMenu* menu = OpenPopup();
        ASSERT_NE(menu, nullptr);
        // One menu serves every place: made by the first right click, it is the same object for
        // the ones that follow.
        EXPECT_EQ(menu, form->ContextMenu());
        QStringList items;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator()) items << action->text();
        EXPECT_EQ(items, kMenuItems);
        ClosePopups();
    }
    RightClick(Edit(5), {10, 10});
    QMenu* fieldMenu = OpenPopup();
    ASSERT_NE(fieldMenu, nullptr);
    // A field keeps the edit menu that Qt gives it, so a right click there must not open the
    // window's menu.
    EXPECT_NE(fieldMenu, form->ContextMenu());
    EXPECT_TRUE(fieldMenu->actions().size() > 4); // undo, cut, copy, paste, ...
    ClosePopups();
}

TEST_F(ReportTest, EveryItemIsReachableByKeyboardThroughTheMenu) {
    EnterCounts(ExampleCounts());
    // Shift+Tab from Edit1 reaches the last control, Button26.
    QTest::keyClick(Edit(1), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), Button(26));
    for (int item = 0; item < kReportCommandCount; ++item) {
        SCOPED_TRACE(item);
        QApplication::clipboard()->setText("before");
        MenuKey();
        QMenu* menu = OpenPopup();
        ASSERT_EQ(menu, form->ContextMenu());
        // A menu opened from the keyboard starts with no item chosen, so the first Down reaches
        // item 0 and item 2 takes three. Separators are passed over and need no press of their
        // own.
        for (int down = 0; down <= item; ++down)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), Action(kCommands[item]));
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_EQ(OpenPopup(), nullptr);
        EXPECT_EQ(ClipboardText() != "before", item == 0);
        EXPECT_EQ(QFile::exists(pdfPath), item >= 1);
        EXPECT_EQ(QFile::exists(printPath), item >= 2);
        EXPECT_EQ(form->HelpWindow() && form->HelpWindow()->isVisible(), item == 3);
        // An item can open a window that takes the activation. MenuKey asks the widget with the
        // focus, so the form is made active again before the next round.
        QApplication::setActiveWindow(form.get());
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

TEST_F(ReportTest, EachItemHasItsShortcutShownAndWorkingWindowWide) {
    // In the order of kCommands, with one entry for each command, since the loop below reads both
    // lists by the same index.
    const QKeySequence keys[] = {QKeySequence("Ctrl+Shift+V"), QKeySequence("Ctrl+Shift+C"),
                                 QKeySequence("Ctrl+S"), QKeySequence("Ctrl+P"),
                                 QKeySequence("F1")};
    EnterCounts(ExampleCounts());
    for (int item = 0; item < kReportCommandCount; ++item) {
        QAction* action = Action(kCommands[item]);
        EXPECT_EQ(action->shortcut(), keys[item]);
        // With this context a shortcut works wherever the focus is in the window, which the key
        // presses from a field and from a button then try out.
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu());
    }
    // From a field, from a button.
    TabInto(4);
    QApplication::clipboard()->setText("before");
    QTest::keyClick(Edit(4), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ClipboardText().contains("середній бал\t" + ExampleText("mean_grade") + "\n"));
    QTest::keyClick(Edit(4), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(pdfPath));
    Button(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Button(1), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(printPath));
    QTest::keyClick(Button(1), Qt::Key_F1);
    ASSERT_NE(form->HelpWindow(), nullptr);
    EXPECT_TRUE(form->HelpWindow()->isVisible());
    // Field 4 had the focus for two of the shortcuts and still holds its example count, so the
    // actions took those keys before the field could.
    EXPECT_EQ(Text(4), "2"); // no key reached the field as text
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

TEST_F(ReportTest, TheMenuAndItsItemsHaveSpokenNames) {
    RightClick(Edit(1)->parentWidget(), {350, 205});
    QMenu* menu = OpenPopup();
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Звіт і довідка");
    EXPECT_FALSE(spoken->text(QAccessible::Description).isEmpty());
    QStringList names;
    // A screen reader sees the separators as children too. They have no name, so they are left out
    // before the names are compared with the captions.
    for (int i = 0; i < spoken->childCount(); ++i) {
        QAccessibleInterface* item = spoken->child(i);
        if (item->role() == QAccessible::Separator) continue;
        names << item->text(QAccessible::Name);
        EXPECT_FALSE(item->text(QAccessible::Accelerator).isEmpty()) << i;
    }
    EXPECT_EQ(names, kMenuItems);
    ClosePopups();
}

TEST_F(ReportTest, F1ShowsTheTeachersHelpWhichNamesEveryItemItsShortcutAndEveryMessage) {
    QTest::keyClick(Edit(1), Qt::Key_F1);
    QDialog* help = form->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto* browser = help->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    // The help is read as the teacher sees it, after its Markdown has been turned into text, and
    // each caption and shortcut is taken from the live action. Renaming an item or changing its
    // keys without changing the help fails here.
    const QString text = browser->toPlainText();
    for (int item = 0; item < kReportCommandCount; ++item) {
        const QAction* action = Action(kCommands[item]);
        EXPECT_TRUE(text.contains("«" + action->text() + "»")) << item;
        EXPECT_TRUE(text.contains(action->shortcut().toString(QKeySequence::NativeText))) << item;
    }
    // The last two are only the fixed beginnings of their messages, because the file name and the
    // reason after them vary.
    for (const char* message : {"'abc' is not a valid floating point value.",
                                "Invalid floating point operation.", "Floating point overflow.",
                                "Не вдалося зберегти звіт у файл", "Не вдалося надрукувати звіт"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(message))) << message;
    // Shown again, not made again.
    help->close();
    QTest::keyClick(Edit(1), Qt::Key_F1);
    EXPECT_EQ(form->HelpWindow(), help);
    EXPECT_TRUE(help->isVisible());
}

// The help the program shows, its source file and the teachers' section of the README must be one
// text. The first two are compared whole, the README line by line so that a failure names the
// line.
TEST(Help, IsTheReadmesSectionForTeachers) {
    QFile file(BALOHRAF_TEACHERS_HELP), readme(BALOHRAF_README);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    EXPECT_EQ(HelpMarkdown(), help);
    ASSERT_TRUE(help.startsWith("## Для вчителя\n"));
    // The section runs from its heading to the next heading of its level.
    const QString text = QString::fromUtf8(readme.readAll());
    // The newline in front ties the match to the start of a line, so start is the place of that
    // newline and the section itself begins one character later.
    const qsizetype start = text.indexOf("\n## Для вчителя\n");
    ASSERT_GE(start, 0);
    // Searching from start + 1 passes over the section's own heading. The space after the two
    // signs keeps a "###" heading inside the section from ending it. The section may not be the
    // README's last, as the assertion below needs a next heading.
    const qsizetype end = text.indexOf("\n## ", start + 1);
    ASSERT_GT(end, start);
    // The newline just before the next heading is left out. With start 10 and end 50 this takes
    // the 39 characters from 11 to 49, so a blank line before that heading leaves the section
    // ending in one newline, as the file does.
    const QStringList section = text.mid(start + 1, end - start - 1).split('\n');
    const QStringList lines = help.split('\n');
    // Going to the longer of the two shows missing lines at the end as "(none)" against the text
    // of the other side.
    for (qsizetype i = 0; i < std::max(section.size(), lines.size()); ++i) {
        ASSERT_EQ(section.value(i, "(none)"), lines.value(i, "(none)"))
            << "README.md's section for teachers differs from docs/teachers.uk.md on its line "
            << i + 1;
    }
}

// --- The heading dialog ----------------------------------------------------------------

class HeadingTest : public ::testing::Test {
protected:
    // Removed before and after each test, so none starts from a heading that another one kept.
    void SetUp() override { QFile::remove(SettingsFile()); }
    void TearDown() override { QFile::remove(SettingsFile()); }
    // QSettings itself is asked for the name, so the tests look where the platform puts a user's
    // settings. Making the object also reads a file that is already there.
    static QString SettingsFile() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "balohraf", "balohraf")
            .fileName();
    }
};

// A fixed day, so the date expected from RememberedHeading is "12.03.2026" whenever the tests run.
const QDate kToday(2026, 3, 12);

TEST_F(HeadingTest, KeepsTheLinesButTheDateAndNothingUntilOneIsFilledIn) {
    ASSERT_TRUE(SettingsFile().endsWith("/balohraf/balohraf.conf"));
    EXPECT_EQ(RememberedHeading(kToday), (ReportHeading{"", "", "", "12.03.2026", ""}));
    // A line of spaces counts as empty, and the date alone is no reason to keep anything, so no
    // file is made.
    RememberHeading({"", " ", "", "12.03.2026", ""});
    EXPECT_FALSE(QFile::exists(SettingsFile()));

    // Two changes are expected on the way back: the date is the day asked for and not the one
    // given here, and the teacher loses the spaces at both ends.
    RememberHeading({"Ліцей № 3", "7-А", "", "01.09.2025", " О. Коваленко "});
    EXPECT_TRUE(QFile::exists(SettingsFile()));
    EXPECT_EQ(RememberedHeading(kToday),
              (ReportHeading{"Ліцей № 3", "7-А", "", "12.03.2026", "О. Коваленко"}));
    // Emptied lines are forgotten.
    RememberHeading({"", "", "", "12.03.2026", ""});
    EXPECT_EQ(RememberedHeading(kToday), (ReportHeading{"", "", "", "12.03.2026", ""}));
}

// The dialog is not shown: its fields are set and read directly. Heading trims what was typed, and
// a cleared date stays empty instead of turning back into today's.
TEST_F(HeadingTest, TheDialogStartsFromWhatItIsGivenAndGivesWhatIsTyped) {
    ReportHeadingDialog dialog({"Ліцей № 3", "7-А", "", "12.03.2026", ""});
    EXPECT_EQ(dialog.windowTitle(), "Заголовок звіту");
    EXPECT_EQ(dialog.Field(ReportHeadingDialog::School)->text(), "Ліцей № 3");
    EXPECT_EQ(dialog.Field(ReportHeadingDialog::Date)->text(), "12.03.2026");
    EXPECT_EQ(dialog.OkButton()->text(), "Гаразд");
    dialog.Field(ReportHeadingDialog::Subject)->setText(" Фізика ");
    dialog.Field(ReportHeadingDialog::Date)->clear();
    EXPECT_EQ(dialog.Heading(), (ReportHeading{"Ліцей № 3", "7-А", "Фізика", "", ""}));
    for (const ReportHeadingDialog::Line line :
         {ReportHeadingDialog::School, ReportHeadingDialog::Group, ReportHeadingDialog::Subject,
          ReportHeadingDialog::Date, ReportHeadingDialog::Teacher})
        EXPECT_FALSE(dialog.Field(line)->accessibleName().isEmpty()) << int(line);
}

// Answers the modal dialog the next exec() shows.
void AnswerHeadingDialog(std::function<void(ReportHeadingDialog&)> answer) {
    // Must be called before the dialog is opened. exec() does not return until the dialog is
    // answered, so the answer is queued here and runs once the dialog's own event loop has
    // started.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<ReportHeadingDialog*>(QApplication::activeModalWidget());
        // Another modal window in its place is closed, since its exec() would otherwise wait for
        // ever and the failure just added would not be reported.
        if (!dialog) {
            ADD_FAILURE() << "no heading dialog";
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        answer(*dialog);
    });
}

TEST_F(HeadingTest, AskingKeepsWhatOkGivesAndNothingOnCancel) {
    // Taken before the dialog fills in its date, so a run that passes midnight still matches one
    // of the two days.
    const QDate before = QDate::currentDate();
    AnswerHeadingDialog([before](ReportHeadingDialog& dialog) {
        // Today, whichever day it is by now.
        const QString date = dialog.Field(ReportHeadingDialog::Date)->text();
        EXPECT_TRUE(date == HeadingDate(before) || date == HeadingDate(QDate::currentDate()))
            << date.toStdString();
        dialog.Field(ReportHeadingDialog::School)->setText("Гімназія № 1");
        dialog.reject();
    });
    EXPECT_EQ(AskReportHeading(nullptr), std::nullopt);
    EXPECT_FALSE(QFile::exists(SettingsFile()));

    AnswerHeadingDialog([](ReportHeadingDialog& dialog) {
        dialog.Field(ReportHeadingDialog::School)->setText("Гімназія № 1");
        // The date is free text: a word that is no date is handed back as typed.
        dialog.Field(ReportHeadingDialog::Date)->setText("вересень");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    const std::optional<ReportHeading> given = AskReportHeading(nullptr);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->school, "Гімназія № 1");
    EXPECT_EQ(given->date, "вересень");
    EXPECT_EQ(RememberedHeading(kToday).school, "Гімназія № 1");
}

// The kept file as something else put it there: a corrupted one, one a user made by hand.
class KeptFileTest : public HeadingTest {
protected:
    // The largest file the program reads, 65536 bytes. The cases below stand on both sides of this
    // limit, so it has to change together with the program's.
    static constexpr qint64 kLargestRead = 64 * 1024;

    // The names once, before the test puts anything there: the fixture's own look-up reads
    // the file, and a FIFO there would keep it waiting.
    void SetUp() override {
        HeadingTest::SetUp();
        file = SettingsFile();
        folder = QFileInfo(file).path();
    }
    void TearDown() override {
        // The folder goes first. The base class looks the file name up again, which reads the
        // file, and a FIFO still there would stop the clean-up.
        QDir(folder).removeRecursively();
        HeadingTest::TearDown();
    }

    // A failed assertion here ends only this function, not the test that called it.
    static void Put(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        // The substitute text keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    QStringList Entries() const {
        // Hidden and System bring in names that begin with a dot, FIFOs and broken links, so a
        // temporary file left behind is seen too.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

    QString file, folder;
};

const ReportHeading kNothingKept{"", "", "", "12.03.2026", ""};

TEST_F(KeptFileTest, AFileLargerThanTheProgramWritesIsNotReadAtAll) {
    // The program's own lines, as it wrote them before, padded to a size by a line it does
    // not read.
    const QByteArray lines = "[heading]\nclass=7-А\nschool=Ліцей № 3\nteacher=О. Коваленко\n";
    // Fills up to exactly the size asked for, counting the last newline. If the start took 84
    // bytes, a size of 65536 would need 65451 letters: 84 + 65451 + 1.
    const auto padded = [&](qint64 size) {
        const QByteArray start = lines + "padding=";
        return start + QByteArray(size - start.size() - 1, 'x') + "\n";
    };
    const ReportHeading kept{"Ліцей № 3", "7-А", "", "12.03.2026", "О. Коваленко"};
    // Beyond the limit nothing is read, not even the good lines at the start of the file. The
    // oversized school is likewise dropped whole and not cut.
    const struct {
        const char* name;
        QByteArray bytes;
        ReportHeading read;
    } cases[] = {
        {"as written", lines, kept},
        {"at the limit", padded(kLargestRead), kept},
        {"a byte beyond", padded(kLargestRead + 1), kNothingKept},
        {"a megabyte school", "[heading]\nschool=" + QByteArray(1 << 20, 'x') + "\n", kNothingKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(file, c.bytes);
        EXPECT_EQ(RememberedHeading(kToday), c.read);
    }
}

TEST_F(KeptFileTest, EachLineIsCutToALengthAHeadingCanUseWhenReadAndWhenKept) {
    const QString clef = QString::fromUtf8("𝄞"); // one character, two UTF-16 code units
    // The limit is 300 UTF-16 code units. In the last case the letter and 149 clefs make 1 + 298 =
    // 299 units. The next clef would need units 300 and 301, so it is left out whole and the
    // result is one unit short of the limit.
    const struct {
        QString kept, read;
    } cases[] = {
        {QString(300, u'б'), QString(300, u'б')},
        {QString(1000, u'а'), QString(300, u'а')},
        {"a" + clef.repeated(200), "a" + clef.repeated(149)}, // never between its halves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept.size());
        Put(file, "[heading]\nschool=" + c.kept.toUtf8() + "\n");
        EXPECT_EQ(RememberedHeading(kToday).school, c.read);
    }

    // As much as the dialog's fields take, pasted into each: kept no longer either, so the file
    // stays one the program reads.
    const QString pasted(32767, u'ж');
    RememberHeading({pasted, pasted, pasted, "12.03.2026", pasted});
    // Four such lines uncut would be 4 × 32767 two-byte letters, 262136 bytes in UTF-8 and far
    // past the limit, so the program would refuse its own file the next time. Cut to 300 letters
    // each they are 2400 bytes.
    EXPECT_LE(QFileInfo(file).size(), kLargestRead);
    const QString cut(300, u'ж');
    EXPECT_EQ(RememberedHeading(kToday), (ReportHeading{cut, cut, cut, "12.03.2026", cut}));
}

TEST_F(KeptFileTest, AHeadingGivenReplacesAnOversizedFileThroughItsLinkAndNothingGivenLeavesIt) {
    // The file where a user keeps their settings, linked from the program's folder.
    const QString target = folder + "/збережене.conf";
    const QByteArray oversized = "[heading]\nschool=" + QByteArray(1 << 20, 'x') +
                                 "\nclass=7-А\n[other]\npadding=" + QByteArray(1 << 20, 'y') + "\n";
    Put(target, oversized);
    // Only the owner may read or write the file, and the mode is compared at the end to see that
    // replacing the contents did not open it to others.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    // The link holds a bare name, which is resolved from the folder of the link and so finds the
    // target beside it.
    ASSERT_TRUE(QFile::link("збережене.conf", file));

    // Only the date is filled in, so there is nothing to keep and the file must stay byte for byte
    // as it was.
    RememberHeading(kNothingKept);
    // Compared as a plain condition, because EXPECT_EQ would print both texts of two megabytes on
    // a failure.
    EXPECT_TRUE(Bytes(target) == oversized);

    // The old file is replaced and not added to: its class is gone because this heading has none,
    // and the small size checked below shows that the padding of the other section went too.
    RememberHeading({"Гімназія № 1", "", "Фізика", "01.09.2025", ""});
    EXPECT_EQ(RememberedHeading(kToday),
              (ReportHeading{"Гімназія № 1", "", "Фізика", "12.03.2026", ""}));
    EXPECT_LT(QFileInfo(target).size(), 1024);
    // The new text must reach the file behind the link. Replacing the link by a file would leave
    // the user's own settings file as it was.
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), target);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
    // The mask drops the bits for the kind of file and leaves the permissions, still those set
    // above.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(Entries(), QStringList({"balohraf.conf", "збережене.conf"}));
    QFile::remove(target);
}

TEST_F(KeptFileTest, WhatIsNotAFileIsNeitherReadNorReplaced) {
    // mkfifo does not make missing folders, and the set-up only works out the folder's name.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read, a FIFO would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_EQ(RememberedHeading(kToday), kNothingKept);
    RememberHeading({"Гімназія № 1", "", "", "12.03.2026", ""});
    // Keeping a heading must leave the FIFO in place: neither written to, which would wait for a
    // reader, nor replaced by an ordinary file.
    EXPECT_FALSE(QFileInfo(file).isFile());
    EXPECT_EQ(RememberedHeading(kToday), kNothingKept);
    EXPECT_EQ(Entries(), QStringList{"balohraf.conf"});
}

TEST_F(ReportTest, SavingWithTheProgramsOwnDialogsAsksForTheHeadingFirst) {
    // Takes away the answers the fixture gives in place of the dialogs, so the command opens the
    // program's own and AnswerHeadingDialog has a real one to cancel.
    ProgramPrompts()->report = {};
    EnterCounts(ExampleCounts());
    bool asked = false;
    AnswerHeadingDialog([&](ReportHeadingDialog& dialog) {
        asked = true;
        dialog.reject();
    });
    Press(ReportCommand::SavePdf);
    EXPECT_TRUE(asked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // no file dialog after a cancel
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
} // namespace balohraf::testing
