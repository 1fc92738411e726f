/*
 * Looks up a resource compiled into the binary. The name asked for loses any leading folder, then
 * is compared, ignoring ASCII case, with each table entry's name, walking the table up to its null
 * end; the first match wins.
 */
#include "resources/EmbeddedResources.h"

#include <string_view>

namespace iplug {
namespace {

std::string_view LastPathComponent(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

}  // namespace

const EmbeddedResource* LocateResource(const char* fileName) {
  if (fileName == nullptr)
    return nullptr;
  const std::string_view wanted = LastPathComponent(fileName);
  // A name that ends in a slash has nothing left after the folder is removed, so it finds nothing.
  if (wanted.empty())
    return nullptr;
  for (const EmbeddedResource* const* entry = embedded::kResourceTable; *entry != nullptr; ++entry) {
    if (EqualIgnoringAsciiCase((*entry)->fileName, wanted))
      return *entry;
  }
  return nullptr;
}

}  // namespace iplug
