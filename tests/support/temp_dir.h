// A fresh folder under the system's temporary folder, removed with its contents at scope exit.
#pragma once

#include <filesystem>
#include <string>

namespace mokan::test {

class TempDir
{
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return mPath; }
  std::string file(const std::string& name) const { return (mPath / name).string(); }

private:
  std::filesystem::path mPath;
};

} // namespace mokan::test
