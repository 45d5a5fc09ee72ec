// Scaling by a power of ten in extended precision, shared by parsing and formatting.
#pragma once

namespace balohraf {

// x * 10^n for n > 0, x / 10^-n for n < 0, applied as up to three factors in a fixed order:
// 10^(m mod 32), then 10^(32 * ((m div 32) mod 16)), then 10^(512 * (m div 512)), m = |n|.
// Each factor is the extended value nearest the power; x is rounded after each one. From
// m = 5120 on the last factor is infinite: multiplying gives infinity, dividing zero.
long double ScaleByPowerOfTen(long double x, long long n) noexcept;

} // namespace balohraf
