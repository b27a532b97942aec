#pragma once

#include <array>
#include <cstddef>

// Power series truncated to polynomials. The elementary functions here use plain Taylor
// coefficients over reduced arguments: more terms than a fitted polynomial would need, but every
// coefficient is an evident rational number.
namespace color::math {

// c[0] + z·(c[1] + z·(c[2] + …)) by Horner's rule.
template <std::size_t N>
constexpr double polynomial(double z, const std::array<double, N>& coefficients) {
  double sum = coefficients[N - 1];
  for (std::size_t i = N - 1; i-- > 0;) sum = sum * z + coefficients[i];
  return sum;
}

// 1/n!, correctly rounded for n up to 22, where n! itself is still exact in a double.
constexpr double inverseFactorial(int n) {
  double factorial = 1.0;
  for (int k = 2; k <= n; ++k) factorial *= k;
  return 1.0 / factorial;
}

}  // namespace color::math
