/*
 * Turns a JSON table into a FormLook, checking each value as it is read, and tells which look a
 * control wears. The small readers carry a path prefix in `where`, so the exception thrown by Fail
 * names the exact entry, such as "client.size". Named looks are read before the roles and classes,
 * because those two refer to looks by name. The first bad entry ends the parse by exception, so a
 * caller never receives a half-filled result.
 */
#include "look.h"

#include "resources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QWidget>

#include <stdexcept>

namespace balohraf {

namespace {

// Never returns, which is why the readers below can go on to use a value right after their check
// without an else branch.
[[noreturn]] void Fail(const QString& what) {
    throw std::runtime_error("The window's look file: " + what.toStdString());
}

// Only an absent key fails here. A JSON null counts as present and is turned down by the type
// check of the calling reader.
QJsonValue Member(const QJsonObject& object, const QString& where, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) Fail(where + key + " is missing");
    return value;
}

QJsonObject ObjectAt(const QJsonObject& object, const QString& where, const QString& key) {
    const QJsonValue value = Member(object, where, key);
    if (!value.isObject()) Fail(where + key + " is not an object");
    return value.toObject();
}

QString StringAt(const QJsonObject& object, const QString& where, const QString& key) {
    const QJsonValue value = Member(object, where, key);
    if (!value.isString() || value.toString().isEmpty()) Fail(where + key + " is not a name");
    return value.toString();
}

int WholeAt(const QJsonObject& object, const QString& where, const QString& key, int from, int to) {
    const QJsonValue value = Member(object, where, key);
    const double number = value.toDouble(-1);
    // The comparison with the truncated value rejects fractions: 12.5 becomes 12 and differs,
    // while 12.0 passes as 12. Both bounds are allowed values, so with a range of 1 to 1000 a size
    // of 0 fails and 1000 is accepted.
    if (!value.isDouble() || number != int(number) || number < from || number > to)
        Fail(QStringLiteral("%1%2 is not a whole number from %3 to %4")
                 .arg(where, key)
                 .arg(from)
                 .arg(to));
    return int(number);
}

// "#rrggbb", as the page's styles take it too.
QColor ColourAt(const QJsonObject& object, const QString& where, const QString& key) {
    const QString text = StringAt(object, where, key);
    const QColor colour = QColor::fromString(text);
    // QColor also understands names such as "red" and other lengths such as "#fff", so validity
    // alone is not enough. Seven characters with a leading "#" leave just the six-digit form.
    if (text.size() != 7 || !text.startsWith(u'#') || !colour.isValid())
        Fail(where + key + " is not a colour #rrggbb");
    return colour;
}

// The braces evaluate their parts from left to right, so with several bad entries the error names
// the first in the order face, size, weight, text.
Look LookAt(const QJsonObject& object, const QString& where) {
    // Qt's weights are the CSS weights, 1 to 1000.
    return {StringAt(object, where, QStringLiteral("face")),
            WholeAt(object, where, QStringLiteral("size"), 1, 1000),
            QFont::Weight(WholeAt(object, where, QStringLiteral("weight"), 1, 1000)),
            ColourAt(object, where, QStringLiteral("text"))};
}

// Who wears which of the named looks.
QHash<QString, Look> WearersAt(const QJsonObject& table, const QHash<QString, Look>& looks,
                               const QString& key) {
    QHash<QString, Look> wearers;
    const QJsonObject names = ObjectAt(table, QString(), key);
    const QString where = key + u'.';
    for (auto it = names.begin(); it != names.end(); ++it) {
        const QString look = StringAt(names, where, it.key());
        const auto found = looks.constFind(look);
        // With "reset": "plain" under roles and no look called "plain", the message reads
        // "roles.reset wears plain, no look".
        if (found == looks.cend()) Fail(where + it.key() + " wears " + look + ", no look");
        // The look is stored by value, since the table of named looks is local to ParseFormLook
        // and gone once it returns.
        wearers.insert(it.key(), *found);
    }
    return wearers;
}

} // namespace

// The role wins over the class. The class name must match exactly: an entry for a base class does
// not cover a subclass that reports its own name. The returned pointer leads into this object's
// own tables, so it holds only while the FormLook lives and those tables stay unchanged.
const Look* FormLook::Worn(const QWidget& control, const QString& role) const {
    if (const auto it = byRole.constFind(role); it != byRole.cend()) return &*it;
    const auto it = byClass.constFind(QString::fromLatin1(control.metaObject()->className()));
    return it != byClass.cend() ? &*it : nullptr;
}

FormLook ParseFormLook(const QByteArray& table) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(table, &error);
    if (error.error != QJsonParseError::NoError)
        Fail(QStringLiteral("not JSON at character %1: %2")
                 .arg(error.offset)
                 .arg(error.errorString()));
    if (!document.isObject()) Fail(QStringLiteral("the table is not an object"));
    const QJsonObject root = document.object();

    FormLook look;
    const QString client = QStringLiteral("client");
    const QJsonObject clientLook = ObjectAt(root, QString(), client);
    look.client = LookAt(clientLook, client + u'.');
    // The background sits beside the four look entries in the same "client" object.
    look.background = ColourAt(clientLook, client + u'.', QStringLiteral("background"));

    QHash<QString, Look> looks;
    const QJsonObject named = ObjectAt(root, QString(), QStringLiteral("looks"));
    for (auto it = named.begin(); it != named.end(); ++it)
        looks.insert(it.key(), LookAt(ObjectAt(named, QStringLiteral("looks."), it.key()),
                                      "looks." + it.key() + u'.'));
    // Needs the complete set of named looks from the loop above; a role read earlier would fail as
    // wearing an unknown one.
    look.byRole = WearersAt(root, looks, QStringLiteral("roles"));
    look.byClass = WearersAt(root, looks, QStringLiteral("classes"));

    const QString fields = QStringLiteral("fieldColours");
    const QJsonObject colours = ObjectAt(root, QString(), fields);
    look.fields = {ColourAt(colours, fields + u'.', QStringLiteral("black")),
                   ColourAt(colours, fields + u'.', QStringLiteral("red"))};
    return look;
}

FormLook WindowLook() {
    InitialiseResources();
    QFile file(QStringLiteral(":/look/look.json"));
    // Unlike the help text, a look that cannot be opened is an error: there is no default to fall
    // back on.
    if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("not built into the program"));
    return ParseFormLook(file.readAll());
}

} // namespace balohraf
