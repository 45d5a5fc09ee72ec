/*
 * Derives the number format from a locale looked up afresh on each call, and separately installs
 * Qt's translation for the application.
 */
#include "user_locale.h"

#include "qt_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace balohraf {

NumberText LocaleNumberText(const QLocale& locale) {
    return NumberText::FromLocaleSetting(Utf16View(locale.decimalPoint()));
}

QLocale CurrentUserLocale() {
#ifdef Q_OS_UNIX
    // The first non-empty variable wins, even if QLocale cannot parse its name: that yields the C
    // locale, without trying the next.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) return QLocale(name);
    }
    return QLocale::c();
#else
    return QLocale::system();
#endif
}

void LoadQtTranslation() {
    // The application must already exist: as parent it keeps the translator alive, since
    // installTranslator takes no ownership.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Ukrainian, QLocale::Ukraine), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator; // without Debian's translations Qt's texts stay in English
    }
}

} // namespace balohraf
