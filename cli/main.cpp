#include "command.h"
#include "number_text.h"
#include "utf.h"

#include <clocale>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

namespace {

// The decimal separator of the user's LC_NUMERIC, as the window takes it from the locale.
char32_t LocaleDecimalSeparator() {
    if (!std::setlocale(LC_NUMERIC, "")) return U'.';
    const std::lconv* conventions = std::localeconv();
    if (!conventions || !conventions->decimal_point) return U'.';
    return balohraf::SeparatorFromSetting(balohraf::Utf8ToUtf16(conventions->decimal_point));
}

} // namespace

int main(int argc, char** argv) {
    try {
        std::ios::sync_with_stdio(false);
        std::cin.tie(nullptr); // no flush of the output before every line read
        const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        const int status = balohraf::cli::RunCommand(args, std::cin, std::cout, std::cerr,
                                                     LocaleDecimalSeparator());
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "balohraf-stats: cannot write the output\n";
            return 2;
        }
        return status;
    } catch (const std::exception& error) {
        std::cerr << "balohraf-stats: " << error.what() << '\n';
        return 2;
    }
}
