#pragma once

// Powers of two and a double's binary exponent, for scaling that never rounds.
namespace color::math {

// 2^n for n within [-1074, 1023], by repeated squaring so that long exponents take few steps.
constexpr double powerOfTwo(int n) {
  double result = 1.0;
  double factor = n < 0 ? 0.5 : 2.0;
  for (int bits = n < 0 ? -n : n; bits != 0;) {
    if (bits % 2 != 0) result *= factor;
    bits /= 2;
    if (bits != 0) factor *= factor;
  }
  return result;
}

// x · 2^n (ldexp). Large shifts go in two factors, the first exact, so a result in the
// subnormal range is rounded once, for x of order one.
constexpr double scaleByPowerOfTwo(double x, int n) {
  if (n > 1023) return x * powerOfTwo(1023) * powerOfTwo(n - 1023 > 1023 ? 1023 : n - 1023);
  if (n < -1022) return x * powerOfTwo(-969) * powerOfTwo(n + 969 < -1074 ? -1074 : n + 969);
  return x * powerOfTwo(n);
}

// x = mantissa · 2^exponent with mantissa in [1, 2), for x positive and finite.
struct BinaryParts {
  double mantissa;
  int exponent;
};

constexpr BinaryParts binaryParts(double x) {
  BinaryParts parts{x, 0};
  // Strides of 2^32 first, so that extreme inputs take few steps; every scaling is exact.
  while (parts.mantissa >= 0x1p32) {
    parts.mantissa *= 0x1p-32;
    parts.exponent += 32;
  }
  while (parts.mantissa < 0x1p-32) {
    parts.mantissa *= 0x1p32;
    parts.exponent -= 32;
  }
  while (parts.mantissa >= 2.0) {
    parts.mantissa *= 0.5;
    ++parts.exponent;
  }
  while (parts.mantissa < 1.0) {
    parts.mantissa *= 2.0;
    --parts.exponent;
  }
  return parts;
}

}  // namespace color::math
