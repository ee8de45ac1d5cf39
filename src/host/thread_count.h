// How many threads the make pass shapes blades on: the environment variable
// SWARDSMITH_THREADS_VARIABLE when it holds a whole number from 1 up, else
// every core the machine reports; never more than SWARDSMITH_MOST_THREADS.
// 1 runs the plain blade loop.
#pragma once

#include <cstdint>

#include "swardsmith/module_environment.h"

int32_t bladeThreadCount();

// The rule behind bladeThreadCount for a variable's text (null when unset)
// and the machine's core count (0 when unknown).
int32_t bladeThreadCountFor(const char *variable, unsigned cores);
