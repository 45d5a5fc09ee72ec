// The built window against the designed layout: every control's class, name, geometry, text,
// font, colours, focus order and cursor.
#include "application.h"
#include "fonts.h"
#include "window_fixture.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace balohraf::testing {
namespace {

// Selects the expected look in LookOf. PupilTotal is apart from Field because Edit37 takes its
// text colour from the palette's Light role, where the other fields take theirs from Base.
enum class Kind { Label, Credit, Field, PupilTotal, Compute, Reset, Step };

// One control as designed. The geometry is in the coordinates of the control's parent, so it can
// be compared with QWidget::geometry() directly, without any mapping.
struct Row {
    QString name;
    QRect geometry;
    QString text;
    Kind kind;
};

// What a Kind should look like. textRole names the palette role its widget class draws text with:
// WindowText for a label, Text for a line edit, ButtonText for a push button. Checking another
// role would say nothing about the drawn text.
struct ExpectedLook {
    QString family;
    int pixelSize;
    QFont::Weight weight;
    QPalette::ColorRole textRole;
    QColor textColour;
};

// Exact values, since the pixel tests compare with QColor equality. kYellow doubles as the
// background that InkBox separates the ink from.
const QColor kYellow(255, 255, 0), kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);
// Taken from the build's macro, so the expected credit line follows the project's version without
// an edit here.
const QString kVersion = QStringLiteral(BALOHRAF_PROJECT_VERSION);

ExpectedLook LookOf(Kind kind) {
    // Read at each call, so the two expected field colours follow the palette the platform
    // supplies instead of a fixed RGB value.
    const QPalette system = QApplication::palette();
    switch (kind) {
    case Kind::Label:
        return {"Arial Black", 11, QFont::Black, QPalette::WindowText, kBlue};
    case Kind::Credit:
        return {"Monotype Corsiva", 16, QFont::Normal, QPalette::WindowText, kBlue};
    case Kind::Field:
        return {"MS Sans Serif", 11, QFont::Normal, QPalette::Text, system.color(QPalette::Base)};
    case Kind::PupilTotal:
        return {"MS Sans Serif", 11, QFont::Normal, QPalette::Text, system.color(QPalette::Light)};
    case Kind::Compute:
        return {"Arial Black", 27, QFont::Black, QPalette::ButtonText, kRed};
    case Kind::Reset:
        return {"Arial Black", 15, QFont::Black, QPalette::ButtonText, kRed};
    case Kind::Step:
        return {"Autumn", 11, QFont::Normal, QPalette::ButtonText, kRed};
    }
    // Reached for a value outside the enumerators. The empty family and zero pixel size then fail
    // the comparisons in the test.
    return {};
}

