#pragma once

#include "color/argb.h"
#include "color/linear_algebra.h"

// sRGB encoding, CIE XYZ (D65) and CIE L*. Linear RGB and XYZ use a 0..100 scale (Y = 100 is
// white) so that they line up with L* and with the CAM16 formulas without rescaling.
namespace color {

// Linear sRGB to CIE XYZ under D65 (the sRGB standard). Its middle row gives relative luminance.
inline constexpr Mat3 kXyzFromLinearRgb = {Vec3{0.41233895, 0.35762064, 0.18051042},
                                           Vec3{0.2126, 0.7152, 0.0722},
                                           Vec3{0.01932141, 0.11916382, 0.95034478}};

// Inverse of kXyzFromLinearRgb, kept at full precision so round trips stay exact.
inline constexpr Mat3 kLinearRgbFromXyz = {
    Vec3{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    Vec3{-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    Vec3{0.05562093689691305, -0.20395524564742123, 1.0571799111220335}};

// An encoded channel on the 0..255 scale (fractions allowed) to its linear value, 0..100.
double linearized(double channel);

// A linear value (0..100) to the encoded 0..255 scale, neither rounded nor clamped.
double delinearized(double linear);

// A linear value to the nearest 8-bit level, clamped to 0..255.
int channelFromLinear(double linear);

Vec3 linearRgbFromArgb(Argb argb);

// Each channel rounded to the nearest 8-bit level and clamped; alpha is always 255.
Argb argbFromLinearRgb(const Vec3& linearRgb);

Vec3 xyzFromArgb(Argb argb);
Argb argbFromXyz(const Vec3& xyz);

// CIE L* (0..100) from relative luminance Y (0..100), and back.
double lstarFromY(double y);
double yFromLstar(double lstar);

double lstarFromArgb(Argb argb);

// The grey whose L* is closest to lstar.
Argb argbFromLstar(double lstar);

}  // namespace color
