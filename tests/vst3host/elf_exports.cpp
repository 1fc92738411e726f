/*
 * Reads a whole 64-bit ELF file into memory and lists the names of the defined global and weak
 * symbols in its first usable dynamic symbol table. Every offset taken from the file is
 * bounds-checked by within before it is copied from. Names are added to symbols without clearing
 * it first.
 */
#include "elf_exports.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace vst3host {

bool ReadExportedSymbols(const std::string& path, std::set<std::string>& symbols, std::string& error)
{
  std::ifstream file(path, std::ios::binary);
  // An unreadable file gives no bytes and fails the size test below.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(Elf64_Ehdr) || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0 ||
      bytes[EI_CLASS] != ELFCLASS64)
  {
    error = "not a 64-bit ELF file: " + path;
    return false;
  }
  // Written as size <= length - offset so that offset + size cannot wrap; an offset equal to the
  // length with size 0 passes.
  auto within = [&bytes](uint64_t offset, uint64_t size) { return offset <= bytes.size() && size <= bytes.size() - offset; };
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  if (!within(header.e_shoff, static_cast<uint64_t>(header.e_shnum) * sizeof(Elf64_Shdr)))
  {
    error = "section headers out of the file";
    return false;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  std::memcpy(sections.data(), bytes.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr& section : sections)
  {
    // sh_link names the section holding the symbol names; a link out of range skips this table.
    if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size())
      continue;
    const Elf64_Shdr& strings = sections[section.sh_link];
    if (!within(section.sh_offset, section.sh_size) || !within(strings.sh_offset, strings.sh_size))
    {
      error = "dynamic symbol table out of the file";
      return false;
    }
    const size_t count = section.sh_size / sizeof(Elf64_Sym);
    for (size_t i = 0; i < count; ++i)
    {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + section.sh_offset + i * sizeof(Elf64_Sym), sizeof(symbol));
      const unsigned bind = ELF64_ST_BIND(symbol.st_info);
      // Undefined entries are imports, and local ones are not exported.
      if (symbol.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK) || symbol.st_name >= strings.sh_size)
        continue;
      symbols.insert(std::string(bytes.data() + strings.sh_offset + symbol.st_name));
    }
    // Stops at the first dynamic symbol table that was read.
    return true;
  }
  error = "no dynamic symbol table";
  return false;
}

} // namespace vst3host
