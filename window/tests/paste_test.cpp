// The paste command on the real window: the menu and the shortcut that reach it, the preview
// of a journal's page, what OK writes into the counts (with the checks' boxes as typing would
// show them), what Cancel and a clipboard without grades leave; and the heading dialog's
// «Учнів у класі» line it fills, which the report says and the settings never keep.
#include "journal_table.h"
#include "paste_preview.h"
#include "report_fixture.h"
#include "report_heading.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTimer>

#include <functional>

namespace balohraf::testing {
namespace {

QString ClipboardText() {
    return QApplication::clipboard()->text();
}

QStringList Words(const QString& text) {
    return text.split(' ', Qt::SkipEmptyParts);
}

// The expected counts as a list of strings, grade 1 first, to be compared with the fields' texts
// and the preview's cells.
QStringList JournalCounts() {
    QStringList counts;
    for (const char* count : kJournalCounts)
        counts << count;
    return counts;
}

// Answers the modal dialog of that class the next exec() shows.
template <class Dialog> void AnswerModal(std::function<void(Dialog&)> answer) {
    // exec() blocks its caller, so the answer is queued first and runs inside the dialog's own
    // event loop. Call this before the command that opens the dialog. The answer is captured by
    // copy because this function has returned by then.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className();
            // A dialog of another class is closed, since its exec() would otherwise wait forever
            // and hang the test run.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        // The answer has to close the dialog itself, by a button or reject(), for exec() to
        // return.
        answer(*dialog);
    });
}

// By default a paste shows no dialog: the hook set here records the preview and answers with
// pasteAccepted. Tests of the real dialogs first call UseTheProgramsDialogs.
class PasteTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Set after the base class's SetUp, so that this answer is the one in force when the test
        // begins.
        ProgramPrompts()->paste = [this](QWidget*, const PastePreview& preview) {
            previews.push_back(preview);
            return pasteAccepted;
        };
        for (int n = 1; n <= 12; ++n)
            Prepare(n, "0");
    }

    // The program's own preview and heading dialogs, answered by AnswerModal.
    void UseTheProgramsDialogs() {
        // An empty function means that no answer is supplied, and the program then shows its own
        // dialog.
        ProgramPrompts()->paste = {};
        ProgramPrompts()->report.heading = {};
    }

    // As ReportTest's, with the window active again: the offscreen platform gives it back no
    // activation when a modal dialog of its own closes.
    void Press(ReportCommand command) {
        QApplication::setActiveWindow(form.get());
        // With no widget focused, a command would start from a state that a user at the window
        // does not have. A focus already in place is left alone.
        if (!QApplication::focusWidget()) Edit(1)->setFocus(Qt::OtherFocusReason);
        ReportTest::Press(command);
    }

    void PasteFromClipboard(const QString& text) {
        QApplication::clipboard()->setText(text);
        Press(ReportCommand::PasteGrades);
    }

    // One entry for each preview asked for, so an empty list shows that the paste ended before its
    // preview.
    std::vector<PastePreview> previews;
    bool pasteAccepted = true;
};

