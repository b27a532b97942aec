#pragma once

#include <array>

namespace color {

// Three components of a colour in some space (linear RGB, XYZ, cone responses); which one is
// always stated by the name of the variable or function that holds it.
using Vec3 = std::array<double, 3>;

// Row-major 3x3 matrix: multiply(m, v)[i] is row i of m dotted with v.
using Mat3 = std::array<Vec3, 3>;

constexpr double dot(const Vec3& u, const Vec3& v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

constexpr Vec3 multiply(const Mat3& m, const Vec3& v) {
  return {dot(m[0], v), dot(m[1], v), dot(m[2], v)};
}

// The matrix that applies b first and then a.
constexpr Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 product{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      for (int k = 0; k < 3; ++k) product[row][column] += a[row][k] * b[k][column];
    }
  }
  return product;
}

constexpr Mat3 diagonal(const Vec3& v) {
  return {Vec3{v[0], 0.0, 0.0}, Vec3{0.0, v[1], 0.0}, Vec3{0.0, 0.0, v[2]}};
}

// Inverse by cofactors; the caller guarantees m is invertible (all our colour matrices are).
constexpr Mat3 inverse(const Mat3& m) {
  const Mat3 cofactors = {
      Vec3{m[1][1] * m[2][2] - m[1][2] * m[2][1], m[1][2] * m[2][0] - m[1][0] * m[2][2],
           m[1][0] * m[2][1] - m[1][1] * m[2][0]},
      Vec3{m[0][2] * m[2][1] - m[0][1] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
           m[0][1] * m[2][0] - m[0][0] * m[2][1]},
      Vec3{m[0][1] * m[1][2] - m[0][2] * m[1][1], m[0][2] * m[1][0] - m[0][0] * m[1][2],
           m[0][0] * m[1][1] - m[0][1] * m[1][0]}};
  const double determinant =
      m[0][0] * cofactors[0][0] + m[0][1] * cofactors[0][1] + m[0][2] * cofactors[0][2];
  Mat3 result{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      result[row][column] = cofactors[column][row] / determinant;
    }
  }
  return result;
}

}  // namespace color
