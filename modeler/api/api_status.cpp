/*
 * Keeps the text that goes with a failing status code. fail stores the message and hands the
 * status back, so a caller can do both in one return statement, and the C functions below expose
 * the text and a fixed phrase per code. The text is kept per thread, so it has to be read on the
 * thread whose call failed.
 */
#include "api/api_status.h"

namespace {

thread_local std::string lastError;

}  // namespace

int fail(int status, std::string message) {
  lastError = std::move(message);
  return status;
}

int nullArgument(const char *what) {
  return fail(SWARDSMITH_ERROR_ARGUMENT, std::string(what) + " is null");
}

const std::string &lastErrorText() { return lastError; }

extern "C" {

int swardsmith_api_version(void) { return SWARDSMITH_API_VERSION; }

// Points into this thread's string, so a later failure on the thread can invalidate it. Success
// does not clear the text.
const char *swardsmith_last_error(void) { return lastError.c_str(); }

const char *swardsmith_status_text(int status) {
  switch (status) {
    case SWARDSMITH_OK: return "ok";
    case SWARDSMITH_CANCELLED: return "cancelled";
    case SWARDSMITH_ERROR_ARGUMENT: return "bad argument";
    case SWARDSMITH_ERROR_MODULE: return "module problem";
    case SWARDSMITH_ERROR_NO_POLYGONS: return "no polygons to grow on";
    case SWARDSMITH_ERROR_UNKNOWN_CONTROL: return "unknown control";
    case SWARDSMITH_ERROR_VALUE: return "value not accepted";
    case SWARDSMITH_ERROR_UNKNOWN_WEIGHT_MAP: return "unknown weight map";
    case SWARDSMITH_ERROR_FILE: return "file problem";
    case SWARDSMITH_ERROR_PRESET: return "preset problem";
    case SWARDSMITH_ERROR_BUSY: return "another session is open";
    case SWARDSMITH_ERROR_OUT_OF_MEMORY: return "out of memory";
    case SWARDSMITH_ERROR_TOOL: return "the tool reported a problem";
  }
  return "unknown status";
}
}  // extern "C"
