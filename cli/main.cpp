#include "command.h"
#include "number_text.h"
#include "output.h"
#include "reports.h"
#include "utf.h"

#include <clocale>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// Number text with the decimal separator of the user's LC_NUMERIC, as the window takes it
// from the locale.
balohraf::NumberText LocaleNumberText() {
    if (!std::setlocale(LC_NUMERIC, "")) return balohraf::NumberText();
    const std::lconv* conventions = std::localeconv();
    if (!conventions || !conventions->decimal_point) return balohraf::NumberText();
    return balohraf::NumberText::FromLocaleSetting(
        balohraf::Utf8ToUtf16(conventions->decimal_point));
}

} // namespace

int main(int argc, char** argv) {
    try {
        std::ios::sync_with_stdio(false);
        std::cin.tie(nullptr);
        const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        // Every mode flushes this output itself and reports a failed write at once.
        balohraf::cli::FdOutputBuffer standardOutput(STDOUT_FILENO);
        std::ostream out(&standardOutput);
        return balohraf::cli::RunCommand(args, std::cin, out, std::cerr, LocaleNumberText());
    } catch (const std::exception& error) {
        balohraf::cli::ReportProblem(std::cerr, error.what());
        return 2;
    }
}
