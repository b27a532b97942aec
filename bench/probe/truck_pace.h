#pragma once

#include <cstdint>
#include <optional>
#include <span>

// Whether the truck's motion reaches the screen whole and on time, judged from where its left
// end was seen at each drawing. The truck moves at constant speed, so each whole-pixel
// position is due at a known time after the motion's start.

namespace probe {

// The index of the first pixel of `row` that counts as a picture's (isDrawn), or nothing.
std::optional<int> firstDrawn(std::span<const std::uint32_t> row, std::uint32_t background,
                              int drawnDistance);

struct TruckSample {
  double seconds = 0;  // when the screen showed it
  int left = 0;        // the truck's left end, in pixels
};

struct TruckPace {
  // Distinct positions shown for the first time within the counting window, per second.
  double positionsPerSecond = 0;
  // How much later than due the latest position showed. The motion's start is taken as the
  // earliest the samples allow (each sample shows its position no earlier than due), so a
  // program that shows every change at the refresh it is due stays within one refresh period.
  double latestMs = 0;
  int positions = 0;  // positions after rest seen in all, inside the window or not
};

// `samples` in the order seen, `rest` the left end before the motion, `pixelsPerSecond` the
// motion's speed; positions are counted within [countFrom, countTo) (seconds, as the samples).
TruckPace truckPace(std::span<const TruckSample> samples, int rest, double pixelsPerSecond,
                    double countFrom, double countTo);

}  // namespace probe
