// The error box: its text rule, its look, and the boundaries that report at the handler
// where an error arises.
#include "application.h"
#include "errors.h"
#include "window_fixture.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

namespace balohraf::testing {
namespace {

// The rule compares character codes: a last character up to "." (U+002E) leaves the text alone, a
// greater one gets a full stop. So "," (U+002C) stays bare, "/" (U+002F) and Cyrillic letters get
// the stop, and an empty text, having no last character, stays empty.
TEST(ErrorBoxText, AppendsAFullStopUnlessTheLastCharacterIsOneOrBelow) {
    const struct {
        std::u16string_view message;
        const char* text;
    } cases[] = {
        {u"'abc' is not a valid floating point value",
         "'abc' is not a valid floating point value."},
        {u"Invalid floating point operation", "Invalid floating point operation."},
        {u"", ""},
        {u"ends.", "ends."},
        {u"ends!", "ends!"},
        {u"ends ", "ends "},
        {u"ends,", "ends,"},
        {u"ends-", "ends-"},
        {u"ends/", "ends/."}, // "/" comes right after "."
        {u"ends0", "ends0."},
        {u"закінчення", "закінчення."},
        {u"'' is not a valid floating point value", "'' is not a valid floating point value."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), QString::fromUtf8(c.text)) << c.text;
}

TEST(ErrorBoxText, ShowsAnOverlongTextShortenedWithItsBeginningAndEnd) {
    // 300 digits and the 38 characters after them make 338, which must still be shown whole.
    const QString normal = QString(300, u'7') + "' is not a valid floating point value.";
    EXPECT_EQ(ErrorBoxDisplayText(normal), normal);

    const QString huge = "'" + QString(1 << 20, u'9') + "' is not a valid floating point value.";
    const QString shown = ErrorBoxDisplayText(huge);
    EXPECT_LT(shown.size(), 400);
    EXPECT_TRUE(shown.startsWith("'999"));
    EXPECT_TRUE(shown.endsWith("99' is not a valid floating point value."));
    EXPECT_TRUE(shown.contains(u'\u2026'));

    // A cut never splits a character outside the basic plane.
    QString pairs;
    // Each of these characters takes two UTF-16 units, so the text has 2000 units, long enough to
    // be cut.
    for (int i = 0; i < 1000; ++i)
        pairs += QString::fromUtf8("😀");
    const QString cut = ErrorBoxDisplayText(pairs);
    // Walks the units pair by pair: a high surrogate must be followed by its low one, which is
    // then skipped, so a low surrogate met on its own is the remains of a split pair.
    for (qsizetype i = 0; i < cut.size(); ++i) {
        if (cut[i].isHighSurrogate()) {
            ASSERT_TRUE(i + 1 < cut.size() && cut[i + 1].isLowSurrogate()) << i;
            ++i;
        } else {
            ASSERT_FALSE(cut[i].isLowSurrogate()) << i;
        }
    }
}

using ErrorBoxTest = WindowTest;

TEST_F(ErrorBoxTest, TheRealBoxShowsPlainTextUnderTheTitleAndGivesTheFocusBack) {
    // With the recording prompt removed, ReportError opens the real message box.
    ProgramPrompts()->errorBox = {};
    Edit(5)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), Edit(5));

    // The box is gone once ReportError returns, so what it looked like is copied here while it is
    // open and checked afterwards.
    struct Seen {
        bool shown = false;
        QString caption, text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        bool modal = false;
        QSize size;
    } seen;
    // ReportError does not return until the box is closed, so the timer, which runs in the box's
    // own event loop, has to look at it and press OK.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer may fire before the box is up; it then tries again 10 ms later.
        if (!box || !box->isVisible()) return;
        poll.stop();
        seen.shown = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.icon = box->icon();
        seen.buttons = int(box->buttons().size());
        seen.modal = box->isModal();
        seen.size = box->size();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll.start(10);
    // The tags would vanish into bold type if the box took the message for rich text; they must
    // appear as typed.
    ReportError(u"'<b>5</b>' is not a valid floating point value");

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "balohraf_window_tests");
    EXPECT_EQ(seen.text, "'<b>5</b>' is not a valid floating point value.");
    EXPECT_EQ(seen.format, Qt::PlainText);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The window system may hand activation back only after the box has closed, so the focus is
    // waited for, up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Edit(5); }, 2000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : "none")
        << " active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                         : "none");
}

TEST_F(ErrorBoxTest, AMegabyteTextLeavesTheBoxOnTheScreen) {
    ProgramPrompts()->errorBox = {};
    QSize size;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        // Read before the click, which closes the box.
        size = box->size();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    const std::u16string text(1 << 20, u'x');
    ReportError(ConversionError(text).message());
    const QSize screen = form->screen()->availableSize();
    // Shows that the timer did see the box: a default QSize is -1 by -1 and would pass both upper
    // limits.
    EXPECT_GT(size.width(), 0);
    EXPECT_LE(size.width(), screen.width());
    EXPECT_LE(size.height(), screen.height());
}

// Covers the program's two error types and a plain standard exception, whose narrow what() text
// gets the same full stop and the same caption.
TEST_F(ErrorBoxTest, EachKindOfErrorIsReportedWithItsMessage) {
    RunGuarded([] { throw ConversionError(u"abc"); });
    RunGuarded([] { throw ArithmeticError(std::u16string(kOverflow)); });
    RunGuarded([] { throw std::runtime_error("Disk full"); });
    EXPECT_EQ(boxes, QStringList({"'abc' is not a valid floating point value.",
                                  "Floating point overflow.", "Disk full."}));
    EXPECT_EQ(captions, QStringList(3, ApplicationTitle()));
}

// RunGuarded ends an exception where it is caught, so a nested call returns normally and the code
// after it runs. The outer handler can then fail with an error of its own, which makes two boxes,
// in the order the errors arose.
TEST_F(ErrorBoxTest, AnInnerBoundaryReportsAndTheOuterHandlerCarriesOn) {
    QStringList steps;
    RunGuarded([&] {
        steps << "outer begins";
        RunGuarded([&] {
            steps << "inner";
            throw ConversionError(u"x");
        });
        steps << "outer goes on";
        throw ArithmeticError(std::u16string(kInvalidOperation));
    });
    EXPECT_EQ(steps, QStringList({"outer begins", "inner", "outer goes on"}));
    EXPECT_EQ(boxes, QStringList({"'x' is not a valid floating point value.",
                                  "Invalid floating point operation."}));
}

} // namespace
} // namespace balohraf::testing
