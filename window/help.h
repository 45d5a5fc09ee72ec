// The teachers' help in the window: the same text as the README's section for teachers, from
// one file (docs/teachers.uk.md) built into the program.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace balohraf {

// The help's Markdown text, as built into the program.
QString HelpMarkdown();

// A window showing it, owned by `parent`, not yet shown; Esc or «Закрити» closes it.
QDialog* CreateHelpWindow(QWidget* parent);

} // namespace balohraf
