#pragma once

#include "color/math/binary.h"
#include "color/math/double_double.h"
#include "color/math/rounding.h"

// Square root, cube root and hypotenuse. Each ends with one Newton step whose residual is
// computed exactly, which lands on the correctly rounded result in all but the rarest cases.
namespace color::math {

constexpr double sqrt(double x) {
  if (isNaN(x) || x < 0.0) return kNaN;
  if (x == 0.0 || x == kInfinity) return x;
  // x = m · 4^k with m in [1, 4), so the root is sqrt(m) · 2^k.
  BinaryParts parts = binaryParts(x);
  if (parts.exponent % 2 != 0) {
    parts.mantissa *= 2.0;
    --parts.exponent;
  }
  const double m = parts.mantissa;
  // The chord through (1, 1) and (4, 2) is within 6% of the root; four Newton steps then reach
  // full precision.
  double root = (m + 2.0) / 3.0;
  for (int step = 0; step < 4; ++step) root = 0.5 * (root + m / root);
  const DoubleDouble square = twoProduct(root, root);
  root += ((m - square.hi) - square.lo) / (2.0 * root);
  return scaleByPowerOfTwo(root, parts.exponent / 2);
}

constexpr double cbrt(double x) {
  if (x == 0.0 || !isFinite(x)) return x;
  // |x| = m · 8^k with m in [1, 8), so the root is cbrt(m) · 2^k.
  BinaryParts parts = binaryParts(abs(x));
  int excess = parts.exponent % 3;
  if (excess < 0) excess += 3;
  const double m = parts.mantissa * powerOfTwo(excess);
  // The chord through (1, 1) and (8, 2) is within 11% of the root; five Newton steps then reach
  // full precision.
  double root = 1.0 + (m - 1.0) / 7.0;
  for (int step = 0; step < 5; ++step) root = (2.0 * root + m / (root * root)) / 3.0;
  const DoubleDouble square = twoProduct(root, root);
  const DoubleDouble cube = twoProduct(square.hi, root);
  const double residual = (m - cube.hi) - (cube.lo + square.lo * root);
  root += residual / (3.0 * root * root);
  return copySign(scaleByPowerOfTwo(root, (parts.exponent - excess) / 3), x);
}

// sqrt(x² + y²) without intermediate overflow or underflow.
constexpr double hypot(double x, double y) {
  double large = abs(x);
  double small = abs(y);
  if (large == kInfinity || small == kInfinity) return kInfinity;
  if (isNaN(large) || isNaN(small)) return kNaN;
  if (large < small) {
    const double swap = large;
    large = small;
    small = swap;
  }
  // Beyond this ratio the smaller side changes nothing, even in the last bit.
  if (small <= large * 0x1p-60) return large;
  // Bring the larger side to [1, 2): both squares then stay far from overflow and underflow.
  const int exponent = binaryParts(large).exponent;
  large = scaleByPowerOfTwo(large, -exponent);
  small = scaleByPowerOfTwo(small, -exponent);
  const DoubleDouble largeSquare = twoProduct(large, large);
  const DoubleDouble smallSquare = twoProduct(small, small);
  const DoubleDouble sum = twoSum(largeSquare.hi, smallSquare.hi);
  const double sumLow = sum.lo + largeSquare.lo + smallSquare.lo;
  double root = sqrt(sum.hi);
  const DoubleDouble rootSquare = twoProduct(root, root);
  root += (((sum.hi - rootSquare.hi) - rootSquare.lo) + sumLow) / (2.0 * root);
  return scaleByPowerOfTwo(root, exponent);
}

}  // namespace color::math
