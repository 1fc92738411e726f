// The symbols a shared object exports: its defined global and weak dynamic
// symbols, read from the ELF file.
#pragma once

#include <set>
#include <string>

namespace vst3host {

// False, with the reason in error, when the file is not a readable 64-bit ELF object.
bool ReadExportedSymbols(const std::string& path, std::set<std::string>& symbols, std::string& error);

} // namespace vst3host
