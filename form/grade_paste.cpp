/*
 * Turns pasted text into the ready-made strings of the preview. ReadGradeList does the counting;
 * the rest words its totals, with each number written through `numbers`. Without a single mark
 * only the list and the explanation in `nothing` are filled in.
 */
#include "grade_paste.h"

#include "utf.h"

#include <algorithm>
#include <numeric>

namespace balohraf {

namespace {

// A skipped line as the preview quotes it: its cells apart by a space, not by a tab that a
// label would draw as a wide gap or not at all.
std::string Shown(std::string line) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    return line;
}

} // namespace

PastePreview DescribePaste(std::string_view text, NumberText numbers) {
    PastePreview preview;
    preview.list = ReadGradeList(text);
    const GradeList& list = preview.list;
    // The start value's type is the sum's type, so the total is a size_t and not an int.
    const std::size_t graded =
        std::accumulate(list.counts.begin(), list.counts.end(), std::size_t{0});
    const auto number = [&](std::size_t value) {
        return Utf16ToUtf8(numbers.WriteGeneral(double(value)));
    };
    // Absences alone are enough for a preview.
    preview.hasMarks = graded + list.absent > 0;
    if (!preview.hasMarks) {
        // No skipped line means there was no text to read; otherwise there were lines, but none
        // held a mark.
        preview.nothing = list.skipped == 0
                              ? "У буфері обміну немає тексту: скопіюйте оцінки учнів з "
                                "журналу чи таблиці й спробуйте знову."
                              : "У скопійованому тексті немає оцінок учнів: жодної оцінки від "
                                "1 до 12 і жодної позначки відсутності («н», «н/а», «нз», "
                                "«відс.»). Нічого не вставлено.";
        return preview;
    }
    // 28 grades and 2 absences give 30 pupils.
    preview.intro = "Прочитано учнів: " + number(graded + list.absent) +
                    ". «Гаразд» запише кількість учнів з кожною оцінкою в поля балів.";
    preview.gradeCaption = "Бал";
    preview.countCaption = "Учнів";
    for (int grade = 1; grade <= 12; ++grade)
        preview.counts[grade - 1] = number(list.counts[grade - 1]);
    preview.absent = "Відсутні: " + number(list.absent);
    if (list.skipped > 0) {
        preview.skipped = "Пропущено рядків без оцінки: " + number(list.skipped);
        // The count can be above zero with no line kept to quote, so front() is guarded.
        if (!list.shownSkipped.empty())
            preview.skipped += ", перший: «" + Shown(list.shownSkipped.front()) + "»";
    }
    preview.classSize = number(graded + list.absent);
    return preview;
}

} // namespace balohraf
