// std::bit_cast, also where the standard library predates it (Emscripten 3.1.6's libc++): the
// compiler's builtin is what std::bit_cast is made of.
#pragma once

#include <bit>

namespace balohraf {

template <class To, class From> constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    return __builtin_bit_cast(To, from);
#endif
}

} // namespace balohraf
