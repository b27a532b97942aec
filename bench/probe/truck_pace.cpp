/*
 * Turns sightings of a moving left end into a rate and a worst delay. The first sighting of each
 * position is kept, the motion's start is fitted to all of them, and only then are delays measured
 * from it.
 */
#include "truck_pace.h"

#include <algorithm>
#include <map>

#include "colour.h"

namespace probe {

std::optional<int> firstDrawn(std::span<const std::uint32_t> row, std::uint32_t background,
                              int drawnDistance) {
  const auto found = std::find_if(row.begin(), row.end(), [&](std::uint32_t colour) {
    return isDrawn(colour, background, drawnDistance);
  });
  if (found == row.end()) return std::nullopt;
  return static_cast<int>(found - row.begin());
}

TruckPace truckPace(std::span<const TruckSample> samples, int rest, double pixelsPerSecond,
                    double countFrom, double countTo) {
  // When each position showed first: later sightings of it only mean nothing moved meanwhile.
  std::map<int, double> shown;
  for (const TruckSample& sample : samples) {
    if (sample.left != rest) shown.try_emplace(sample.left, sample.seconds);
  }
  TruckPace pace;
  // Also guards the dereference of shown.begin() and both divisions below.
  if (shown.empty() || pixelsPerSecond <= 0 || countTo <= countFrom) return pace;
  const auto due = [&](int left) { return (left - rest) / pixelsPerSecond; };
  double start = shown.begin()->second - due(shown.begin()->first);
  // With rest 100 and 50 pixels a second, 105 seen at 2.13 s allows a start of 2.03 and 110 seen
  // at 2.20 s one of 2.00; taking 2.00 makes 105 late by 30 ms.
  for (const auto& [left, seconds] : shown) start = std::min(start, seconds - due(left));
  int counted = 0;
  for (const auto& [left, seconds] : shown) {
    pace.latestMs = std::max(pace.latestMs, (seconds - start - due(left)) * 1000);
    if (seconds >= countFrom && seconds < countTo) ++counted;
  }
  pace.positions = static_cast<int>(shown.size());
  pace.positionsPerSecond = counted / (countTo - countFrom);
  return pace;
}

}  // namespace probe
