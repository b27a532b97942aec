#pragma once

// Error-free transformations: a rounded operation together with its exact rounding error. They
// let the few functions that need more than one double's precision carry ~106 bits cheaply.
namespace color::math {

// The unevaluated sum hi + lo, with |lo| at most about half an ulp of hi.
struct DoubleDouble {
  double hi;
  double lo;
};

// a + b exactly, whatever their magnitudes (Knuth).
constexpr DoubleDouble twoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// a + b exactly when |a| >= |b| (Dekker); cheaper than twoSum.
constexpr DoubleDouble fastTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a as two halves of at most 26 significant bits, whose pairwise products are exact (Veltkamp).
// Needs |a| below about 2^995, where the scaling cannot overflow.
constexpr DoubleDouble splitHalves(double a) {
  constexpr double kSplitter = 0x1p27 + 1.0;
  const double scaled = kSplitter * a;
  const double hi = scaled - (scaled - a);
  return {hi, a - hi};
}

// a × b exactly (Dekker), barring overflow and underflow. No fused multiply-add is assumed: the
// compiler's constant evaluator has none.
constexpr DoubleDouble twoProduct(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = splitHalves(a);
  const DoubleDouble y = splitHalves(b);
  return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// a − b for two unevaluated sums, renormalised.
constexpr DoubleDouble difference(const DoubleDouble& a, const DoubleDouble& b) {
  const DoubleDouble head = twoSum(a.hi, -b.hi);
  return fastTwoSum(head.hi, head.lo + (a.lo - b.lo));
}

}  // namespace color::math
