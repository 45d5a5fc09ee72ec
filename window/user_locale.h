// The user's locale as the window follows it: the decimal separator numbers are read and
// written with, read again on each change of the regional settings; and Qt's own texts in
// Ukrainian, like the rest of the window.
#pragma once

#include "number_text.h"

#include <QLocale>

namespace balohraf {

// Number text with a locale's decimal separator: used only when it is one character.
NumberText LocaleNumberText(const QLocale& locale);

// The user's default locale as it is now. Qt reads the system locale once per process; on
// Unix this reads the environment again (LC_ALL, else LC_NUMERIC, else LANG), as Qt does at
// start-up.
QLocale CurrentUserLocale();

// Qt's own texts (the fields' context menus) in Ukrainian, from Debian's Qt translations; they
// stay in English where those are not installed.
void LoadQtTranslation();

} // namespace balohraf
