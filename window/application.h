// Start-up of the window program: the application object, its title, style and icon; the
// fonts and the locale it sets up are in fonts.h and user_locale.h.
#pragma once

#include "prompts.h"

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace balohraf {

class TForm1;

// The title derived from a program file name: the part after the last "/", cut at its first
// ".", every character after the first in lower case ("GRADES.EXE" -> "Grades").
QString DeriveApplicationTitle(QStringView programFile);

// The title of this process, derived from its program file; null while there is no
// application object.
QString ApplicationTitle();

// The command line Qt sees: the program's name alone (argv[0]) and none of its own options,
// so that the caller's argc and argv stay as they are. Qt keeps a reference to the count and
// the array for the application's whole life.
class QtCommandLine {
protected:
    QtCommandLine(int argc, char** argv)
        : count_(argc > 0 ? 1 : 0), arguments_{argc > 0 ? argv[0] : nullptr, nullptr} {}

    int count_;
    char* arguments_[2];
};

// The application object: reports an error that escapes every handler instead of dying, and
// on a change of the regional settings resets the default locale to the user's current one
// before the windows hear of it (each then reads its decimal separator again). Qt's command
// line is its first base, made before Qt's application and gone after it; moc would take
// that base for the QObject, hence no Q_OBJECT, which nothing here needs.
class TApplication : private QtCommandLine, public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // What the program puts before the user (prompts.h): its own dialogs until set.
    Prompts& UserPrompts() { return prompts_; }

protected:
    bool event(QEvent* event) override;

private:
    Prompts prompts_;
};

// The prompts of the running application object; null when there is none, or when it is not
// a TApplication (its prompts are then the program's own dialogs).
Prompts* ProgramPrompts();

// Everything between creating the application object and creating the window: title, style
// and palette, fonts, Qt's translation.
void InitialiseApplication();

// The application icon, drawn from its SVG resource.
QIcon ApplicationIcon();

// Shows the main window in its start state; the application icon follows its first paint.
void ShowMainWindow(TForm1& form);

// What `balohraf --help` prints.
inline constexpr char kProgramHelp[] =
    "Usage: balohraf [--help | --version]\n"
    "Statistics of a class test on the twelve-point scale, in a window in Ukrainian.\n"
    "\n"
    "Type how many pupils got each grade from 1 to 12 and press the compute button: the\n"
    "window shows the share of pupils per grade, the count and share per achievement level,\n"
    "the number of pupils who wrote, the mean grade and the coefficients of result, learning\n"
    "and quality. Numbers are read and written with the decimal separator of the user's\n"
    "locale (LC_NUMERIC).\n"
    "\n"
    "Options (each alone; any other command line is ignored):\n"
    "  --help       show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "The same statistics without a window: balohraf-stats(1).\n";

// `balohraf --help` or `balohraf --version`, answered on standard output without starting
// Qt: the exit status, or nothing for any other command line, which the program ignores.
std::optional<int> AnswerInformationRequest(int argc, char** argv);

// The whole program: returns the exit status. onCreated (if set) sees the window right after it
// is built, before it is shown.
int RunApplication(int& argc, char** argv, const std::function<void(TForm1&)>& onCreated = {});

} // namespace balohraf
