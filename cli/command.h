// The whole command line of balohraf-stats, testable in-process.
#pragma once

#include "number_text.h"

#include <istream>
#include <ostream>
#include <span>
#include <string_view>

namespace balohraf::cli {

// Runs the command for `args` (without the program name). `localeNumbers` reads and writes
// numbers with the decimal separator of the user's locale, unless --decimal-separator
// overrides it; `in` is
// read by --batch without a file or with "-".
// Exit status: 0 success, 1 some class could not be evaluated, 2 usage or input error, or
// `out` could not be written (reported once; the run stops at the failed write). Every
// message on `err` is escaped for the terminal (EscapeForTerminal).
int RunCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
               std::ostream& err, NumberText localeNumbers);

} // namespace balohraf::cli
