/*
 * Builds the messages of the core's errors, keeping each in UTF-16 and in a UTF-8 copy made at
 * construction, so what() only hands out a pointer.
 */
#include "errors.h"

#include "utf.h"

namespace balohraf {

// message_ is declared first, so it is already filled when utf8_ converts it.
StatsError::StatsError(std::u16string message)
    : message_(std::move(message)), utf8_(Utf16ToUtf8(message_)) {}

static std::u16string ConversionMessage(std::u16string_view text) {
    constexpr std::u16string_view tail = u"' is not a valid floating point value";
    std::u16string message;
    message.reserve(text.size() + tail.size() + 1);
    message += u'\'';
    message += text;
    message += tail;
    return message;
}

ConversionError::ConversionError(std::u16string_view text) : StatsError(ConversionMessage(text)) {}

std::u16string WithFinalStop(std::u16string_view message) {
    std::u16string shown(message);
    if (!shown.empty() && shown.back() > u'.') shown.push_back(u'.');
    return shown;
}

} // namespace balohraf
