// What the command tells on standard error: each report one line, in one write, its text
// made safe for a terminal.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace balohraf::cli {

// `text` made safe for a terminal: nothing in it can move the cursor, change colours or
// reorder what follows. One escape form for everything it replaces: "\xHH" for a control
// byte (below 0x20, 0x7F) and for a byte that is not part of valid UTF-8, "\uHHHH" for a
// C1 control (U+0080 ... U+009F) and a bidirectional control (U+061C, U+200E, U+200F,
// U+202A ... U+202E, U+2066 ... U+2069). Everything else is kept as it is.
std::string EscapeForTerminal(std::string_view text);

// Writes `prefix`, `message` escaped for the terminal and a line break to `err` in one write,
// so that reports from runs sharing a terminal never interleave within a line.
void Report(std::ostream& err, std::string_view prefix, std::string_view message);

// Writes "balohraf-stats: <problem>": a problem that ends the run.
void ReportProblem(std::ostream& err, std::string_view problem);

// Writes "line N: <message>": a report on one line of the input, after which the run goes on.
void ReportLine(std::ostream& err, std::size_t line, std::string_view message);

// A file's name as the reports give it: in single quotes.
std::string Quoted(std::string_view name);

} // namespace balohraf::cli
