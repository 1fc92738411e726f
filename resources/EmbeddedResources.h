#pragma once
// Resources compiled into the binary (fonts, the logo), found by their file names.

#include <cstddef>
#include <span>

namespace iplug {

struct EmbeddedResource {
  const char* fileName;
  const unsigned char* data;
  std::size_t size;

  std::span<const unsigned char> Bytes() const { return {data, size}; }
};

// Finds an embedded resource by file name. Case does not matter and a leading folder is ignored, so
// "ROBOTO-REGULAR.TTF" and "fonts/Roboto-Regular.ttf" both find "Roboto-Regular.ttf".
// Returns null when no resource has that name.
const EmbeddedResource* LocateResource(const char* fileName);

namespace embedded {
// Null-terminated list of every embedded resource; generated at build time.
extern const EmbeddedResource* const kResourceTable[];
}  // namespace embedded

}  // namespace iplug
