// Text between Qt's strings and the Qt-free models: both hold UTF-16, so a view of a QString
// is handed over without a copy and a model's text becomes a QString unit for unit; the
// report model's UTF-8 is converted.
#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

namespace balohraf {

// Valid as long as the string it views stays unchanged.
inline std::u16string_view Utf16View(QStringView text) {
    return {text.utf16(), std::size_t(text.size())};
}

// Every unit as it is: QString::fromUtf16 would drop a leading byte order mark, and swap
// the bytes of all that follows a reversed one.
inline QString FromUtf16(std::u16string_view text) {
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace balohraf
