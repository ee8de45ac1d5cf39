/*
 * Decides once for a whole string whether it is UTF-8, and only on failure re-encodes it byte by
 * byte as Latin-1, so one stray byte also changes the valid sequences around it.
 */
#include "formats/utf8_text.h"

#include <cstdint>

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when there
// is none (overlong forms, surrogates and code points past U+10FFFF included).
size_t sequenceLength(const std::string &text, size_t at) {
  // The cast matters where char is signed: a lead of 0xC3 would compare as negative and pass for
  // ASCII.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before byte(1) is read, so a sequence cut off by the end of the text counts as
  // malformed.
  if (at + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

bool isUtf8(const std::string &text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = sequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

std::string asUtf8(const std::string &text) {
  if (isUtf8(text)) return text;
  std::string converted;
  converted.reserve(text.size() * 2);
  for (const char character : text) {
    const auto byte = static_cast<uint8_t>(character);
    if (byte < 0x80) {
      converted += character;
    } else if (byte < 0xA0) {
      converted += "\xEF\xBF\xBD";
    } else {
      // U+00A0 to U+00FF take two bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      converted += static_cast<char>(0xC0 | byte >> 6);
      converted += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return converted;
}
