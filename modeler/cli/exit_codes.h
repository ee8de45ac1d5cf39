// The command line's exit statuses.
#pragma once

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;     // bad input, no polygons, a file that cannot be written
inline constexpr int kExitUsage = 2;       // the command line itself is wrong
inline constexpr int kExitCancelled = 130;  // Ctrl-C
