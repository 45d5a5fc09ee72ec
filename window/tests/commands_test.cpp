// Compute and Reset on the real window, driven by key presses and clicks.
#include "window_fixture.h"

#include <QSignalSpy>

#include <memory>
#include <vector>

namespace balohraf::testing {
namespace {

using CommandsTest = WindowTest;

// Each separator gets a window of its own, so no result of the first round can pass for one of the
// second.
TEST_F(CommandsTest, TheWorkedExampleTypedInAndComputedUnderEitherSeparator) {
    for (const char32_t separator : {U'.', U','}) {
        SCOPED_TRACE(int(separator));
        form = std::make_unique<TForm1>();
        UseSeparator(separator);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

        for (int g = 1; g <= 12; ++g)
            TypeInto(g, ExampleCounts()[g - 1]);
        Click(Button(1));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
        EXPECT_EQ(Texts(1, 12), ExampleCounts());
        // The counts stay as typed, while the results carry the separator in force.
        EXPECT_EQ(Texts(13, 37), ExampleFieldTexts(separator == U',' ? "," : "."));
    }
}

// Guards the user's cursor and selection in the result fields: a second Compute with the same
// counts must leave them alone.
TEST_F(CommandsTest, ComputingTwiceRewritesNothing) {
    for (int g = 1; g <= 12; ++g)
        Prepare(g, ExampleCounts()[g - 1]);
    Click(Button(1));
    ASSERT_EQ(Texts(13, 37), ExampleFieldTexts());

    // setText with an equal text emits no textChanged but moves the cursor and drops the
    // selection, so these two marks show a rewrite that the spies would miss.
    Edit(33)->setCursorPosition(1);
    Edit(13)->selectAll();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int n = 1; n <= 37; ++n)
        spies.push_back(std::make_unique<QSignalSpy>(Edit(n), &QLineEdit::textChanged));
    Click(Button(1));
    for (int n = 1; n <= 37; ++n)
        EXPECT_EQ(spies[n - 1]->count(), 0) << "Edit" << n;
    EXPECT_EQ(Edit(33)->cursorPosition(), 1);
    EXPECT_EQ(Edit(13)->selectedText(), ExampleText("grade_share_1"));
    EXPECT_TRUE(boxes.isEmpty());
}

// With every count zero the shares would be 0/0, which is reported as an invalid operation and not
// as a division by zero.
TEST_F(CommandsTest, ComputeOnAFreshWindowIsAnInvalidOperationAndChangesNothing) {
    Click(Button(1));
    EXPECT_EQ(boxes, QStringList{"Invalid floating point operation."});
    EXPECT_EQ(Texts(1, 37), QStringList(37, "0"));
}

TEST_F(CommandsTest, AFailingCountNamesTheFirstInFieldOrderAndWritesNothing) {
    for (int g = 1; g <= 12; ++g) {
        SCOPED_TRACE(g);
        for (int n = 1; n <= 12; ++n)
            Prepare(n, "1");
        Prepare(g, QString("x%1").arg(g));
        // The second field is g + 1 for g from 2 to 10, Edit1 for 11 and Edit2 for 12. With g = 5
        // the box must name "x5", as Edit6 comes later; with g = 12 it must name "other" from
        // Edit2.
        if (g > 1) Prepare(1 + (g % 11), "other"); // a second failing field, after or before g
        boxes.clear();
        Click(Button(1));
        const int first = g > 1 ? std::min(g, 1 + (g % 11)) : g;
        const QString named = first == g ? QString("x%1").arg(g) : "other";
        EXPECT_EQ(boxes, QStringList{"'" + named + "' is not a valid floating point value."});
        EXPECT_EQ(Texts(13, 37), QStringList(25, "0"));
    }
}

// Only the separator in force is accepted, so "2.5" fails under a comma and "2,5" under a point.
// The box quotes the text as it stands in the field, blanks included.
TEST_F(CommandsTest, ComputeFailuresAndTheirMessagesUnderEitherSeparator) {
    const struct {
        char32_t separator;
        const char* text; // in Edit7, every other count "1"
        const char* box;
    } cases[] = {
        {U'.', "1e400", "Floating point overflow."},
        {U',', "1e400", "Floating point overflow."},
        {U',', "2.5", "'2.5' is not a valid floating point value."},
        {U'.', "2,5", "'2,5' is not a valid floating point value."},
        {U'.', " 7\t", "' 7\t' is not a valid floating point value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UseSeparator(c.separator);
        for (int n = 1; n <= 12; ++n)
            Prepare(n, "1");
        Prepare(7, c.text);
        boxes.clear();
        Click(Button(1));
        EXPECT_EQ(boxes, QStringList{c.box});
        EXPECT_EQ(Texts(13, 37), QStringList(25, "0"));
    }
}

// Compute writes as it goes and takes nothing back on failure. Each share comes out as 50.00, but
// the two counts together make 2e308, above the largest double of about 1.8e308, so the later
// fields keep their "0".
TEST_F(CommandsTest, HugeCountsOverflowALevelCountAfterTheSharesAreWritten) {
    Prepare(1, "1e308");
    Prepare(2, "1e308");
    Click(Button(1));
    EXPECT_EQ(boxes, QStringList{"Floating point overflow."});
    QStringList shares(12, "0.00");
    shares[0] = shares[1] = "50.00";
    EXPECT_EQ(Texts(13, 24), shares);
    EXPECT_EQ(Texts(25, 37), QStringList(13, "0"));
}

TEST_F(CommandsTest, ADisabledComputeCannotRun) {
    Click(Button(6)); // Edit1: "-1"
    ASSERT_FALSE(ComputeEnabled());
    for (int g = 2; g <= 12; ++g)
        Prepare(g, "3");
    // Three ways to press a button: the mouse, a call to click() and the keyboard. Qt ignores each
    // of them on a disabled button.
    Click(Button(1));
    Button(1)->click();
    QTest::keyClick(Button(1), Qt::Key_Space);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(Texts(13, 37), QStringList(25, "0"));
}

TEST_F(CommandsTest, ResetChecksEachChangedCountAgainstTheFieldsNotYetReset) {
    // Edit2 is red while holding 2: it was -2 and changed while Edit5 already failed.
    for (int g = 1; g <= 12; ++g)
        TypeInto(g, QString::number(g));
    // The order matters. "-2" turns Edit2 red and disables Compute; "abc" then makes every check
    // fail; so the change to "2" can neither clear the red nor enable Compute.
    TypeInto(2, "-2");
    TypeInto(5, "abc");
    TypeInto(2, "2");
    // Values other than zero in the result fields, so that the final comparison shows that Reset
    // clears these as well.
    for (int n = 13; n <= 37; ++n)
        Prepare(n, "9.99");
    ASSERT_TRUE(IsRed(2));
    ASSERT_FALSE(ComputeEnabled());
    const QStringList before = Texts(1, 12);
    ASSERT_EQ(before,
              QStringList({"1", "2", "3", "4", "abc", "6", "7", "8", "9", "10", "11", "12"}));

    // Typing "abc" and the later "2" has already filled the list; only the boxes of Reset itself
    // are to be counted.
    boxes.clear();
    Click(Button(26));
    // The checks of Edit1 ... Edit4 still read "abc"; Edit5's completes, and so do the rest.
    EXPECT_EQ(boxes, QStringList(4, "'abc' is not a valid floating point value."));
    EXPECT_EQ(Texts(1, 37), QStringList(37, "0"));
    // Enabled by the checks from Edit5 on, which complete: by then "abc" is gone and no count is
    // negative.
    EXPECT_TRUE(ComputeEnabled());
    EXPECT_TRUE(IsRed(2)); // its check failed, so its background stayed
    for (int g : {1, 3, 4, 5, 6, 12})
        EXPECT_TRUE(IsBlack(g)) << g;
}

TEST_F(CommandsTest, ResetOfAnAllZeroWindowRunsNoCheck) {
    // A red field reading "0": Edit1 went -1 -> 0 while Edit2 failed; Edit2 back to "0".
    Click(Button(6));
    // While Edit2 holds "z", the step of Edit1 from -1 to 0 fails its check and leaves the red and
    // the disabled Compute. Pasting "0" into Edit2 completes a check, which enables Compute but
    // paints Edit2 only.
    TypeInto(2, "z");
    Click(Button(5));
    PasteInto(2, "0");
    ASSERT_EQ(Texts(1, 37), QStringList(37, "0"));
    ASSERT_TRUE(IsRed(1));
    ASSERT_TRUE(ComputeEnabled());

    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int n = 1; n <= 37; ++n) {
        spies.push_back(std::make_unique<QSignalSpy>(Edit(n), &QLineEdit::textChanged));
        // A rewrite of "0" by "0" would emit no signal but would move the cursor to 1, behind the
        // digit.
        Edit(n)->setCursorPosition(0);
    }
    boxes.clear();
    Click(Button(26));
    for (int n = 1; n <= 37; ++n) {
        EXPECT_EQ(spies[n - 1]->count(), 0) << "Edit" << n;
        EXPECT_EQ(Edit(n)->cursorPosition(), 0) << "Edit" << n; // not even rewritten
    }
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(IsRed(1));
}

// Two negative counts at once: a check sees the negatives of the other fields too, so Compute can
// come back only when both are reset, while each field's background is cleared by its own check.
TEST_F(CommandsTest, ResetLeavesEveryFieldZeroAndComputeEnabledAfterNegatives) {
    Click(Button(8));          // Edit2: -1
    Click(Button(25));         // Edit12: -1
    PasteInto(20, "nonsense"); // a result field: no handler
    ASSERT_FALSE(ComputeEnabled());
    Click(Button(26));
    EXPECT_EQ(Texts(1, 37), QStringList(37, "0"));
    EXPECT_TRUE(ComputeEnabled());
    EXPECT_TRUE(IsBlack(2));
    EXPECT_TRUE(IsBlack(12));
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
} // namespace balohraf::testing
