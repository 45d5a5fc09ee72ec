// Count entry on the real window: every change of a count field's text is checked at once, the
// step buttons add and subtract one.
#include "window_fixture.h"

#include <QSignalSpy>

#include <array>
#include <vector>

namespace balohraf::testing {
namespace {

const QString kNotANumber = "' is not a valid floating point value.";
QString NotANumber(const QString& text) {
    return "'" + text + kNotANumber;
}

using CountEntryTest = WindowTest;

TEST_F(CountEntryTest, EveryStepButtonHitsItsOwnFieldWithItsSign) {
    // The grid: each grade's "+1" and "-1" buttons.
    for (const test_tables::StepPair& c : test_tables::StepButtonMap()) {
        for (const auto& [button, expected] : {std::pair{c.plus, "1"}, std::pair{c.minus, "-1"}}) {
            SCOPED_TRACE(QString("Button%1").arg(button).toStdString());
            Click(Button(button));
            QStringList counts(12, "0");
            counts[c.grade - 1] = expected;
            EXPECT_EQ(Texts(1, 12), counts);
            Prepare(c.grade, "0");
        }
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(CountEntryTest, MinusOneOnZeroTurnsRedAndPlusOneBack) {
    Click(Button(6)); // "-1" of grade 1
    EXPECT_EQ(Text(1), "-1");
    EXPECT_TRUE(IsRed(1));
    EXPECT_FALSE(ComputeEnabled());

    Click(Button(5)); // "+1" of grade 1
    EXPECT_EQ(Text(1), "0");
    EXPECT_TRUE(IsBlack(1));
    EXPECT_TRUE(ComputeEnabled());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(CountEntryTest, SteppingNormalisesTheTextOrReportsAndKeepsIt) {
    const struct {
        char32_t separator;
        const char* before;
        int button; // of grade 4: Button7 is "+1", Button9 "-1"
        const char* after;
        const char* box;
    } cases[] = {
        {U'.', " 5", 7, "6", nullptr},
        {U'.', "1e3", 7, "1001", nullptr},
        {U'.', "0.5", 9, "-0.5", nullptr},
        {U',', "2,50", 7, "3,5", nullptr},
        {U',', " -0,5 ", 9, "-1,5", nullptr},
        {U'.', "999999999999999", 7, "1E15", nullptr},
        {U'.', "abc", 7, "abc", "'abc' is not a valid floating point value."},
        {U',', "2.5", 9, "2.5", "'2.5' is not a valid floating point value."},
        {U'.', "1e400", 7, "1e400", "Floating point overflow."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        UseSeparator(c.separator);
        Prepare(4, c.before);
        Edit(4)->setCursorPosition(1);
        boxes.clear();
        Click(Button(c.button));
        EXPECT_EQ(Text(4), c.after);
        EXPECT_EQ(boxes, c.box ? QStringList{c.box} : QStringList());
        if (c.box) {
            EXPECT_EQ(Edit(4)->cursorPosition(), 1); // a failed step writes nothing
        }
    }
}

TEST_F(CountEntryTest, TypingAnEmptyFieldASignAndANegativeNumber) {
    // Focus starts in Edit1 with its "0" selected.
    QTest::keyClick(Edit(1), Qt::Key_Delete);
    EXPECT_EQ(boxes, QStringList{NotANumber("")});
    QTest::keyClick(Edit(1), Qt::Key_Minus);
    EXPECT_EQ(boxes, QStringList({NotANumber(""), NotANumber("-")}));
    EXPECT_TRUE(ComputeEnabled());
    QTest::keyClick(Edit(1), Qt::Key_2);
    EXPECT_EQ(Text(1), "-2");
    EXPECT_TRUE(IsRed(1));
    EXPECT_FALSE(ComputeEnabled());
    EXPECT_EQ(boxes.size(), 2);

    // "-0" is not below zero; Tab selects the whole text, so typing replaces it.
    QTest::keyClick(Edit(1), Qt::Key_Backtab);
    TypeInto(1, "-0");
    EXPECT_EQ(Text(1), "-0");
    EXPECT_TRUE(IsBlack(1));
    EXPECT_TRUE(ComputeEnabled());
    EXPECT_EQ(boxes.size(), 3); // its first keystroke leaves "-"
}

TEST_F(CountEntryTest, ATextBeyondTheDoubleRangeOverflowsAtEveryCheck) {
    TypeInto(7, "1e400");
    EXPECT_EQ(boxes, QStringList{"Floating point overflow."});
    TypeInto(8, "-1");
    EXPECT_EQ(boxes, QStringList(3, "Floating point overflow.")); // "-" and "-1"
    EXPECT_TRUE(IsBlack(8));
    EXPECT_TRUE(ComputeEnabled());
}

TEST_F(CountEntryTest, AFailedCheckFreezesBackgroundsAndComputeUntilCorrected) {
    TypeInto(5, "abc");
    boxes.clear();
    PasteInto(3, "-2");
    EXPECT_EQ(Text(3), "-2");
    EXPECT_EQ(boxes, QStringList{NotANumber("abc")});
    EXPECT_TRUE(IsBlack(3));
    EXPECT_TRUE(ComputeEnabled());

    // Correcting Edit5 runs Edit5Change, which sees the -2 but paints only Edit5.
    PasteInto(5, "1");
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_FALSE(ComputeEnabled());
    EXPECT_TRUE(IsBlack(3));
    EXPECT_TRUE(IsBlack(5));
}

TEST_F(CountEntryTest, TypingPastingAndDeletingEachRunTheCheck) {
    QSignalSpy changes(Edit(2), &QLineEdit::textChanged);
    TypeInto(2, "-4"); // replaces the selected "0": "-", then "-4"
    EXPECT_TRUE(IsRed(2));
    PasteInto(2, "4");
    EXPECT_TRUE(IsBlack(2));
    QTest::keyClick(Edit(2), Qt::Key_Home);
    QTest::keyClick(Edit(2), Qt::Key_Minus);
    EXPECT_TRUE(IsRed(2));
    QTest::keyClick(Edit(2), Qt::Key_Delete); // "-" + "4" -> "-"
    QTest::keyClick(Edit(2), Qt::Key_Backspace);
    EXPECT_EQ(Text(2), "");
    EXPECT_EQ(changes.count(), 6);
    EXPECT_EQ(boxes, QStringList({NotANumber("-"), NotANumber("-"), NotANumber("")}));
    EXPECT_TRUE(IsRed(2)); // the last completed check saw -4
}

TEST_F(CountEntryTest, Edit4ChangeNamesEdit9AndEdit8ChangeNamesEdit4) {
    TypeInto(9, "nine");
    TypeInto(4, "four");
    EXPECT_EQ(boxes.last(), NotANumber("nine"));
    boxes.clear();
    TypeInto(8, "8");
    EXPECT_EQ(boxes, QStringList{NotANumber("four")});
}

// Every pair of failing fields, for every handler: which text is named pins the whole order.
TEST_F(CountEntryTest, EachHandlerNamesTheFirstFailingFieldInItsReadOrder) {
    for (int handler = 1; handler <= 12; ++handler) {
        const std::array<int, 12>& order = test_tables::ReadOrders()[handler - 1];
        for (int a = 1; a <= 12; ++a) {
            for (int b = a + 1; b <= 12; ++b) {
                for (int n = 1; n <= 12; ++n)
                    Prepare(n, "1");
                Prepare(a, QString("bad%1").arg(a));
                Prepare(b, QString("bad%1").arg(b));
                boxes.clear();
                // The handler's own field changes: to a number, or to another failing text.
                const bool own = handler == a || handler == b;
                const QString changed = own ? QString("worse%1").arg(handler) : "2";
                Edit(handler)->setText(changed);

                const int first = *std::find_if(order.begin(), order.end(),
                                                [&](int g) { return g == a || g == b; });
                const QString named = first == handler ? changed : QString("bad%1").arg(first);
                ASSERT_EQ(boxes, QStringList{NotANumber(named)})
                    << "Edit" << handler << "Change with Edit" << a << " and Edit" << b;
            }
        }
    }
}

TEST_F(CountEntryTest, AMegabytePasteIsReportedOnceAndTheBoxShowsItShortened) {
    const QString huge(1 << 20, u'7');
    PasteInto(6, huge + "x");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], NotANumber(huge + "x"));
    EXPECT_LT(ErrorBoxDisplayText(boxes[0]).size(), 400);
    EXPECT_EQ(Text(6).size(), huge.size() + 1); // no length limit
    // The window goes on working.
    PasteInto(6, "3");
    Click(Button(1));
    EXPECT_EQ(Text(18), "100.00");
}

} // namespace
} // namespace balohraf::testing
