// The window's look as look.json gives it, the file the page's styles are made from too: the
// client area's face, colours and background, the looks its controls wear, and the colours a
// field's state is shown in. Built into the program as a resource.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>

class QWidget;

namespace balohraf {

// How one kind of control is drawn.
struct Look {
    QString face; // as designed: InstalledFace names the face that draws it
    int pixelSize = 0;
    QFont::Weight weight = QFont::Normal;
    QColor text;
};

// The backgrounds of a field's states (FieldColour); a field of no colour is drawn black.
struct FieldColours {
    QColor black, red;
};

struct FormLook {
    // What the client area's controls wear unless they have a look of their own.
    Look client;
    QColor background;
    // By the role a control has in the form: "credit" (a label the form file marks as a
    // credit), "compute" and "reset" (the buttons the form model names so).
    QHash<QString, Look> byRole;
    QHash<QString, Look> byClass; // by class name ("QLabel"), after the role's
    FieldColours fields;

    // The look a control of that role (none: empty) wears of its own; null when it wears the
    // client area's.
    const Look* Worn(const QWidget& control, const QString& role) const;
};

// The look a table in look.json's form describes; throws std::runtime_error naming the first
// part that is missing or wrong.
FormLook ParseFormLook(const QByteArray& table);

// The window's own table.
FormLook WindowLook();

} // namespace balohraf
