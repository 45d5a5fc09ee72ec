// The title of the error boxes: the program's own file name after its last "/", cut at its
// first ".", with every character after the first in lower case ("/usr/bin/GRADES.EXE" gives
// "Grades", "Grade.Stats" gives "Grade", "mark.exe" gives "mark"). Lower-casing is Unicode's
// full case mapping, which the front-end's toolkit provides: lower(rest) for the rest.
#pragma once

#include "utf.h"

#include <string>
#include <string_view>

namespace balohraf {

template <class LowerCase>
std::u16string ApplicationTitle(std::u16string_view programFile, LowerCase&& lower) {
    std::u16string_view name = programFile.substr(programFile.find_last_of(u'/') + 1);
    name = name.substr(0, name.find(u'.'));
    if (name.empty()) return {};
    const std::size_t first =
        name.size() > 1 && IsHighSurrogate(name[0]) && IsLowSurrogate(name[1]) ? 2 : 1;
    return std::u16string(name.substr(0, first)) + std::u16string(lower(name.substr(first)));
}

} // namespace balohraf
