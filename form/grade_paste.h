// The paste command: grades copied from a class journal or a spreadsheet, read by the grade
// list's rule, shown to the teacher before anything is written, in the words every front end
// shows alike. The front ends only show the preview and hand the answer to the form model
// (FormModel::PasteCounts).
#pragma once

#include "grade_list.h"
#include "number_text.h"

#include <array>
#include <string>
#include <string_view>

namespace balohraf {

// The preview's title, also the menu item's text without its "…".
inline constexpr std::string_view kPasteTitle = "Вставити оцінки учнів";

struct PastePreview {
    GradeList list; // what OK hands to FormModel::PasteCounts

    // False when the text holds no mark at all (empty, blank or only other text): the front
    // end shows `nothing` in place of the preview and writes nothing.
    bool hasMarks = false;
    std::string nothing;

    std::string intro; // «Прочитано учнів: 30. Після «Гаразд» кількість учнів …»
    std::string gradeCaption, countCaption; // the table's two row captions
    // Each grade's count as the paste writes it into the grade's field, grade 1 first.
    std::array<std::string, 12> counts;
    std::string absent;  // «Відсутні: 2»
    std::string skipped; // «Пропущено рядків без оцінки: 3, перший: «…»»; empty when none
    // Pupils with a grade or an absence: what the report's «Учнів у класі» starts from.
    std::string classSize;
};

// Reads a pasted text (UTF-8) by ReadGradeList and describes it, the counts written with
// `numbers` as the form writes them.
PastePreview DescribePaste(std::string_view text, NumberText numbers);

} // namespace balohraf
