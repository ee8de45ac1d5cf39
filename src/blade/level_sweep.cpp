/*
 * Settles the segment count before dividing by it, then fixes one size factor that the root width
 * and later levels share.
 */
#include "blade/level_sweep.h"

LevelSweep beginLevelSweep(GrassSettings &settings, const BladeSpot &spot) {
  if (settings.segmentCount < 2) settings.segmentCount = 2;
  LevelSweep sweep;
  sweep.levelCount = settings.segmentCount;
  sweep.segmentLength = settings.bladeLength / sweep.levelCount;
  sweep.sizeFactor = bladeSizeFactor(settings, spot);
  sweep.rootWidth = bladeWidthAt(settings.bladeLength, settings) * sweep.sizeFactor;
  return sweep;
}
