/* The library's header compiled as strict C, so a C program can include it. */
#include "swardsmith/api.h"

int swardsmith_api_check_version(void) { return SWARDSMITH_API_VERSION + SWARDSMITH_OK; }
