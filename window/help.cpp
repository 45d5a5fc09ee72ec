/*
 * Reads the Markdown help text from the program's built-in resources and shows it, rendered, in a
 * resizable dialog with a single closing button. CreateHelpWindow fetches the text through
 * HelpMarkdown on every call and leaves showing the dialog to its caller.
 */
#include "help.h"

#include "resources.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace balohraf {

QString HelpMarkdown() {
    InitialiseResources();
    QFile file(QStringLiteral(":/help/teachers.uk.md"));
    // A failed open yields a null string, so the help window then comes up empty instead of
    // raising an error.
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

QDialog* CreateHelpWindow(QWidget* parent) {
    auto* window = new QDialog(parent);
    window->setObjectName(QStringLiteral("HelpWindow"));
    window->setWindowTitle(QStringLiteral("Довідка — Балограф"));
    window->setSizeGripEnabled(true);
    window->resize(760, 640);
    auto* layout = new QVBoxLayout(window);
    auto* browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("HelpText"));
    browser->setAccessibleName(QStringLiteral("Довідка"));
    browser->setOpenExternalLinks(true);
    browser->setMarkdown(HelpMarkdown());
    layout->addWidget(browser);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // The program's own word, not the translation's.
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрити"));
    // Close has the reject role in a button box, so pressing it emits rejected and not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    layout->addWidget(buttons);
    browser->setFocus();
    return window;
}

} // namespace balohraf