// The whole layout: the grade grid by its formula, then the other controls.
std::vector<Row> Layout() {
    // Each grade's label; its step buttons are the shared grid's.
    const int labels[12] = {1, 2, 3, 6, 4, 7, 8, 5, 10, 12, 9, 11};
    std::vector<Row> all;
    // Five rows for each grade, sixty in all. Columns are 40 pixels apart, starting at 144: grade
    // 1 stands at x = 144, grade 12 at 144 + 40 * 11 = 584.
    for (int g = 1; g <= 12; ++g) {
        const int x = 144 + 40 * (g - 1);
        const test_tables::StepPair& c = test_tables::StepButtonMap()[g - 1];
        // Label numbers do not follow the grades: grade 4 is shown by Label6. Grades 10 to 12 have
        // two digits, hence 14 pixels of width instead of 7.
        all.push_back({QString("Label%1").arg(labels[g - 1]), QRect(x + 8, 16, g < 10 ? 7 : 14, 15),
                       QString::number(g), Kind::Label});
        all.push_back({QString("Edit%1").arg(g), QRect(x, 32, 25, 21), "0", Kind::Field});
        all.push_back({QString("Button%1").arg(c.plus), QRect(x, 56, 25, 25), "+1", Kind::Step});
        all.push_back({QString("Button%1").arg(c.minus), QRect(x, 80, 25, 25), "-1", Kind::Step});
        // The share field of grade g is Edit(12 + g), so grade 5 has its count in Edit5 and its
        // share in Edit17. It starts at x + 8 and is 33 wide, which leaves 7 pixels before the
        // next one.
        all.push_back({QString("Edit%1").arg(12 + g), QRect(x + 8, 168, 33, 21), "0", Kind::Field});
    }
    const std::vector<Row> others = {
        {"Label13", {88, 16, 58, 15}, "бали===>", Kind::Label},
        {"Label14", {24, 32, 122, 15}, "кількість учнів===>", Kind::Label},
        {"Label15", {64, 168, 81, 15}, "відсотки===>", Kind::Label},
        {"Label26", {40, 200, 118, 15}, "писали роботу===>", Kind::Label},
        {"Label16", {96, 232, 115, 15}, "початковий рівень", Kind::Label},
        {"Label17", {248, 232, 99, 15}, "середній рівень", Kind::Label},
        {"Label18", {376, 232, 104, 15}, "достатній рівень", Kind::Label},
        {"Label19", {512, 232, 96, 15}, "високий рівень", Kind::Label},
        {"Label20", {24, 256, 85, 15}, "кількість===>", Kind::Label},
        {"Label21", {32, 288, 81, 15}, "відсотки===>", Kind::Label},
        {"Label22", {72, 320, 109, 15}, "середній бал===>", Kind::Label},
        {"Label23", {288, 320, 210, 15}, "коефіцієнт результативності===>", Kind::Label},
        {"Label24", {8, 352, 169, 15}, "коефіцієнт навченості===>", Kind::Label},
        {"Label25", {368, 352, 132, 15}, "кофіцієнт якості===>", Kind::Label},
        {"Label27", {544, 400, 135, 18}, "Розробила команда", Kind::Credit},
        {"Label28", {552, 424, 124, 18}, QString("проєкту, вер. %1").arg(kVersion), Kind::Credit},
        {"Edit37", {160, 200, 121, 21}, "0", Kind::PupilTotal},
        {"Edit25", {112, 256, 73, 21}, "0", Kind::Field},
        {"Edit26", {256, 256, 81, 21}, "0", Kind::Field},
        {"Edit27", {384, 256, 81, 21}, "0", Kind::Field},
        {"Edit28", {520, 256, 81, 21}, "0", Kind::Field},
        {"Edit29", {112, 288, 73, 21}, "0", Kind::Field},
        {"Edit30", {256, 288, 81, 21}, "0", Kind::Field},
        {"Edit31", {384, 288, 81, 21}, "0", Kind::Field},
        {"Edit32", {520, 288, 81, 21}, "0", Kind::Field},
        {"Edit33", {184, 320, 97, 21}, "0", Kind::Field},
        {"Edit34", {504, 320, 121, 21}, "0", Kind::Field},
        {"Edit35", {184, 352, 97, 21}, "0", Kind::Field},
        {"Edit36", {504, 352, 121, 21}, "0", Kind::Field},
        {"Button1", {256, 112, 201, 49}, "ОБЧИСЛИТИ", Kind::Compute},
        {"Button26", {248, 384, 217, 49}, "Обнулити всі значення", Kind::Reset},
    };
    all.insert(all.end(), others.begin(), others.end());
    return all;
}

// QWidget has no text of its own, so each class is asked in turn. Any other class gives a null
// string, which fails against a row because no row's text is empty.
QString TextOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* b = qobject_cast<const QPushButton*>(w)) return b->text();
    return QString();
}

