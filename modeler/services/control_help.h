// What each control of the grass tool's panel does, keyed by the data name
// the panel gives it: the one statement of it that the window's tooltips
// and the command line's flag help both show. The module gives its controls
// labels but no help. How a value is typed and the range the panel holds it
// to are each face's own (the window shows the range from the panel; a flag
// says how to write its value).
#pragma once

#include <string>

// The help of the control of that data name, or null for one the table
// does not know: a sentence without its full stop, so that a face can go
// on with what it adds. The drawn thumbnail has no data name: "" is its key.
const char *controlHelp(const std::string &dataName);
