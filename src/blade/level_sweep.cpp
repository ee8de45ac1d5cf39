/*
 * Sets up one blade's sweep; the segment count is settled first because the segment length divides
 * by it, and the drawn size factor scales the root width.
 */
#include "blade/level_sweep.h"

LevelSweep beginLevelSweep(GrassSettings &settings, const BladeSpot &spot, double meanArea,
                           RandomSource &random) {
  settings.segmentCount = bladeSegmentCount(settings);
  LevelSweep sweep;
  sweep.levelCount = settings.segmentCount;
  sweep.segmentLength = settings.bladeLength / sweep.levelCount;
  sweep.sizeFactor = bladeSizeFactor(settings, spot, meanArea, random);
  sweep.rootWidth = bladeWidthAt(settings.bladeLength, settings) * sweep.sizeFactor;
  return sweep;
}
