// The ids of the tool panel's controls, which are also the keys of the
// settings fields behind them.
#pragma once

#include <cstdint>

// Control ids of the panel. The groups and the tab set appear only in hints.
inline constexpr uint32_t kIdAbout = 0x8001;
inline constexpr uint32_t kIdGrasses = 0x8002;
inline constexpr uint32_t kIdSegments = 0x8003;
inline constexpr uint32_t kIdLength = 0x8004;
inline constexpr uint32_t kIdWidth = 0x8005;
inline constexpr uint32_t kIdSizeVariation = 0x8006;
inline constexpr uint32_t kIdSizeByArea = 0x8007;
inline constexpr uint32_t kIdClosed = 0x8008;
inline constexpr uint32_t kIdShape = 0x8009;
inline constexpr uint32_t kIdCrook = 0x800a;
inline constexpr uint32_t kIdGrowPower = 0x800b;
inline constexpr uint32_t kIdBend = 0x800c;
inline constexpr uint32_t kIdBendVariation = 0x800d;
inline constexpr uint32_t kIdCurling = 0x800e;
inline constexpr uint32_t kIdCurlingVariation = 0x800f;
inline constexpr uint32_t kIdPolygonAngleLimit = 0x8010;
inline constexpr uint32_t kIdDistributionPower = 0x8011;
inline constexpr uint32_t kIdIterations = 0x8012;
inline constexpr uint32_t kIdRandomSeed = 0x8013;
inline constexpr uint32_t kIdDensityMap = 0x8014;
inline constexpr uint32_t kIdActive = 0x8018;  // hidden
inline constexpr uint32_t kIdPresets = 0x8019;
inline constexpr uint32_t kIdAddPreset = 0x801a;
inline constexpr uint32_t kIdThumbnail = 0x801b;
inline constexpr uint32_t kIdMakeGrass = 0x801c;
inline constexpr uint32_t kIdBasicGroup = 0x801f;
inline constexpr uint32_t kIdAdvancedGroup = 0x8020;
inline constexpr uint32_t kIdTabs = 0x8022;
inline constexpr uint32_t kIdPreviewGrasses = 0x8023;
inline constexpr uint32_t kIdShapeType = 0x8024;
inline constexpr uint32_t kIdBgPolyCount = 0x8025;  // hidden
inline constexpr uint32_t kIdNoBgPolys = 0x8026;    // hidden
inline constexpr uint32_t kIdDependencePower = 0x8027;