// The cursor's x in the field's own coordinates. The input method query is public, while
// QLineEdit::cursorRect() is protected. The centre is enough for callers that subtract two
// positions, as the half width cancels out.
int CursorX(const QLineEdit* e) {
    return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

using LayoutTest = WindowTest;

TEST_F(LayoutTest, EveryControlMatchesItsRow) {
    const std::vector<Row> layout = Layout();
    // 28 labels, 37 fields and 26 buttons make 91 rows: 60 from the grade grid and 31 listed by
    // hand. A row lost from the table stops the test here instead of leaving its control
    // unchecked.
    ASSERT_EQ(layout.size(), 28u + 37u + 26u);
    QSet<QString> names;
    // The common parent is found through Edit1. Each control must be its direct child, otherwise
    // the geometries would be relative to different origins.
    QWidget* client = Edit(1)->parentWidget();
    InstalledFaces faces;
    for (const Row& c : layout) {
        SCOPED_TRACE(c.name.toStdString());
        names.insert(c.name);
        QWidget* w = Control<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        const char* expectedClass = c.name.startsWith("Label")  ? "QLabel"
                                    : c.name.startsWith("Edit") ? "QLineEdit"
                                                                : "QPushButton";
        // Compares the exact class name, so a subclass with its own meta-object does not pass as
        // the plain Qt widget. The names are C strings, hence STREQ: EQ would compare the
        // pointers.
        EXPECT_STREQ(w->metaObject()->className(), expectedClass);
        EXPECT_EQ(w->parentWidget(), client);
        EXPECT_EQ(w->geometry(), c.geometry);
        EXPECT_EQ(TextOf(w), c.text);

        const ExpectedLook look = LookOf(c.kind);
        // The design's family may not be installed, so the widget is held to the face that
        // InstalledFaces resolves it to.
        EXPECT_EQ(w->font().family(), faces.Of(look.family));
        EXPECT_EQ(w->font().pixelSize(), look.pixelSize);
        EXPECT_EQ(w->font().weight(), look.weight);
        // Both colour groups are checked because Qt paints from Inactive once the window loses
        // activation. A colour set for Active alone would change when the user switches to another
        // program.
        EXPECT_EQ(w->palette().color(QPalette::Active, look.textRole), look.textColour);
        EXPECT_EQ(w->palette().color(QPalette::Inactive, look.textRole), look.textColour);

        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Edit1 ... Edit32 are black; the clNone fields Edit33 ... Edit37 are drawn black too.
            EXPECT_EQ(TForm1::FieldColor(e), kBlack);
            // QLineEdit stops at 32767 characters by default, so this value holds only if the form
            // has raised the limit itself.
            EXPECT_EQ(e->maxLength(), INT_MAX);
            EXPECT_FALSE(e->isReadOnly());
            EXPECT_TRUE(e->inputMask().isEmpty());
        }
        // Without its own fill the label lets the client area's colour through. Plain text keeps
        // Qt from guessing at rich text, and NoFocus keeps labels out of the Tab order.
        if (auto* l = qobject_cast<QLabel*>(w)) {
            EXPECT_FALSE(l->autoFillBackground());
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
            EXPECT_EQ(l->focusPolicy(), Qt::NoFocus);
        }
        // Button1 alone has the hand. Button26 and the step buttons keep the arrow, as the labels
        // do.
        const Qt::CursorShape cursor = c.name == "Button1"           ? Qt::PointingHandCursor
                                       : qobject_cast<QLineEdit*>(w) ? Qt::IBeamCursor
                                                                     : Qt::ArrowCursor;
        EXPECT_EQ(w->cursor().shape(), cursor);
    }
    // A name used by two rows would shrink the set. With the names distinct, the next check makes
    // the match one to one: findChildren also counts nested widgets, so an extra control anywhere
    // below the client area fails it.
    EXPECT_EQ(names.size(), qsizetype(layout.size()));
    EXPECT_EQ(client->findChildren<QWidget*>().size(), qsizetype(layout.size()));
}

TEST_F(LayoutTest, WindowCaptionPlaceAndBackground) {
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Балограф");
    EXPECT_EQ(form->windowState(), Qt::WindowNoState);
    // The offscreen platform frames a window with 2 pixels all round; the frame is the outer
    // rectangle.
    EXPECT_EQ(form->frameGeometry(), QRect(390, 126, 704, 487));
    // A widget has a QWindow only after its native window is created, so the pointer is asserted
    // before the flags are read from it.
    const QWindow* window = form->windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->flags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->flags() & Qt::WindowMaximizeButtonHint);
    // An icon whose image cannot be loaded gives a null pixmap instead of an error, so the pixmap
    // itself is asked for.
    EXPECT_FALSE(ApplicationIcon().pixmap(32, 32).isNull());
}

// What actually reaches the screen: the window rendered by its style.
TEST_F(LayoutTest, ColoursReachThePixels) {
    // The grab is in the form's coordinates. The designed positions can be used on it as they are
    // while the content is not scrolled and one pixel of the image is one layout unit.
    const QImage image = form->grab().toImage();
    const auto pixel = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    EXPECT_EQ(pixel(4, 4), kYellow);
    // Below the last control, whose bottom edge is at 442, so this shows that the background also
    // fills the space the controls leave free.
    EXPECT_EQ(pixel(600, 460), kYellow);
    EXPECT_EQ(pixel(144 + 20, 32 + 10), kBlack);   // Edit1, right of its text
    EXPECT_EQ(pixel(184 + 90, 320 + 10), kBlack);  // Edit33, a clNone field
    EXPECT_EQ(pixel(160 + 110, 200 + 10), kBlack); // Edit37
}

