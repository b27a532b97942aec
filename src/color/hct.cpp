#include "color/hct.h"

#include <array>
#include <cmath>
#include <optional>

#include "color/angle.h"
#include "color/cam16.h"
#include "color/linear_algebra.h"
#include "color/srgb.h"

namespace color {
namespace {

// Below this chroma, or this close to black or white, every hue gives the same colour, and the
// CAM16 inversion loses precision; the grey of the tone is the answer.
constexpr double kMinChroma = 1e-4;
constexpr double kMinTone = 1e-4;
constexpr double kMaxTone = 99.9999;

// Newton iterations on J: enough for the exact path to converge when an answer exists.
constexpr int kMaxLightnessRounds = 5;
// Luminance error (Y on 0..100) treated as converged.
constexpr double kLuminanceTolerance = 0.002;
// Slack above 100 for linear components, absorbing rounding at the top of the cube.
constexpr double kLinearCeiling = 100.01;

// An initial guess for J from Y, fitted to CAM16 J under the standard conditions.
constexpr double kLightnessGuessScale = 11.0;

// Critical-plane bisection rounds: 2^8 covers the 255 planes between 8-bit levels.
constexpr int kMaxBisectionRounds = 8;

// Inverse of the CAM16 opponent and achromatic transforms (the CAM16 model), giving compressed
// R, G, B from p2, a and b.
constexpr double kOpponentInverseDivisor = 1403.0;
constexpr Vec3 kRedFromOpponent = {460.0, 451.0, 288.0};
constexpr Vec3 kGreenFromOpponent = {460.0, -891.0, -261.0};
constexpr Vec3 kBlueFromOpponent = {460.0, -220.0, -6300.0};

// The scaled, discounted cone responses whose compression gives the CAM16 signals, as a linear
// map from linear sRGB: linear sRGB -> XYZ -> CAT16 -> ×rgbD -> ×FL/100.
struct ResponseMaps {
  Mat3 scaledFromLinearRgb;
  Mat3 linearRgbFromScaled;
};

ResponseMaps computeResponseMaps() {
  const ViewingConditions& conditions = standardViewingConditions();
  Vec3 gains{};
  for (int i = 0; i < 3; ++i) {
    gains[i] = conditions.discount[i] * conditions.luminanceAdaptation / 100.0;
  }
  const Mat3 forward = multiply(diagonal(gains), multiply(kCat16, kXyzFromLinearRgb));
  return {.scaledFromLinearRgb = forward, .linearRgbFromScaled = inverse(forward)};
}

const ResponseMaps& responseMaps() {
  static const ResponseMaps maps = computeResponseMaps();
  return maps;
}

double luminanceOf(const Vec3& linearRgb) {
  return dot(kXyzFromLinearRgb[1], linearRgb);
}

// CAM16 hue in radians of a linear sRGB point, which may lie outside the 8-bit grid.
double hueRadiansOf(const Vec3& linearRgb) {
  const Vec3 scaled = multiply(responseMaps().scaledFromLinearRgb, linearRgb);
  const Opponent opponent =
      opponentFromCompressed({compressedResponse(scaled[0]), compressedResponse(scaled[1]),
                              compressedResponse(scaled[2])});
  return std::atan2(opponent.b, opponent.a);
}

// True when walking counter-clockwise from a reaches b strictly before c.
bool inCyclicOrder(double a, double b, double c) {
  return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

bool withinCube(double component) {
  return 0.0 <= component && component <= 100.0;
}

// Tries to hit the requested chroma exactly by Newton iteration on J, inverting CAM16 at each
// step. Fails when the colour lies outside sRGB, which the caller handles on the boundary.
std::optional<Argb> solveByLightness(double hueRadians, double chroma, double y) {
  const ViewingConditions& conditions = standardViewingConditions();
  const Mat3& linearRgbFromScaled = responseMaps().linearRgbFromScaled;

  const double hueSin = std::sin(hueRadians);
  const double hueCos = std::cos(hueRadians);
  const double strength = chromaticStrength(hueRadians);

  double j = std::sqrt(y) * kLightnessGuessScale;
  for (int round = 0; round < kMaxLightnessRounds; ++round) {
    const double jNormalized = j / 100.0;
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(jNormalized);
    // Inverts the CAM16 chroma formula alpha = chromaFactor·t^0.9.
    const double t = std::pow(alpha / conditions.chromaFactor, 1.0 / 0.9);

    // Achromatic response for this J, then the opponent signals that give chroma and hue.
    const double achromatic =
        conditions.achromaticWhite *
        std::pow(jNormalized, 1.0 / (conditions.surroundExponent * conditions.baseExponent));
    const double p2 = achromatic / conditions.backgroundInduction;
    // Opponent magnitude solved from t's definition, the denominator rewritten in p2, a and b.
    const double gamma = 23.0 * (p2 + kChromaDenominatorOffset) * t /
                         (23.0 * strength + 11.0 * t * hueCos + 108.0 * t * hueSin);
    const Vec3 opponent = {p2, gamma * hueCos, gamma * hueSin};

    const Vec3 compressed = {dot(kRedFromOpponent, opponent) / kOpponentInverseDivisor,
                             dot(kGreenFromOpponent, opponent) / kOpponentInverseDivisor,
                             dot(kBlueFromOpponent, opponent) / kOpponentInverseDivisor};
    const Vec3 scaled = {uncompressedResponse(compressed[0]), uncompressedResponse(compressed[1]),
                         uncompressedResponse(compressed[2])};
    const Vec3 linearRgb = multiply(linearRgbFromScaled, scaled);

    if (linearRgb[0] < 0.0 || linearRgb[1] < 0.0 || linearRgb[2] < 0.0) return std::nullopt;

    const double reachedY = luminanceOf(linearRgb);
    if (reachedY <= 0.0) return std::nullopt;

    if (round == kMaxLightnessRounds - 1 || std::abs(reachedY - y) < kLuminanceTolerance) {
      if (linearRgb[0] > kLinearCeiling || linearRgb[1] > kLinearCeiling ||
          linearRgb[2] > kLinearCeiling) {
        return std::nullopt;
      }
      return argbFromLinearRgb(linearRgb);
    }
    // Newton step, using Y ∝ J² near the answer.
    j -= (reachedY - y) * j / (2.0 * reachedY);
  }
  return std::nullopt;
}

// The n-th intersection (0..11) of the plane of luminance y with an edge of the linear RGB cube.
// Each edge fixes two channels at 0 or 100 and leaves the third to be solved from y.
std::optional<Vec3> planeCorner(double y, int n) {
  const Vec3& weights = kXyzFromLinearRgb[1];
  const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
  const double coordB = n % 2 == 0 ? 0.0 : 100.0;

  // Edges are grouped by which channel is free: red, then green, then blue.
  const int free = n / 4;
  const int first = (free + 1) % 3;
  const int second = (free + 2) % 3;
  Vec3 corner{};
  corner[first] = coordA;
  corner[second] = coordB;
  corner[free] = (y - weights[first] * coordA - weights[second] * coordB) / weights[free];
  if (!withinCube(corner[free])) return std::nullopt;
  return corner;
}

struct Segment {
  Vec3 left;
  Vec3 right;
  double leftHue;
  double rightHue;
};

// The edge of the luminance plane's polygon that the target hue crosses.
Segment boundarySegment(double y, double targetHue) {
  Segment segment{};
  bool found = false;
  bool uncut = true;
  for (int n = 0; n < 12; ++n) {
    const std::optional<Vec3> corner = planeCorner(y, n);
    if (!corner) continue;
    const double cornerHue = hueRadiansOf(*corner);
    if (!found) {
      segment = {*corner, *corner, cornerHue, cornerHue};
      found = true;
      continue;
    }
    if (uncut || inCyclicOrder(segment.leftHue, cornerHue, segment.rightHue)) {
      uncut = false;
      if (inCyclicOrder(segment.leftHue, targetHue, cornerHue)) {
        segment.right = *corner;
        segment.rightHue = cornerHue;
      } else {
        segment.left = *corner;
        segment.leftHue = cornerHue;
      }
    }
  }
  return segment;
}

// Linear value of the i-th boundary between adjacent 8-bit levels: colours on either side
// round to different levels, so bisecting over these planes is exact at 8-bit precision.
double criticalPlane(int index) {
  return linearized(index + 0.5);
}

// The point on the line through from and to whose given axis equals value.
Vec3 pointAtCoordinate(const Vec3& from, const Vec3& to, int axis, double value) {
  const double fraction = (value - from[axis]) / (to[axis] - from[axis]);
  Vec3 point{};
  for (int i = 0; i < 3; ++i) point[i] = from[i] + (to[i] - from[i]) * fraction;
  return point;
}

// Narrows the boundary segment, axis by axis, to the pair of critical planes around the hue.
Argb solveOnBoundary(double hueRadians, double y) {
  Segment segment = boundarySegment(y, hueRadians);
  for (int axis = 0; axis < 3; ++axis) {
    if (segment.left[axis] == segment.right[axis]) continue;
    const double leftLevel = delinearized(segment.left[axis]) - 0.5;
    const double rightLevel = delinearized(segment.right[axis]) - 0.5;
    const bool ascending = segment.left[axis] < segment.right[axis];
    int leftPlane = static_cast<int>(ascending ? std::floor(leftLevel) : std::ceil(leftLevel));
    int rightPlane = static_cast<int>(ascending ? std::ceil(rightLevel) : std::floor(rightLevel));
    for (int round = 0; round < kMaxBisectionRounds; ++round) {
      if (std::abs(rightPlane - leftPlane) <= 1) break;
      const int middlePlane = static_cast<int>(std::floor((leftPlane + rightPlane) / 2.0));
      const Vec3 middle =
          pointAtCoordinate(segment.left, segment.right, axis, criticalPlane(middlePlane));
      const double middleHue = hueRadiansOf(middle);
      if (inCyclicOrder(segment.leftHue, hueRadians, middleHue)) {
        segment.right = middle;
        segment.rightHue = middleHue;
        rightPlane = middlePlane;
      } else {
        segment.left = middle;
        segment.leftHue = middleHue;
        leftPlane = middlePlane;
      }
    }
  }
  Vec3 midpoint{};
  for (int i = 0; i < 3; ++i) midpoint[i] = (segment.left[i] + segment.right[i]) / 2.0;
  return argbFromLinearRgb(midpoint);
}

}  // namespace

Hct hctFromArgb(Argb argb) {
  const Cam16 appearance = cam16FromArgb(argb);
  return {.hue = appearance.hue, .chroma = appearance.chroma, .tone = lstarFromArgb(argb)};
}

Argb solveHct(double hue, double chroma, double tone) {
  if (chroma < kMinChroma || tone < kMinTone || tone > kMaxTone) return argbFromLstar(tone);

  const double hueRadians = radiansFromDegrees(sanitizeDegrees(hue));
  const double y = yFromLstar(tone);
  if (const std::optional<Argb> exact = solveByLightness(hueRadians, chroma, y)) return *exact;
  return solveOnBoundary(hueRadians, y);
}

}  // namespace color
