#include "decimal_expansion.h"
#include "utf.h"

namespace balohraf {

void AppendScientific(std::u16string& out, const DecimalRecord& r, char32_t separator,
                      int exponentDigits) {
    if (r.negative) out += u'-';
    out += static_cast<char16_t>(u'0' + r.digits[0]);
    if (r.count > 1) {
        AppendUtf16(out, separator);
        for (int i = 1; i < r.count; ++i)
            out += static_cast<char16_t>(u'0' + r.digits[i]);
    }
    out += u'E';
    int e = r.exponent - 1;
    if (e < 0) out += u'-';
    unsigned magnitude = e < 0 ? -e : e;
    char16_t buffer[8];
    int n = 0;
    do {
        buffer[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 || n < exponentDigits);
    while (n > 0)
        out += buffer[--n];
}

} // namespace balohraf