TEST_F(LayoutTest, EachDesignedFaceGetsAnInstalledSubstitute) {
    InstalledFaces faces;
    for (const char* design : {"Arial Black", "Monotype Corsiva", "MS Sans Serif", "Autumn"}) {
        SCOPED_TRACE(design);
        // Qt keeps the names in its substitution list in lower case, so the resolved face is
        // lowered before it is looked up there.
        const QString face = faces.Of(design);
        // The face itself when installed, else one of its substitutes; the CI machine has
        // the substitutes' packages only.
        EXPECT_TRUE(face == design || QFont::substitutes(design).contains(face.toLower()))
            << face.toStdString();
        // QFontInfo reports the family Qt really matched, which shows that the resolved name does
        // not fall through to a default font. A prefix is enough, since Qt may add the foundry in
        // brackets after the family.
        EXPECT_TRUE(QFontInfo(QFont(face)).family().startsWith(face));
    }
    // A family that is neither installed nor given a substitute comes back unchanged, not as an
    // empty name.
    EXPECT_EQ(faces.Of("No Such Face"), "No Such Face");
}

TEST_F(LayoutTest, EveryTextIsCoveredByTheFaceItGets) {
    for (const Row& c : Layout()) {
        const QWidget* w = Control<QWidget>(c.name);
        ASSERT_NE(w, nullptr);
        // A raw font is one physical face. QFont would quietly borrow missing glyphs from fallback
        // fonts, and a face without the Ukrainian letters would go unnoticed.
        const QRawFont raw = QRawFont::fromFont(w->font());
        SCOPED_TRACE((c.name + " in " + QFontInfo(w->font()).family()).toStdString());
        for (const QChar ch : c.text)
            EXPECT_TRUE(raw.supportsCharacter(ch)) << int(ch.unicode());
    }
    // The heavy face for "Arial Black" is really heavier than a regular face.
    EXPECT_GE(QFontInfo(Button(1)->font()).weight(), int(QFont::Bold));
}

// The smallest rectangle holding every pixel of `area` that is not the background.
QRect InkBox(const QImage& image, const QRect& area, const QColor& background) {
    // Starts null, and uniting a null rectangle with another gives the other, so the first inked
    // pixel sets the box. Pixels at (3, 5) and (7, 6) give a box 5 wide and 2 high. With no ink
    // the result stays null, and isEmpty() is true.
    QRect ink;
    // QRect's bottom() and right() are the last row and column inside it, not one past them, so
    // both loops include their end.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(image.pixel(x, y)) != background) ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(LayoutTest, TheCreditShowsTheProjectVersionWithNoGlyphCut) {
    const auto* first = Control<QLabel>("Label27");
    const auto* second = Control<QLabel>("Label28");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE((first->text() + " " + second->text()).contains(kVersion));

    const QImage window = form->grab().toImage();
    for (const QLabel* credit : {first, second}) {
        SCOPED_TRACE(credit->objectName().toStdString());
        // The same line drawn with room all round: the ink the label should show.
        QImage free(credit->width() + 80, credit->height() + 80, QImage::Format_RGB32);
        // A new QImage holds undefined pixels until it is filled. The yellow ground and blue pen
        // repeat the label's own colours, so blended edge pixels count as ink in both pictures
        // alike.
        free.fill(kYellow);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&free);
            painter.setFont(credit->font());
            painter.setPen(kBlue);
            // drawText at a point takes the baseline's left end, not the top of the line. Adding
            // the ascent puts the line's top at y = 40, with 40 pixels of margin for strokes that
            // reach outside it.
            painter.drawText(QPoint(40, 40 + credit->fontMetrics().ascent()), credit->text());
        }
        const QRect expected = InkBox(free, free.rect(), kYellow);
        // The label's geometry is relative to the client area, but the grab is of the whole form,
        // so its origin is mapped to the form first.
        const QRect place(credit->mapTo(form.get(), QPoint(0, 0)), credit->size());
        const QRect shown = InkBox(window, place, kYellow);
        // Two empty boxes have equal sizes, so a credit that drew nothing in either picture would
        // otherwise pass.
        ASSERT_FALSE(expected.isEmpty());
        // A glyph cut at the label's edge makes the ink smaller than the free line's.
        EXPECT_EQ(shown.width(), expected.width());
        EXPECT_EQ(shown.height(), expected.height());
    }
}

