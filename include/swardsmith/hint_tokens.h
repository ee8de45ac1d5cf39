// C++ helpers that turn pointers into the integer tokens of a panel hint list.
#pragma once

#include "swardsmith/host_services.h"

inline LWXPanelHint xpText(const char *text) { return reinterpret_cast<LWXPanelHint>(text); }
inline LWXPanelHint xpTexts(const char *const *texts) {
  return reinterpret_cast<LWXPanelHint>(texts);
}
template <typename Function>
inline LWXPanelHint xpFunc(Function *function) {
  return reinterpret_cast<LWXPanelHint>(function);
}
