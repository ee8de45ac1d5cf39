// The chunk codes and limits of LWO2 files that the reader and the writer share.
#pragma once

#include <cstdint>

#include "swardsmith/host_services.h"

inline constexpr LWID kIdForm = LWID_('F', 'O', 'R', 'M');
inline constexpr LWID kIdLwo2 = LWID_('L', 'W', 'O', '2');
inline constexpr LWID kIdTags = LWID_('T', 'A', 'G', 'S');
inline constexpr LWID kIdLayr = LWID_('L', 'A', 'Y', 'R');
inline constexpr LWID kIdPnts = LWID_('P', 'N', 'T', 'S');
inline constexpr LWID kIdBbox = LWID_('B', 'B', 'O', 'X');
inline constexpr LWID kIdPols = LWID_('P', 'O', 'L', 'S');
inline constexpr LWID kIdPtag = LWID_('P', 'T', 'A', 'G');
inline constexpr LWID kIdVmap = LWID_('V', 'M', 'A', 'P');
inline constexpr LWID kIdVmad = LWID_('V', 'M', 'A', 'D');
inline constexpr LWID kIdSurf = LWID_('S', 'U', 'R', 'F');
inline constexpr LWID kIdColr = LWID_('C', 'O', 'L', 'R');

// A variable-length index (VX) takes two bytes below 0xFF00, else four bytes
// whose first is 0xFF, leaving 24 bits: no layer can index more points or
// polygons than this.
inline constexpr uint32_t kLwoShortIndexLimit = 0xFF00;
inline constexpr uint32_t kLwoMaxIndex = 0x00FFFFFF;
// A POLS entry keeps the corner count in the low 10 bits of a U2; the high 6 are flags.
inline constexpr uint32_t kLwoMaxCorners = 0x3FF;
