// The window's picture as a PNG file, read back from the frame just drawn.
#pragma once

#include <string>

// Reads the current GL framebuffer (width × height pixels) and saves it,
// top row first. False with a message naming the file on failure.
bool saveWindowScreenshot(const std::string &path, int width, int height, std::string &error);
