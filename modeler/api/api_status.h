// How the library's entry points fail: a status code, with the message kept
// for swardsmith_last_error in the calling thread. Every entry point that can
// throw runs its body inside guarded(), so nothing crosses into the caller's
// language.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "swardsmith/api.h"

// Keeps the message and answers the status.
int fail(int status, std::string message);
int nullArgument(const char *what);
const std::string &lastErrorText();

template <typename Body>
int guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc &) {
    return fail(SWARDSMITH_ERROR_OUT_OF_MEMORY, "out of memory");
  } catch (const std::exception &error) {
    return fail(SWARDSMITH_ERROR_ARGUMENT, error.what());
  } catch (...) {
    return fail(SWARDSMITH_ERROR_ARGUMENT, "unexpected failure");
  }
}

// For entry points that answer a value: the fallback on any failure.
template <typename Value, typename Body>
Value guardedValue(Value fallback, Body body) {
  try {
    return body();
  } catch (...) {
    fail(SWARDSMITH_ERROR_ARGUMENT, "unexpected failure");
    return fallback;
  }
}