TEST_F(LayoutTest, AShareFieldShowsAHundredPercentWhole) {
    // Edit13 is one of the twelve share fields, which are 33 pixels wide. "100.00" is the longest
    // share they have to show.
    QLineEdit* share = Edit(13);
    share->setText("100.00");
    const int textWidth = share->fontMetrics().horizontalAdvance(share->text());
    // The start is measured with the cursor at 0, before the move to the end can scroll the text.
    share->setCursorPosition(0);
    const int start = CursorX(share);
    // A text that does not fit scrolls to keep the cursor at its end in view.
    share->setCursorPosition(share->text().size());
    // In an unscrolled field the two cursor positions are one text width apart. Had the text
    // scrolled, the end would be held at the field's edge and the distance would fall short. One
    // pixel is allowed for rounding.
    EXPECT_NEAR(CursorX(share) - start, textWidth, 1);
}

TEST_F(LayoutTest, TabWalksTheFocusOrder) {
    // 63 stops, one for each of the 37 fields and 26 buttons. The walk starts on Edit1, so that
    // name comes last and shows that the order closes into a ring.
    QStringList expected;
    for (int i = 2; i <= 36; ++i)
        expected << QString("Edit%1").arg(i);
    // Button1 comes between Edit36 and Edit37, so the order is not all the fields followed by all
    // the buttons.
    expected << "Button1"
             << "Edit37";
    for (int i = 2; i <= 26; ++i)
        expected << QString("Button%1").arg(i);
    expected << "Edit1";

    ASSERT_EQ(QApplication::focusWidget(), Edit(1));
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus now, since each press moves it on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(LayoutTest, TabSelectsTheWholeTextAndAClickDoesNot) {
    // At start Edit1 holds the focus with its text selected, so typing replaces it.
    EXPECT_EQ(Edit(1)->selectedText(), "0");
    QTest::keyClick(Edit(1), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Edit(2));
    EXPECT_EQ(Edit(2)->selectedText(), "0");

    // The point lies inside the 33 by 21 field, to the right of its single digit. A click places
    // the cursor and must leave nothing selected, unlike arrival by Tab or Backtab.
    QTest::mouseClick(Edit(14), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(QApplication::focusWidget(), Edit(14));
    EXPECT_FALSE(Edit(14)->hasSelectedText());

    QTest::keyClick(Edit(14), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Edit(13));
    EXPECT_EQ(Edit(13)->selectedText(), "0");
}

TEST_F(LayoutTest, ASmallWindowScrollsItsContentAndMovesNothing) {
    auto* area = form->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    form->resize(300, 200);
    // Scroll bars are shown and hidden while the resize and layout events are handled, so those
    // have to run before the bars are asked.
    QApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // Grade 12's field stays at 144 + 40 * 11 = 584. Geometry is relative to the client widget,
    // which the scroll area moves as a whole, so scrolling must not change it either.
    EXPECT_EQ(Edit(12)->geometry(), QRect(584, 32, 25, 21));

    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // The bottom-right control can be brought into view.
    const QRect credit = Control<QLabel>("Label27")->geometry();
    // Label27's geometry is in its parent's coordinates, so the parent does the mapping. The
    // target is the viewport, which excludes the scroll bars: a corner hidden behind a bar would
    // not count as visible.
    const QPoint corner =
        Control<QLabel>("Label27")->parentWidget()->mapTo(area->viewport(), credit.bottomRight());
    EXPECT_TRUE(area->viewport()->rect().contains(corner));
    EXPECT_EQ(Edit(12)->geometry(), QRect(584, 32, 25, 21));

    form->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_EQ(Edit(12)->geometry(), QRect(584, 32, 25, 21));
}

TEST_F(LayoutTest, ScrollBarsAppearExactlyWhenTheClientAreaIsSmallerThanTheControls) {
    auto* area = form->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // The union of the controls' rectangles is the least area that shows them all. Only direct
    // children are taken, because a nested widget's geometry would have another origin.
    QRect controls;
    for (const QWidget* w : area->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controls |= w->geometry();
    // The right edge of Label27 and the bottom of Label28.
    ASSERT_EQ(controls.right() + 1, 679);
    // right() and bottom() are the last pixels inside, hence the + 1: 544 + 135 = 679 across and
    // 424 + 18 = 442 down.
    ASSERT_EQ(controls.bottom() + 1, 442);

    // The window has no frame of its own here: its client area is the scroll area's.
    const struct {
        QSize client;
        bool horizontal, vertical;
    } cases[] = {
        {{679, 442}, false, false}, {{1000, 442}, false, false}, {{679, 700}, false, false},
        {{678, 700}, true, false},  {{1000, 441}, false, true},  {{678, 441}, true, true},
    };
    // Each size is at the limit or one pixel below it. 678 x 700 needs the horizontal bar but has
    // height to spare for the bar itself, so no vertical one follows.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 x %2").arg(c.client.width()).arg(c.client.height()).toStdString());
        form->resize(c.client);
        QApplication::processEvents();
        // Confirms that the resize was taken as asked. A minimum size on the form would otherwise
        // turn the limits into other ones.
        ASSERT_EQ(area->size(), c.client);
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.vertical);
    }
}

TEST(WindowPlacement, KeepsTheDesignedPlaceWhereItFitsElseMovesAndShrinksOntoTheScreen) {
    // This rectangle ends at x = 1094 and y = 613. On a screen 1093 wide it moves left by one, to
    // 389. On one 960 x 540 it moves to 960 - 704 = 256 and 540 - 487 = 53.
    const QRect designed(390, 126, 704, 487);
    const struct {
        QRect available, outer;
    } cases[] = {
        {{0, 0, 1280, 1024}, designed},
        {designed, designed},                              // not a pixel to spare
        {{0, 0, 960, 540}, {256, 53, 704, 487}},           // 1920 x 1080 at twice the scale
        {{0, 0, 800, 600}, {96, 113, 704, 487}},           // too far right and down
        {{0, 0, 1093, 1024}, {389, 126, 704, 487}},        // one pixel too far right
        {{0, 30, 1280, 582}, {390, 125, 704, 487}},        // a panel above, one pixel short
        {{0, 0, 640, 480}, {0, 0, 640, 480}},              // smaller than the window
        {{0, 0, 600, 1024}, {0, 126, 600, 487}},           // narrower only
        {{1920, 0, 1024, 768}, {1920, 126, 704, 487}},     // a screen right of the origin
        {{-1024, -200, 1024, 600}, {-704, -87, 704, 487}}, // one above left of it
        {{100, 150, 500, 300}, {100, 150, 500, 300}},      // smaller, away from the origin
    };
    // The two axes are settled independently: where the screen is 600 wide but tall enough, x and
    // the width change while y stays 126 and the height 487. On a screen left of the origin the
    // same sums go negative: -200 + 600 - 487 = -87.
    for (const auto& c : cases) {
        SCOPED_TRACE("available " + ::testing::PrintToString(c.available));
        EXPECT_EQ(FitOnScreen(designed, c.available), c.outer);
    }
}

TEST(Controls, AMissingControlIsAStartUpErrorNamingIt) {
    QWidget parent;
    auto* field = new QLineEdit(&parent);
    field->setObjectName("Edit1");
    EXPECT_EQ(RequireControl<QLineEdit>(&parent, "Edit1"), field);
    const struct {
        // Selects the class asked for. Edit1 exists as a line edit, so asking for it as a push
        // button must count as missing, not return a pointer of the wrong type.
        bool button;
        const char* name;
    } missing[] = {{false, "Edit2"}, {true, "Edit1"}}; // absent; present as another class
    for (const auto& c : missing) {
        try {
            if (c.button) {
                RequireControl<QPushButton>(&parent, c.name);
            } else {
                RequireControl<QLineEdit>(&parent, c.name);
            }
            // Reached only when the lookup returned without throwing.
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("The window's layout has no control ") + c.name);
        }
    }
}

