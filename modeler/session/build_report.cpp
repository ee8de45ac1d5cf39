/*
 * Reads the blade count asked for on the panel and words the message for an unfinished build.
 */
#include "session/build_report.h"

#include <algorithm>

#include "services/panel_model.h"

int32_t requestedBlades(HostSession &session) {
  const PanelControl *count =
      session.panel() ? findControlByDataName(*session.panel(), kGrassCountName) : nullptr;
  // Gives 0 without a panel, without that control, or without an integer value.
  return count ? integerValue(*session.panel(), count->id).value_or(0) : 0;
}

std::string incompleteBuildText(const BuildCounts &counts, int32_t requested) {
  if (!counts.outOfMemory) return "the grass was not completed";
  // A negative request is reported as 0 blades.
  const int32_t asked = std::max(requested, 0);
  return "not enough memory for " + std::to_string(asked) + (asked == 1 ? " blade" : " blades") +
         "; " + std::to_string(counts.blades) + (counts.blades == 1 ? " was" : " were") + " made";
}
