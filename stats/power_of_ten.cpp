/*
 * Holds the factors by which ScaleByPowerOfTen multiplies or divides, in three tables whose
 * exponents step by 1, 32 and 512. A magnitude of 1000 splits into 8 + 480 + 512 and so takes
 * kSmall[8], kMedium[15] and kLarge[1]. Powers up to 10^27 fit 64 bits exactly; from 10^28 on the
 * entries are rounded, so changing a table's step or the order of the factors can change a
 * result's last bit. constinit has the tables ready before any dynamic initialization runs.
 */
#include "power_of_ten.h"

#include "extended.h"

namespace balohraf::power_of_ten {

// Nearest 64-bit-mantissa values of the powers, written exactly as significand and exponent.
constinit const Extended kSmall[32] = {
    MakeExtended(0x8000000000000000, -63), MakeExtended(0xA000000000000000, -60),
    MakeExtended(0xC800000000000000, -57), MakeExtended(0xFA00000000000000, -54),
    MakeExtended(0x9C40000000000000, -50), MakeExtended(0xC350000000000000, -47),
    MakeExtended(0xF424000000000000, -44), MakeExtended(0x9896800000000000, -40),
    MakeExtended(0xBEBC200000000000, -37), MakeExtended(0xEE6B280000000000, -34),
    MakeExtended(0x9502F90000000000, -30), MakeExtended(0xBA43B74000000000, -27),
    MakeExtended(0xE8D4A51000000000, -24), MakeExtended(0x9184E72A00000000, -20),
    MakeExtended(0xB5E620F480000000, -17), MakeExtended(0xE35FA931A0000000, -14),
    MakeExtended(0x8E1BC9BF04000000, -10), MakeExtended(0xB1A2BC2EC5000000, -7),
    MakeExtended(0xDE0B6B3A76400000, -4),  MakeExtended(0x8AC7230489E80000, 0),
    MakeExtended(0xAD78EBC5AC620000, 3),   MakeExtended(0xD8D726B7177A8000, 6),
    MakeExtended(0x878678326EAC9000, 10),  MakeExtended(0xA968163F0A57B400, 13),
    MakeExtended(0xD3C21BCECCEDA100, 16),  MakeExtended(0x84595161401484A0, 20),
    MakeExtended(0xA56FA5B99019A5C8, 23),  MakeExtended(0xCECB8F27F4200F3A, 26),
    MakeExtended(0x813F3978F8940984, 30),  MakeExtended(0xA18F07D736B90BE5, 33),
    MakeExtended(0xC9F2C9CD04674EDF, 36),  MakeExtended(0xFC6F7C4045812296, 39)};

// Entry 0 only keeps j usable as the index, since ScaleByPowerOfTen skips a zero index. The others
// are all rounded: 10^32 already needs 75 significant bits.
constinit const Extended kMedium[16] = { // 10^(32 j)
    MakeExtended(1, 0),
    MakeExtended(0x9DC5ADA82B70B59E, 43),
    MakeExtended(0xC2781F49FFCFA6D5, 149),
    MakeExtended(0xEFB3AB16C59B14A3, 255),
    MakeExtended(0x93BA47C980E98CE0, 362),
    MakeExtended(0xB616A12B7FE617AA, 468),
    MakeExtended(0xE070F78D3927556B, 574),
    MakeExtended(0x8A5296FFE33CC930, 681),
    MakeExtended(0xAA7EEBFB9DF9DE8E, 787),
    MakeExtended(0xD226FC195C6A2F8C, 893),
    MakeExtended(0x81842F29F2CCE376, 1000),
    MakeExtended(0x9FA42700DB900AD2, 1106),
    MakeExtended(0xC4C5E310AEF8AA17, 1212),
    MakeExtended(0xF28A9C07E9B09C59, 1318),
    MakeExtended(0x957A4AE1EBF7F3D4, 1425),
    MakeExtended(0xB83ED8DC0795A262, 1531)};

// The length must agree with the large < 10 test in ScaleByPowerOfTen, which takes kInfinity past
// the end. The last entry is 10^4608, so the finite factors reach 31 + 480 + 4608 = 5119.
constinit const Extended kLarge[10] = { // 10^(512 i); 10^5120 and beyond exceed the format
    MakeExtended(1, 0),
    MakeExtended(0xE319A0AEA60E91C7, 1637),
    MakeExtended(0xC976758681750C17, 3338),
    MakeExtended(0xB2B8353B3993A7E4, 5039),
    MakeExtended(0x9E8B3B5DC53D5DE5, 6740),
    MakeExtended(0x8CA554C020A1F0A6, 8441),
    MakeExtended(0xF9895D25D88B5A8B, 10141),
    MakeExtended(0xDD5DC8A2BF27F3F8, 11842),
    MakeExtended(0xC46052028A20979B, 13543),
    MakeExtended(0xAE3511626ED559F0, 15244)};

} // namespace balohraf::power_of_ten