TEST_F(LayoutTest, EveryFieldAndButtonHasItsOwnSpokenName) {
    // A set, so two controls with the same name would leave fewer than 37 + 26 = 63 entries. A
    // null QString equals an empty one, so the later contains() finds both a name not set and one
    // set to nothing.
    QSet<QString> spoken;
    for (int n = 1; n <= 37; ++n)
        spoken.insert(Edit(n)->accessibleName());
    for (int n = 1; n <= 26; ++n)
        spoken.insert(Button(n)->accessibleName());
    EXPECT_EQ(spoken.size(), 63);
    EXPECT_FALSE(spoken.contains(QString()));
    EXPECT_EQ(Edit(5)->accessibleName(), "Кількість учнів з оцінкою 5");
    EXPECT_EQ(Edit(17)->accessibleName(), "Відсоток учнів з оцінкою 5");
    EXPECT_EQ(Edit(33)->accessibleName(), "Середній бал");
    // Button numbers do not follow the grades: grade 5 has Button18 for plus and Button11 for
    // minus. These two names show that each was given to the button that does what it says.
    EXPECT_EQ(Button(18)->accessibleName(), "Додати 1 до кількості учнів з оцінкою 5");
    EXPECT_EQ(Button(11)->accessibleName(), "Відняти 1 від кількості учнів з оцінкою 5");
}

} // namespace
} // namespace balohraf::testing
