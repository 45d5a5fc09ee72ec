// Many classes at once: one class per input line, one CSV row per class.
#pragma once

#include <istream>
#include <ostream>

namespace balohraf::cli {

// Reads lines of 12 counts separated by ";" or tabs, optionally preceded by a class label,
// and writes ";"-separated CSV: a header row, then per class its label and the 25 texts.
// A first line none of whose count cells is a number is a header and is skipped. A bad
// line is reported on `err` with its line number and written as a row holding its label and
// the message; later lines go on. Streams: memory depends on the longest line only.
// Returns 0, 1 when any line failed, 2 when the separator would clash with the cells (";",
// a quote, a control character) or the input cannot be read.
int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, char32_t separator);

} // namespace balohraf::cli
