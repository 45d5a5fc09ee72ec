// The paste's preview of a journal's table, and its OK: the twelve counts written as typing
// them would, whatever the fields held.
#include "grade_paste.h"
#include "recording_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace balohraf::testing {
namespace {

const std::string kJournal = "№\tПрізвище, ім'я\t02.09\t09.09\tТемат.\n"
                             "1\tБондар Олена\t8\t\t9\n"
                             "2\tВасильчук Петро\tн\t7\t\n"
                             "3\tГнатюк Ірина\t11\t12\tН\n"
                             "\t\t\t\t\n"
                             "4\tДорош Максим\t\t\t\n"
                             "5\tЄвтушенко Зоя\t5\t4\t6\n"
                             "6\tЖук Іван\t\t\t9\n";

TEST(PastePreview, ShowsEachGradesCountTheAbsentAndTheFirstSkippedLine) {
    const PastePreview preview = DescribePaste(kJournal, NumberText(U','));
    ASSERT_TRUE(preview.hasMarks);
    EXPECT_EQ(preview.counts, (std::array<std::string, 12>{"0", "0", "0", "0", "0", "1", "1", "0",
                                                           "2", "0", "0", "0"}));
    EXPECT_EQ(preview.absent, "Відсутні: 1");
    EXPECT_EQ(preview.skipped,
              "Пропущено рядків без оцінки: 2, перший: «№ Прізвище, ім'я 02.09 09.09 Темат.»");
    EXPECT_EQ(preview.classSize, "5");
    EXPECT_EQ(preview.intro,
              "Прочитано учнів: 5. «Гаразд» запише кількість учнів з кожною оцінкою в поля балів.");
    EXPECT_EQ(preview.gradeCaption, "Бал");
    EXPECT_EQ(preview.countCaption, "Учнів");
    EXPECT_TRUE(preview.nothing.empty());

    // Nothing skipped, nothing said of it; only the absent is still a pupil of the class.
    const PastePreview column = DescribePaste("7\n7\nн\n", NumberText());
    EXPECT_EQ(column.skipped, "");
    EXPECT_EQ(column.classSize, "3");
    EXPECT_EQ(DescribePaste("н\nнз\n", NumberText()).hasMarks, true);
}

TEST(PastePreview, SaysSoWhenTheTextHoldsNoMark) {
    const struct {
        const char* text;
        bool blank;
    } cases[] = {
        {"", true}, {"\r\n\t;\n", true}, {"Бондар Олена\t\t", false}, {"13\n0\n7.5\n", false}};
    for (const auto& c : cases) {
        const PastePreview preview = DescribePaste(c.text, NumberText());
        EXPECT_FALSE(preview.hasMarks) << c.text;
        EXPECT_EQ(preview.nothing.starts_with("У буфері обміну немає тексту"), c.blank) << c.text;
        EXPECT_EQ(preview.nothing.starts_with("У скопійованому тексті немає оцінок учнів"),
                  !c.blank)
            << c.text;
        EXPECT_EQ(preview.list.counts, (std::array<std::size_t, 12>{})) << c.text;
    }
}

// What a view sees of a paste but the texts it is told to show: what typing leaves behind.
Events WithoutWrites(Events events) {
    std::erase_if(events,
                  [](const std::string& event) { return event.find(" = ") != std::string::npos; });
    return events;
}

// The paste against a teacher typing the same twelve texts, field by field, from states that
// hold bad texts and negative counts: the same boxes, colours and Compute state, in order.
TEST(PasteCounts, IsTypingEachCountInFieldOrder) {
    const char* const kinds[] = {"0", "3", "-1", "x", "", "1e400", "2,5"};
    std::mt19937 random(20261226);
    for (int round = 0; round < 300; ++round) {
        RecordingView pasted, typed;
        FormModel paste(pasted, NumberText(U',')), type(typed, NumberText(U','));
        for (int n = 1; n <= kFieldCount; ++n) {
            const std::u16string text = Utf8ToUtf16(kinds[random() % std::size(kinds)]);
            paste.Load(n, text);
            type.Load(n, text);
        }
        // Colours and Compute as the loaded texts leave them.
        const std::u16string first(paste.Text(1));
        paste.Changed(1, first);
        type.Changed(1, first);
        pasted.events.clear();
        typed.events.clear();

        GradeList list;
        for (std::size_t& count : list.counts)
            count = random() % 4;
        paste.PasteCounts(list);
        for (int grade = 1; grade <= kCountFieldCount; ++grade) {
            const std::u16string text = Utf8ToUtf16(std::to_string(list.counts[grade - 1]));
            if (type.Text(grade) != text) type.Changed(grade, text);
        }
        ASSERT_EQ(WithoutWrites(pasted.events), typed.events) << "round " << round;
        for (int n = 1; n <= kFieldCount; ++n) {
            ASSERT_EQ(paste.Text(n), type.Text(n)) << "Edit" << n;
            ASSERT_EQ(paste.Colour(n), type.Colour(n)) << "Edit" << n;
        }
        // Twelve counts of zero or more: nothing is left below zero, and Compute can run.
        EXPECT_TRUE(paste.ComputeEnabled());
        for (int grade = 1; grade <= kCountFieldCount; ++grade)
            EXPECT_EQ(paste.Colour(grade), FieldColour::Black);
    }
}

TEST(PasteCounts, WritesOnlyTheFieldsItChangesAndTellsTheViewFirst) {
    RecordingView view;
    FormModel model(view);
    const std::u16string zero = u"0", negative = u"-2";
    for (int n = 1; n <= kFieldCount; ++n)
        model.Load(n, zero);
    model.Load(3, negative);
    model.Changed(3, negative);
    view.events.clear();
    GradeList list;
    list.counts[2] = 4;
    list.counts[6] = 1;
    model.PasteCounts(list);
    EXPECT_EQ(view.events, (Events{"Edit3 = 4", "Edit3 black", "Compute enabled", "Edit7 = 1"}));
}

} // namespace
} // namespace balohraf::testing
