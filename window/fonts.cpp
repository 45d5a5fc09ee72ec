#include "fonts.h"

#include <QFont>
#include <QFontDatabase>

#include <algorithm>

namespace balohraf {

void RegisterFontSubstitutes() {
    // Debian's Noto Sans stops at Bold; asked for the Black weight it gives its heaviest face.
    QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                               {QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitution(QStringLiteral("Monotype Corsiva"), QStringLiteral("Z003"));
    // A narrow face keeps "100.00" inside a 33-pixel share field, as the original face did;
    // the step buttons share it, one face less to load at start-up.
    for (const QString& family : {QStringLiteral("MS Sans Serif"), QStringLiteral("Autumn")})
        QFont::insertSubstitutions(
            family, {QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("Liberation Sans")});
}

InstalledFaces::InstalledFaces() : installed_(QFontDatabase::families()) {
    for (QString& name : installed_) {
        // "Z003 [urw]": a family several foundries provide carries its foundry.
        if (const qsizetype bracket = name.indexOf(QLatin1String(" [")); bracket > 0)
            name.truncate(bracket);
    }
}

QString InstalledFaces::Of(const QString& designFace) {
    // Qt finds a substitute too, but only after a fontconfig search for the missing face that
    // costs a good part of the start-up; looking the names up here once is cheap.
    if (const auto it = resolved_.constFind(designFace); it != resolved_.cend()) return *it;
    QString face = designFace;
    for (const QString& candidate : QStringList{designFace} + QFont::substitutes(designFace)) {
        const auto at =
            std::find_if(installed_.cbegin(), installed_.cend(), [&](const QString& name) {
                return name.compare(candidate, Qt::CaseInsensitive) == 0;
            });
        if (at != installed_.cend()) {
            face = *at;
            break;
        }
    }
    resolved_.insert(designFace, face);
    return face;
}

} // namespace balohraf
