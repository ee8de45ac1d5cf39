/*
 * Finds a tag's text in a small table of colour words and hands back that entry's red, green and
 * blue.
 */
#include "scene/named_colours.h"

#include <cctype>

namespace {

struct NamedColour {
  const char *name;
  std::array<float, 3> colour;
};

// "Green" is the preview's grass colour, so the file looks as the window showed it.
constexpr NamedColour kNamedColours[] = {
    {"black", {0.0f, 0.0f, 0.0f}},
    {"white", {1.0f, 1.0f, 1.0f}},
    {"grey", {0.5f, 0.5f, 0.5f}},
    {"gray", {0.5f, 0.5f, 0.5f}},
    {"red", {0.8f, 0.1f, 0.1f}},
    {"green", {72 / 255.0f, 186 / 255.0f, 58 / 255.0f}},
    {"blue", {0.1f, 0.2f, 0.8f}},
    {"yellow", {0.9f, 0.8f, 0.1f}},
    {"orange", {0.9f, 0.5f, 0.1f}},
    {"brown", {0.4f, 0.26f, 0.13f}},
};

// Lower-cases the text only, so the table's words must be in lower case. The lengths must agree
// too: for "green", both "gre" and "greens" fail.
bool sameWord(const std::string &text, const char *word) {
  size_t k = 0;
  for (; word[k] != '\0'; ++k) {
    if (k == text.size() ||
        std::tolower(static_cast<unsigned char>(text[k])) != static_cast<unsigned char>(word[k])) {
      return false;
    }
  }
  return k == text.size();
}

}  // namespace

// Leaves colour untouched when no word matches, so a caller's default survives.
bool namedColour(const std::string &name, std::array<float, 3> &colour) {
  for (const NamedColour &entry : kNamedColours) {
    if (sameWord(name, entry.name)) {
      colour = entry.colour;
      return true;
    }
  }
  return false;
}
