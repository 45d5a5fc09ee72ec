#include "power_of_ten.h"

#include "extended.h"

#include <limits>

namespace balohraf {

namespace {

// Nearest 64-bit-mantissa values of the powers, written exactly as hexadecimal literals.
constexpr long double kSmall[32] = {
    0x8000000000000000p-63L, 0xA000000000000000p-60L, 0xC800000000000000p-57L,
    0xFA00000000000000p-54L, 0x9C40000000000000p-50L, 0xC350000000000000p-47L,
    0xF424000000000000p-44L, 0x9896800000000000p-40L, 0xBEBC200000000000p-37L,
    0xEE6B280000000000p-34L, 0x9502F90000000000p-30L, 0xBA43B74000000000p-27L,
    0xE8D4A51000000000p-24L, 0x9184E72A00000000p-20L, 0xB5E620F480000000p-17L,
    0xE35FA931A0000000p-14L, 0x8E1BC9BF04000000p-10L, 0xB1A2BC2EC5000000p-7L,
    0xDE0B6B3A76400000p-4L,  0x8AC7230489E80000p+0L,  0xAD78EBC5AC620000p+3L,
    0xD8D726B7177A8000p+6L,  0x878678326EAC9000p+10L, 0xA968163F0A57B400p+13L,
    0xD3C21BCECCEDA100p+16L, 0x84595161401484A0p+20L, 0xA56FA5B99019A5C8p+23L,
    0xCECB8F27F4200F3Ap+26L, 0x813F3978F8940984p+30L, 0xA18F07D736B90BE5p+33L,
    0xC9F2C9CD04674EDFp+36L, 0xFC6F7C4045812296p+39L};

constexpr long double kMedium[16] = { // 10^(32 j)
    1.0L,
    0x9DC5ADA82B70B59Ep+43L,
    0xC2781F49FFCFA6D5p+149L,
    0xEFB3AB16C59B14A3p+255L,
    0x93BA47C980E98CE0p+362L,
    0xB616A12B7FE617AAp+468L,
    0xE070F78D3927556Bp+574L,
    0x8A5296FFE33CC930p+681L,
    0xAA7EEBFB9DF9DE8Ep+787L,
    0xD226FC195C6A2F8Cp+893L,
    0x81842F29F2CCE376p+1000L,
    0x9FA42700DB900AD2p+1106L,
    0xC4C5E310AEF8AA17p+1212L,
    0xF28A9C07E9B09C59p+1318L,
    0x957A4AE1EBF7F3D4p+1425L,
    0xB83ED8DC0795A262p+1531L};

constexpr long double kLarge[10] = { // 10^(512 i); 10^5120 and beyond exceed the format
    1.0L,
    0xE319A0AEA60E91C7p+1637L,
    0xC976758681750C17p+3338L,
    0xB2B8353B3993A7E4p+5039L,
    0x9E8B3B5DC53D5DE5p+6740L,
    0x8CA554C020A1F0A6p+8441L,
    0xF9895D25D88B5A8Bp+10141L,
    0xDD5DC8A2BF27F3F8p+11842L,
    0xC46052028A20979Bp+13543L,
    0xAE3511626ED559F0p+15244L};

} // namespace

long double ScaleByPowerOfTen(long double x, long long n) noexcept {
    if (n == 0) return x; // every factor would be 1
    const unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : n;
    const long double factors[3] = {
        kSmall[m % 32],
        kMedium[(m / 32) % 16],
        m / 512 < 10 ? kLarge[m / 512] : std::numeric_limits<long double>::infinity(),
    };
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && factors[i] == 1.0L) continue;
        x = n > 0 ? x * factors[i] : x / factors[i];
    }
    return x;
}

} // namespace balohraf
