// The look file as the window reads it: who wears which look, and a broken table stopping the
// start-up with the part that is wrong named.
#include "look.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace balohraf::testing {
namespace {

// A table that parses, from which the error cases are made by one replacement each. Those
// replacements search for exact fragments, so its spacing and punctuation matter as much as its
// values.
const char kTable[] = R"({
    "client": {"face": "Autumn", "size": 11, "weight": 400, "text": "#ff0000",
               "background": "#ffff00"},
    "looks": {
        "label": {"face": "Arial Black", "size": 11, "weight": 900, "text": "#0000ff"},
        "credit": {"face": "Monotype Corsiva", "size": 16, "weight": 400, "text": "#0000ff"}
    },
    "classes": {"QLabel": "label"},
    "roles": {"credit": "credit"},
    "fieldColours": {"black": "#000000", "red": "#ff0000"}
})";

TEST(LookFile, AControlWearsItsRolesLookBeforeItsClassesAndElseTheClientAreas) {
    const FormLook look = ParseFormLook(kTable);
    const QLabel label;
    // The role is looked up before the class: this label is a QLabel, whose class wears "label",
    // yet the role gives it "credit". With a null role the class decides.
    const Look* credit = look.Worn(label, "credit");
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(credit->face, "Monotype Corsiva");
    EXPECT_EQ(credit->pixelSize, 16);
    const Look* plain = look.Worn(label, QString());
    ASSERT_NE(plain, nullptr);
    // The table's 900 is the value of QFont::Black, so weights pass through unscaled.
    EXPECT_EQ(plain->weight, QFont::Black);
    EXPECT_EQ(plain->text, QColor(0, 0, 255));
    // A step button has no look of its own.
    EXPECT_EQ(look.Worn(QPushButton(), QString()), nullptr);
    EXPECT_EQ(look.background, QColor(255, 255, 0));
    EXPECT_EQ(look.fields.red, QColor(255, 0, 0));
}

// Each case breaks one thing and expects the full path to it in the message, such as
// looks.credit.size, so a reader of the error can find the entry.
TEST(LookFile, ABrokenTableIsAnErrorNamingWhatIsWrong) {
    const auto with = [](const std::string& from, const std::string& to) {
        std::string table = kTable;
        // Finds the first occurrence only. "#0000ff" stands in both looks, and the label comes
        // first, so the expected message names looks.label.text.
        const std::size_t at = table.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return table.replace(at, from.size(), to);
    };
    const struct {
        // A message ending in a space is compared as a prefix, because the rest is Qt's own text.
        // The 11 is the length of the cut-off input: the parser fails where the value should
        // begin.
        std::string table, message;
    } cases[] = {
        {"{\"client\": ", "not JSON at character 11: "}, // and Qt's reason, in Qt's language
        {"[]", "the table is not an object"},
        {with("\"classes\"", "\"class\""), "classes is missing"},
        {with("\"looks\": {", "\"looks\": 3, \"x\": {"), "looks is not an object"},
        {with("\"face\": \"Autumn\", ", ""), "client.face is missing"},
        {with("\"size\": 16", "\"size\": 0"),
         "looks.credit.size is not a whole number from 1 to 1000"},
        {with("\"weight\": 900", "\"weight\": 899.5"),
         "looks.label.weight is not a whole number from 1 to 1000"},
        {with("\"#0000ff\"", "\"blue\""), "looks.label.text is not a colour #rrggbb"},
        {with("\"#ffff00\"", "\"#ffff0\""), "client.background is not a colour #rrggbb"},
        {with("\"credit\": \"credit\"", "\"credit\": \"credits\""),
         "roles.credit wears credits, no look"},
        {with("\"QLabel\": \"label\"", "\"QLabel\": 1"), "classes.QLabel is not a name"},
        {with(", \"red\": \"#ff0000\"", ""), "fieldColours.red is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        try {
            ParseFormLook(QByteArray::fromStdString(c.table));
            // Reached when a broken table was accepted; without it, a parser that threw nothing
            // would pass.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            const std::string expected = "The window's look file: " + c.message;
            const std::string message = e.what();
            EXPECT_EQ(c.message.back() == ' ' ? message.substr(0, expected.size()) : message,
                      expected);
        }
    }
}

} // namespace
} // namespace balohraf::testing
