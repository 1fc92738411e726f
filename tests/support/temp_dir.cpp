/*
 * Creates a uniquely named folder with mkdtemp, which fills in the pattern's X's in place, and
 * removes it recursively, ignoring errors, on destruction.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace mokan::test {

TempDir::TempDir()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "mokan-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  mPath = pattern;
}

TempDir::~TempDir()
{
  std::error_code ec;
  std::filesystem::remove_all(mPath, ec);
}

} // namespace mokan::test
