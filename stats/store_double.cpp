#include "errors.h"
#include "extended.h"

#include <cmath>

namespace balohraf {

double StoreDouble(long double value) {
    const double stored = static_cast<double>(value);
    if (std::isinf(stored) && !std::isinf(value)) throw ArithmeticError(std::u16string(kOverflow));
    return stored;
}

} // namespace balohraf
