/*
 * Throws the overflow error as an ArithmeticError carrying the kOverflow text.
 */
#include "errors.h"
#include "extended.h"

namespace balohraf {

void ThrowStoreOverflow() {
    throw ArithmeticError(std::u16string(kOverflow));
}

} // namespace balohraf
