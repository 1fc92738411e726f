// Writes captured frames as PNG files, so that the editor can be looked at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace editortest {

// Writes the part (left, top, width, height) of an RGBA frame of frameWidth
// pixels a row, each pixel repeated zoom x zoom times so small controls can
// be looked at closely. False when the file cannot be written.
bool WritePngCrop(const std::string& path, const std::vector<std::uint8_t>& rgba, int frameWidth, int left, int top,
                  int width, int height, int zoom = 1);

} // namespace editortest
