// Names carried into formats that require UTF-8 (glTF): a name read from an
// older file may be in Latin-1 or hold stray bytes.
#pragma once

#include <string>

// text itself when it is valid UTF-8; otherwise each byte read as Latin-1
// (U+00A0 to U+00FF), with the C1 control bytes 0x80 to 0x9F, which no name
// means, as U+FFFD.
std::string asUtf8(const std::string &text);
