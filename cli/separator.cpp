/*
 * Two independent checks of a decimal separator: ',' passes both, while ';' passes UsableSeparator
 * and fails UsableInCells, as it separates the cells.
 */
#include "separator.h"

namespace balohraf::cli {

namespace {

bool IsC0Control(char32_t c) {
    return c < 0x20;
}

} // namespace

bool UsableSeparator(char32_t c) {
    const bool control = IsC0Control(c) || (c >= 0x7F && c <= 0x9F);
    const bool grammar =
        (c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'E' || c == U'e' || c == U' ';
    return !control && !grammar;
}

bool UsableInCells(char32_t c) {
    return c != U';' && c != U'"' && !IsC0Control(c);
}

} // namespace balohraf::cli
