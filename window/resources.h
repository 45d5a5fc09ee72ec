// The files built into the window's library (balohraf.qrc): the icon, the look and the help.
#pragma once

namespace balohraf {

// The resources of a static library are only linked in when something names them: whatever
// reads one calls this first.
void InitialiseResources();

} // namespace balohraf
