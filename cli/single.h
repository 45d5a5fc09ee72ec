// One class from the command line: twelve count texts in, 25 results out.
#pragma once

#include "counts.h"
#include "number_text.h"

#include <ostream>
#include <span>
#include <string_view>

namespace balohraf::cli {

enum class SingleFormat {
    Lines, // "key<TAB>text" per result
    Json,  // {"results": {"key": {"value": 33.3, "text": "33.30"}, ...}, "error": null}
};

// Prints the results. On a failure prints those produced before it (in JSON: the object
// holding them, with the message as "error"), then the message with its final "." on `err`,
// escaped for the terminal, and returns 1; returns 0 otherwise. When `out` cannot be written,
// reports that alone and returns 2.
int RunSingle(std::span<const std::string_view, kCountCells> counts, std::ostream& out,
              std::ostream& err, NumberText numbers, SingleFormat format = SingleFormat::Lines);

} // namespace balohraf::cli
