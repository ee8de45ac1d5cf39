// What a front end says about a "Make grass" that did not complete: the host
// ran out of memory for it, or the tool said the pass was short. The command
// line and the window report it in the same words and keep none of it.
#pragma once

#include <cstdint>
#include <string>

#include "session/host_session.h"

inline constexpr char kGrassCountName[] = "Grasses";
inline constexpr char kMakeGrassName[] = "Make grass";

// The blades the panel asks for ("Grasses"); 0 when it has no such value.
int32_t requestedBlades(HostSession &session);

// "not enough memory for 1000000 blades; 2 were made", or "the grass was
// not completed"; the front end adds what became of them.
std::string incompleteBuildText(const BuildCounts &counts, int32_t requested);
