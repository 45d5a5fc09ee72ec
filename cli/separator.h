// The decimal separators the command reads and writes numbers with.
#pragma once

namespace balohraf::cli {

// Whether --decimal-separator may name `c`: not a character the number grammar already gives
// a meaning to (a digit, a sign, 'E', 'e', a space), nor a control character (C0, DEL, C1).
bool UsableSeparator(char32_t c);

// Whether the cells of the batch's input and CSV can carry `c` in their numbers: not ';' or
// '"', which separate and quote the cells, nor a C0 control (the tab separates them too).
// The separator may come from the locale, so this is checked apart from UsableSeparator.
bool UsableInCells(char32_t c);

} // namespace balohraf::cli
