// Ten thousand seeded random user actions on the window, checking after each one what the
// window promises: Compute is enabled exactly when the last completed check saw no negative
// count, Compute writes exactly the statistics of the counts it read, Reset leaves every field
// "0", and every error box carries one of the messages the user may see.
#include "errors.h"
#include "grade_stats.h"
#include "qt_text.h"
#include "window_fixture.h"

#include <QRegularExpression>

#include <optional>
#include <random>

namespace balohraf::testing {
namespace {

constexpr int kActions = 10000;

class RandomActionsTest : public WindowTest {
protected:
    // The counts as the core reads them, or nothing when one of them fails.
    std::optional<GradeCount> Counts() const {
        GradeCount counts;
        try {
            for (int g = 1; g <= 12; ++g)
                counts[g - 1] = form->Numbers().ParseCount(Utf16View(Text(g)));
        } catch (const StatsError&) {
            return std::nullopt;
        }
        return counts;
    }

    static bool NoneNegative(const GradeCount& counts) {
        for (const double c : counts)
            if (c < 0) return false;
        return true;
    }

    // After one change of one count text at most: one check ran, or none.
    void ExpectComputeState() {
        const std::optional<GradeCount> counts = Counts();
        if (counts) {
            ASSERT_EQ(ComputeEnabled(), NoneNegative(*counts)) << Where();
        } else {
            ASSERT_EQ(ComputeEnabled(), enabledBefore) << Where();
        }
        enabledBefore = ComputeEnabled();
    }

    void ExpectKnownBoxes() {
        static const QRegularExpression known(
            "^('.*' is not a valid floating point value\\.|Floating point overflow\\.|"
            "Invalid floating point operation\\.)$",
            QRegularExpression::DotMatchesEverythingOption);
        for (const QString& box : boxes)
            ASSERT_TRUE(known.match(box).hasMatch()) << Where() << box.toStdString();
        boxes.clear();
    }

    std::string Where() const {
        return "action " + std::to_string(action) + ": " + Texts(1, 12).join(" | ").toStdString();
    }

    QString RandomText(int pieces) {
        static const QStringList kPieces = {
            "0", "1", "2",  "5",   "7",     "9",   "12",  "30", "-",  "+",   " ",   ".",      ",",
            "e", "E", "-1", "1e3", "1e400", "e-9", "abc", "ж",  "-0", "3.5", "2,5", "1e-400", "\t"};
        QString text;
        for (int i = 0; i < pieces; ++i)
            text += kPieces[Pick(0, int(kPieces.size()) - 1)];
        return text;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    void FocusField(int n) {
        switch (Pick(0, 2)) {
        case 0:
            TabInto(n);
            break; // its text selected
        case 1:    // a click puts the cursor where it lands
            QTest::mouseClick(Edit(n), Qt::LeftButton, {},
                              QPoint(Pick(2, Edit(n)->width() - 2), 10));
            break;
        default:
            QTest::mouseClick(Edit(n), Qt::LeftButton, {}, QPoint(3, 10));
            QTest::keyClick(Edit(n), Qt::Key_A, Qt::ControlModifier);
        }
    }

    void TypeAction() {
        const int n = Pick(1, 20) <= 18 ? Pick(1, 12) : Pick(13, 37);
        FocusField(n);
        for (const QChar ch : RandomText(Pick(1, 3))) {
            if (ch == u'\t') continue; // a typed Tab moves on; pasted ones stay in the text
            if (ch.unicode() < 0x80) {
                QTest::keyClick(Edit(n), char(ch.unicode()));
            } else { // beyond ASCII a key sends its text
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(Edit(n), &press);
            }
            ExpectComputeState();
        }
    }

    void PasteAction() {
        const int n = Pick(1, 12);
        QApplication::clipboard()->setText(RandomText(Pick(1, 4)));
        FocusField(n);
        QTest::keyClick(Edit(n), Qt::Key_V, Qt::ControlModifier);
        ExpectComputeState();
    }

    void DeleteAction() {
        const int n = Pick(1, 12);
        FocusField(n);
        QTest::keyClick(Edit(n), Pick(0, 1) ? Qt::Key_Backspace : Qt::Key_Delete);
        ExpectComputeState();
    }

    void StepAction() {
        Click(Button(Pick(2, 25)));
        ExpectComputeState();
    }

    void ComputeAction() {
        const QStringList before = Texts(13, 37);
        const bool enabled = ComputeEnabled();
        const std::optional<GradeCount> counts = Counts();
        Click(Button(1));
        if (!enabled) {
            ASSERT_EQ(Texts(13, 37), before) << Where();
            ASSERT_TRUE(boxes.isEmpty()) << Where();
            return;
        }
        if (!counts) {
            ASSERT_EQ(Texts(13, 37), before) << Where();
            ASSERT_EQ(boxes.size(), 1) << Where();
            return;
        }
        ASSERT_TRUE(NoneNegative(*counts)) << "Compute ran with a negative count; " << Where();
        // What the core produces for these counts, up to its first error.
        static constexpr int kField[25] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                           26, 27, 28, 37, 29, 30, 31, 32, 33, 34, 35, 36};
        QStringList expected = before;
        QStringList expectedBoxes;
        try {
            ComputeGradeStats(*counts, [&](GradeResult r, double v) {
                const std::u16string t = form->Numbers().WriteFixed(v);
                expected[kField[std::size_t(r)] - 13] = FromUtf16(t);
            });
        } catch (const StatsError& e) {
            expectedBoxes << ErrorBoxText(e.message());
        }
        ASSERT_EQ(Texts(13, 37), expected) << Where();
        ASSERT_EQ(boxes, expectedBoxes) << Where();
    }

    void ResetAction() {
        const bool anyCountChanges = Texts(1, 12) != QStringList(12, "0");
        Click(Button(26));
        ASSERT_EQ(Texts(1, 37), QStringList(37, "0")) << Where();
        if (anyCountChanges) {
            ASSERT_TRUE(ComputeEnabled()) << Where();
        }
        ExpectComputeState();
    }

    std::mt19937 random{20240611};
    bool enabledBefore = true;
    int action = 0;
};

TEST_F(RandomActionsTest, TenThousandSeededUserActionsKeepEveryPromise) {
    for (action = 0; action < kActions; ++action) {
        const int kind = Pick(0, 99);
        if (kind < 40)
            TypeAction();
        else if (kind < 55)
            PasteAction();
        else if (kind < 65)
            DeleteAction();
        else if (kind < 88)
            StepAction();
        else if (kind < 96)
            ComputeAction();
        else
            ResetAction();
        if (HasFatalFailure()) return;
        ExpectKnownBoxes();
        if (HasFatalFailure()) return;
        if (action % 256 == 0) QApplication::processEvents(); // let painting catch up
    }
}

} // namespace
} // namespace balohraf::testing