TEST_F(PasteTest, TheMenuOffersPasteFirstAndApartAndCtrlShiftVRunsItFromAFieldOrAButton) {
    QWidget* client = Edit(1)->parentWidget();
    // An empty spot of the client area: right of Edit37, which ends at x = 281, and above the
    // labels at y = 232. sendEvent delivers the request at once, so the menu exists when the next
    // line asks for it.
    const QPoint at(350, 205);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, client->mapToGlobal(at));
    QApplication::sendEvent(client, &request);
    QMenu* menu = form->ContextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (const QAction* action : menu->actions())
        items << (action->isSeparator() ? "—" : action->text());
    // Separators are written as a dash, so the comparison covers the grouping as well as the order
    // of the commands.
    EXPECT_EQ(items, QStringList({"Вставити оцінки учнів…", "—", "Копіювати результати",
                                  "Зберегти звіт у PDF…", "Друкувати звіт…", "—", "Довідка"}));
    EXPECT_EQ(menu->accessibleDescription(),
              "Вставлення оцінок, копіювання результатів, звіт у PDF, друк і довідка");
    menu->close();

    QAction* paste = Action(ReportCommand::PasteGrades);
    EXPECT_EQ(paste->shortcut(), QKeySequence("Ctrl+Shift+V"));
    EXPECT_FALSE(paste->statusTip().isEmpty());
    QApplication::clipboard()->setText(kJournalTable);
    // The preview is refused here, so the counts stay at 0. Text appearing in Edit4 could then
    // come only from the field's own paste.
    pasteAccepted = false;
    TabInto(4);
    QTest::keyClick(Edit(4), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(Text(4), "0"); // the field did not paste the table itself
    // A button has no paste of its own, so a second preview shows that the shortcut works from the
    // whole window and not just from a text field.
    Button(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Button(1), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(previews.size(), 2u);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

TEST_F(PasteTest, ThePreviewOfAJournalsPageCountsEachPupilsLastMark) {
    pasteAccepted = false;
    PasteFromClipboard(kJournalTable);
    ASSERT_EQ(previews.size(), 1u);
    const PastePreview& preview = previews[0];
    EXPECT_TRUE(preview.hasMarks);
    EXPECT_EQ(preview.intro, kJournalIntro);
    EXPECT_EQ(QStrings(preview.counts), JournalCounts());
    EXPECT_EQ(preview.absent, kJournalAbsent);
    EXPECT_EQ(preview.skipped, kJournalSkipped);
    // The class size is a text of its own, separate from the counts: 30 pupils are in the class,
    // while the counts add up to the 28 who wrote.
    EXPECT_EQ(preview.classSize, "30");

    // The dialog shows it as a table of two rows under its title.
    PastePreviewDialog dialog(preview);
    EXPECT_EQ(dialog.windowTitle(), "Вставити оцінки учнів");
    EXPECT_EQ(dialog.Intro()->text(), kJournalIntro);
    QStringList grades, counts;
    // Column 0 holds the row headings, so column n is grade n and thirteen columns cover the
    // twelve grades.
    for (int column = 0; column < 13; ++column) {
        grades << dialog.Cell(0, column)->text();
        counts << dialog.Cell(1, column)->text();
    }
    EXPECT_EQ(grades, Words("Бал 1 2 3 4 5 6 7 8 9 10 11 12"));
    EXPECT_EQ(counts, QStringList{"Учнів"} + JournalCounts());
    EXPECT_EQ(dialog.Absent()->text(), kJournalAbsent);
    ASSERT_NE(dialog.Skipped(), nullptr);
    EXPECT_EQ(dialog.Skipped()->text(), kJournalSkipped);
    EXPECT_EQ(dialog.OkButton()->text(), "Гаразд");
    EXPECT_EQ(dialog.CancelButton()->text(), "Скасувати");
    // Read aloud one by one, a count says its grade.
    QAccessibleInterface* seventh = QAccessible::queryAccessibleInterface(dialog.Cell(1, 7));
    // A cell's text is a bare number. Its accessible name adds the row and column headings,
    // without which a listener could not tell which grade a 5 belongs to.
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(seventh->text(QAccessible::Name), "Бал 7, Учнів: 5");
    // Ctrl+C copies what it says, as a message box copies its text.
    dialog.show();
    // The dialog is shown without exec(), so the test goes on running and can send it the key.
    QTest::keyClick(&dialog, Qt::Key_C, Qt::ControlModifier);
    // Each part ends with a line break, and the two table rows are joined by tabs, so they paste
    // into a spreadsheet as cells.
    EXPECT_EQ(ClipboardText(), "Вставити оцінки учнів\n" + QString(kJournalIntro) + "\n" +
                                   grades.join('\t') + "\n" + counts.join('\t') + "\n" +
                                   kJournalAbsent + "\n" + kJournalSkipped + "\n");

    // A column of grades skips no line, and says none.
    PastePreviewDialog column(DescribePaste("7\n8\nн\n", NumberText(U'.')));
    // With no skipped line the label does not exist at all, so callers must check for null before
    // reading it. The "н" is counted as one absence and not as a skipped line.
    EXPECT_EQ(column.Skipped(), nullptr);
    EXPECT_EQ(column.Absent()->text(), "Відсутні: 1");
}

TEST_F(PasteTest, OkWritesTheTwelveCountsAndCancelNothing) {
    UseTheProgramsDialogs();
    QApplication::clipboard()->setText(kJournalTable);
    // The answer is queued before Press, which does not return until the dialog has closed.
    AnswerModal<PastePreviewDialog>([](PastePreviewDialog& dialog) { dialog.reject(); });
    Press(ReportCommand::PasteGrades);
    // Cancel leaves both results of a paste alone: the twelve counts and the class size kept for
    // the report.
    EXPECT_EQ(Texts(1, 12), QStringList(12, "0"));
    EXPECT_TRUE(form->Report().PupilsInClass().isEmpty());

    AnswerModal<PastePreviewDialog>([](PastePreviewDialog& dialog) {
        EXPECT_EQ(dialog.Cell(1, 6)->text(), "5");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    Press(ReportCommand::PasteGrades);
    EXPECT_EQ(Texts(1, 12), JournalCounts());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(form->Report().PupilsInClass(), "30");
    Click(Button(1));
    // The sum of the pasted counts, in the two-decimal form the computation writes. It is less
    // than the class size of 30 set by the same paste.
    EXPECT_EQ(Text(37), "28.00"); // the pupils who wrote
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // Cancelled, another table leaves the counts and the class size as they were.
    QApplication::clipboard()->setText("1\n2\n3\n");
    AnswerModal<PastePreviewDialog>([](PastePreviewDialog& dialog) {
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    Press(ReportCommand::PasteGrades);
    EXPECT_EQ(Texts(1, 12), JournalCounts());
    EXPECT_EQ(form->Report().PupilsInClass(), "30");
}

// Each count is written as if it were typed, field by field: each change runs its field's
// check, which reads the twelve texts in its own order, the later fields still as they were;
// the first text that fails names the box.
TEST_F(PasteTest, EachWriteRunsItsFieldsCheckAsTypingWould) {
    const struct {
        int field;
        const char* text;
    } bad[] = {{7, "x7"}, {9, "x9"}};
    // A model of the twelve fields. The loop below replays the paste on it to work out which boxes
    // must appear, and in what order.
    QStringList texts(12, "0");
    for (const auto& b : bad) {
        Prepare(b.field, b.text);
        texts[b.field - 1] = b.text;
    }
    QStringList expected;
    for (int n = 1; n <= 12; ++n) {
        // Setting a field to the text it already has causes no change, so no check runs and no box
        // can come from it.
        if (texts[n - 1] == kJournalCounts[n - 1]) continue; // unchanged: no write, no check
        // The model is updated before the read order is walked, because the real check runs after
        // its field has changed and sees the new text.
        texts[n - 1] = kJournalCounts[n - 1];
        // Each field's check has its own order of reading, given as field numbers from 1. While
        // both bad texts stand, that order decides whether x7 or x9 is named. Once field 7 is
        // written only x9 can fail, and after field 9 nothing can.
        for (const int read : test_tables::ReadOrders()[n - 1]) {
            if (!texts[read - 1].startsWith('x')) continue;
            expected << "'" + texts[read - 1] + "' is not a valid floating point value.";
            // A check stops at its first bad text, so one write gives at most one box.
            break;
        }
    }
    // Both texts must be named somewhere in the replay. Otherwise the data would not exercise the
    // read orders, and the test would pass without showing much.
    ASSERT_TRUE(expected.contains("'x7' is not a valid floating point value."));
    ASSERT_TRUE(expected.contains("'x9' is not a valid floating point value."));

    PasteFromClipboard(kJournalTable);
    // Compares the number and order of the boxes too, so writing the fields in another order or
    // all at once would fail.
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(captions, QStringList(expected.size(), ApplicationTitle()));
    EXPECT_EQ(Texts(1, 12), JournalCounts());
    // The bad texts are gone after the last write, so the computation is available even though
    // boxes were shown on the way.
    EXPECT_TRUE(ComputeEnabled());
}

TEST_F(PasteTest, AClipboardWithoutAnyMarkSaysSoAndWritesNothing) {
    // White space alone counts as no text. In the other two cases there is text but no mark: 12.03
    // is a date, 0 and 13 lie outside 1 to 12, and 7.5 is not whole.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "У буфері обміну немає тексту"},
        {" \n\t\n", "У буфері обміну немає тексту"},
        {"Прізвище\tДата\nПетренко\t12.03\n", "У скопійованому тексті немає оцінок учнів"},
        {"0\t13\t7.5", "У скопійованому тексті немає оцінок учнів"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Notes and captions are emptied for each case, so the count of one below belongs to this
        // paste. The previews are not, and the check after the loop covers all the cases together.
        notes.clear();
        captions.clear();
        PasteFromClipboard(QString::fromUtf8(c.text));
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes[0].startsWith(QString::fromUtf8(c.says))) << notes[0].toStdString();
        EXPECT_EQ(captions, QStringList{ApplicationTitle()});
    }
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(Texts(1, 12), QStringList(12, "0"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(form->Report().PupilsInClass().isEmpty());
}

TEST_F(PasteTest, PasteStaysEnabledWhileComputeIsNotAndMendsTheNegativeCount) {
    Click(Button(17)); // grade 3's "-1": "-1"
    // The starting state the test needs: 0 - 1 leaves -1 in grade 3, which switches off computing
    // and copying. Paste has to stay available, since it can replace the bad count.
    ASSERT_FALSE(ComputeEnabled());
    EXPECT_FALSE(Action(ReportCommand::Copy)->isEnabled());
    EXPECT_TRUE(Action(ReportCommand::PasteGrades)->isEnabled());
    PasteFromClipboard(kJournalTable);
    EXPECT_EQ(previews.size(), 1u);
    EXPECT_EQ(Texts(1, 12), JournalCounts());
    // The write to field 3 runs its check again, and that is what restores the commands and
    // removes the red.
    EXPECT_TRUE(ComputeEnabled());
    EXPECT_TRUE(Action(ReportCommand::Copy)->isEnabled());
    EXPECT_FALSE(IsRed(3));
}

TEST_F(PasteTest, TheHeadingsClassSizeStartsFromThePasteAndThenFromTheLastAnswer) {
    UseTheProgramsDialogs();
    EnterCounts(JournalCounts());
    // What the line held when the dialog opened, saved before the new answer is typed over it.
    // Each check on it therefore tells what the program offered, not what the test entered.
    QString shown;
    // The typed text is captured by copy because the inner function runs later, once the dialog is
    // up.
    const auto answer = [&shown](const QString& typed) {
        AnswerModal<ReportHeadingDialog>([&shown, typed](ReportHeadingDialog& dialog) {
            QLineEdit* line = dialog.Field(ReportHeadingDialog::PupilsInClass);
            shown = line->text();
            EXPECT_EQ(line->accessibleName(), "Учнів у класі");
            line->setText(typed);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
    };
    // Before any paste: empty.
    answer("");
    Press(ReportCommand::SavePdf);
    EXPECT_EQ(shown, "");

    AnswerModal<PastePreviewDialog>(
        [](PastePreviewDialog& dialog) { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); });
    QApplication::clipboard()->setText(kJournalTable);
    Press(ReportCommand::PasteGrades);
    answer("31");
    Press(ReportCommand::SavePdf);
    // The paste offered 30 and the answer was 31. The next dialog then starts from 31, so a later
    // answer takes the place of the pasted size.
    EXPECT_EQ(shown, "30");
    answer("29");
    Press(ReportCommand::Print);
    EXPECT_EQ(shown, "31");
    // A cancelled dialog leaves the last answer.
    AnswerModal<ReportHeadingDialog>([](ReportHeadingDialog& dialog) {
        dialog.Field(ReportHeadingDialog::PupilsInClass)->setText("40");
        // The 40 is typed and then rejected. The next dialog must offer 29, the last size
        // confirmed with OK.
        dialog.reject();
    });
    Press(ReportCommand::SavePdf);
    answer("29");
    Press(ReportCommand::SavePdf);
    EXPECT_EQ(shown, "29");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(QFile::exists(pdfPath));
}

TEST_F(PasteTest, AClassSizeTheReportCannotSayKeepsTheDialogOpenWithTheReasonUnderTheLine) {
    UseTheProgramsDialogs();
    EnterCounts(JournalCounts()); // 28 wrote
    bool checked = false;
    AnswerModal<ReportHeadingDialog>([&checked](ReportHeadingDialog& dialog) {
        QLineEdit* line = dialog.Field(ReportHeadingDialog::PupilsInClass);
        QLabel* problem = dialog.PupilsInClassProblem();
        EXPECT_FALSE(problem->isVisible());
        // 27 is one below the 28 who wrote, the next is a word, -1 is negative, and 1e400 is
        // beyond the range of a double. All four get the same message.
        for (const char* typed : {"27", "тридцять", "-1", "1e400"}) {
            SCOPED_TRACE(typed);
            // The focus is moved away before each try, so finding it back on the line shows that
            // the refusal put it there.
            dialog.Field(ReportHeadingDialog::School)->setFocus();
            line->setText(typed);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(problem->isVisible());
            EXPECT_EQ(problem->text(),
                      "Учнів у класі має бути число, не менше, ніж писали роботу (28).");
            // The reason is also the line's accessible description, so a screen reader gives it
            // along with the focused field.
            EXPECT_EQ(line->accessibleDescription(), problem->text());
            EXPECT_EQ(dialog.focusWidget(), line);
        }
        // Exactly the number who wrote is accepted, and the spaces around it are dropped: the
        // heading handed on below holds "28".
        line->setText(" 28 ");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        checked = true;
    });
    Press(ReportCommand::SavePdf);
    // The checks above sit in a callback. Without this flag the test would pass if they never ran
    // to their end.
    EXPECT_TRUE(checked);
    // One request for a path after five presses of OK: the four refused tries did not get as far
    // as choosing a file.
    ASSERT_EQ(pathAskedFor.size(), 1u);
    EXPECT_EQ(pathAskedFor[0].pupilsInClass, "28");
    EXPECT_TRUE(QFile::exists(pdfPath));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();

    // A bad line from elsewhere than the dialog still makes no report: the report's own
    // reason, in an error box.
    ASSERT_TRUE(QFile::remove(pdfPath));
    // This hook returns a heading directly and so bypasses the dialog's own check, which leaves
    // the report to refuse the 27.
    ProgramPrompts()->report.heading = [](QWidget*) {
        return ReportHeading{"", "", "", "", "", "27"};
    };
    for (const ReportCommand command : {ReportCommand::SavePdf, ReportCommand::Print}) {
        SCOPED_TRACE(int(command));
        boxes.clear();
        pathAskedFor.clear();
        // Emptied for each command, so a page size found afterwards would mean that this one went
        // on to printing.
        offeredPageSize.reset();
        Press(command);
        EXPECT_EQ(boxes,
                  QStringList{"Учнів у класі має бути число, не менше, ніж писали роботу (28)."});
        EXPECT_TRUE(pathAskedFor.empty());
        EXPECT_FALSE(offeredPageSize);
    }
    EXPECT_TRUE(Files().isEmpty()) << Files().join(", ").toStdString();
    // The refused 27 does not replace the last accepted size.
    EXPECT_EQ(form->Report().PupilsInClass(), "28");
}

TEST_F(PasteTest, TheClassSizeIsNeverKeptInTheSettingsFile) {
    UseTheProgramsDialogs();
    // QSettings is asked for the path, so the test looks at the same file as the program wherever
    // the platform keeps it.
    const QString file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "balohraf", "balohraf").fileName();
    QFile::remove(file);
    EnterCounts(JournalCounts());
    AnswerModal<ReportHeadingDialog>([](ReportHeadingDialog& dialog) {
        dialog.Field(ReportHeadingDialog::School)->setText("Ліцей № 3");
        dialog.Field(ReportHeadingDialog::PupilsInClass)->setText("30");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    Press(ReportCommand::SavePdf);
    ASSERT_TRUE(QFile::exists(file));
    // The school was given in the same dialog and is stored, so the missing class size is a choice
    // of keys and not a failure to save.
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys(), QStringList{"heading/school"});
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Searches the raw bytes as well, which would find the number under any key. The school's name
    // holds a 3 but no "30", so it cannot cause a match.
    EXPECT_FALSE(kept.readAll().contains("30"));
    EXPECT_EQ(RememberedHeading(QDate(2026, 3, 12)).pupilsInClass, "");

    // Nor when it is the one line given.
    QFile::remove(file);
    // The heading here has a date and a class size and nothing else. No file appears, so neither
    // of them is a reason to write the settings.
    RememberHeading({"", "", "", "12.03.2026", "", "30"});
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
} // namespace balohraf::testing
