// The faces the window's looks are designed in, and the installed faces that draw them.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace balohraf {

// Substitutes for the window's font faces that may be missing, each covering Cyrillic. Must
// run before the first widget exists.
void RegisterFontSubstitutes();

// The face a window font is drawn with: the designed face when it is installed, else its
// first installed substitute (else the designed name, left to Qt's own search). The installed
// families are listed once, when this is made, and each designed face is looked up once.
class InstalledFaces {
public:
    InstalledFaces();

    QString Of(const QString& designFace);

private:
    QStringList installed_;
    QHash<QString, QString> resolved_;
};

} // namespace balohraf
