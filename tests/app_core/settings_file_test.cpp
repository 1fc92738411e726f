// "settings.ini": where it lives, reading it (also when it is missing or damaged) and replacing it.
#include "framework/app/AppSettings.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using iplug::AppSettings;
using iplug::ESettingsRead;
using mokan::test::ScopedEnv;

void WriteText(const std::string& path, const std::string& text)
{
  // Binary mode writes the bytes unchanged, NULs and line ends included.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  // A missing file gives the empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsFile, LivesUnderXdgConfigHomeElseTheHomeConfigFolder)
{
  {
    // An absolute XDG_CONFIG_HOME is used as it is, and its trailing slash does not double.
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg/place/");
    EXPECT_EQ(iplug::SettingsFilePath("MOKAN"), "/cfg/place/MOKAN/settings.ini");
  }
  ScopedEnv home("HOME", "/home/someone");
  // An unset, empty or relative XDG_CONFIG_HOME falls back to $HOME/.config.
  for (const char* config : {static_cast<const char*>(nullptr), "", "relative/folder"})
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", config);
    EXPECT_EQ(iplug::SettingsFilePath("MOKAN"), "/home/someone/.config/MOKAN/settings.ini")
        << (config ? config : "(unset)");
  }
}

TEST(SettingsFile, WrittenSettingsReadBackEqualAndNoTemporaryFileStays)
{
  mokan::test::TempDir dir;
  // None of these folders exist yet, so the write must create them.
  const std::string path = dir.file("deep/er/MOKAN/settings.ini");
  AppSettings settings;
  settings.audioDriver = "jack";
  settings.outputDevice = "system";
  settings.sampleRate = 96000;
  settings.bufferSize = 128;
  settings.midiDriver = "alsa";
  settings.midiInput = "Keyboard:Port 1 20:0";
  settings.midiChannel = 10;
  std::string error;
  ASSERT_TRUE(iplug::WriteSettingsFile(path, settings, &error)) << error;

  AppSettings read;
  ASSERT_EQ(iplug::ReadSettingsFile(path, read, &error), ESettingsRead::kRead) << error;
  EXPECT_EQ(read, settings);
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("[audio]"), std::string::npos);
  EXPECT_NE(text.find("[midi]"), std::string::npos);
  int files = 0;
  // Exactly one regular file means the temporary file was renamed into place.
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "the temporary file was renamed, not left beside the settings";
}

TEST(SettingsFile, ALineBreakInADeviceNameCannotAddAKey)
{
  mokan::test::TempDir dir;
  AppSettings settings;
  // The line break would start a "samplerate=8000" line. It is written as a space, so the rate
  // stays at its default.
  settings.outputDevice = "card\nsamplerate=8000";
  ASSERT_TRUE(iplug::WriteSettingsFile(dir.file("settings.ini"), settings));
  AppSettings read;
  ASSERT_EQ(iplug::ReadSettingsFile(dir.file("settings.ini"), read), ESettingsRead::kRead);
  EXPECT_EQ(read.sampleRate, AppSettings().sampleRate);
  EXPECT_EQ(read.outputDevice, "card samplerate=8000");
}

TEST(SettingsFile, MissingEmptyDamagedAndUnreadableFilesGiveTheDefaults)
{
  mokan::test::TempDir dir;
  std::string garbage(4096, '\0');
  // A fixed seed, 15, gives the same 4096 bytes on every run.
  std::mt19937 random(15);
  for (char& c : garbage)
    c = static_cast<char>(random());
  // A 100000-character value and a 100000-character key: both count as damaged.
  const std::string hugeLine = "[audio]\nsamplerate=" + std::string(100000, '4') + "\n";
  const std::string hugeKey = "[audio]\n" + std::string(100000, 'k') + "=1\n";
  // A folder with a .ini name exists at the path but is not a file.
  fs::create_directories(dir.path() / "a-folder.ini");

  const struct
  {
    const char* name;
    std::string content; // not written for the missing file and the folder
    ESettingsRead expected;
  } cases[] = {
      {"missing.ini", "", ESettingsRead::kMissing},
      {"empty.ini", "", ESettingsRead::kRead},
      {"garbage.ini", garbage, ESettingsRead::kDamaged},
      {"huge-line.ini", hugeLine, ESettingsRead::kDamaged},
      {"huge-key.ini", hugeKey, ESettingsRead::kDamaged},
      {"a-folder.ini", "", ESettingsRead::kDamaged},
  };
  for (const auto& c : cases)
  {
    const std::string path = dir.file(c.name);
    // The missing case writes nothing, and the folder is not written over.
    if (c.expected != ESettingsRead::kMissing && !fs::is_directory(path))
      WriteText(path, c.content);
    AppSettings settings;
    // The leftover value checks that every outcome, kMissing included, resets settings to the
    // defaults.
    settings.audioDriver = "left over";
    std::string error;
    EXPECT_EQ(iplug::ReadSettingsFile(path, settings, &error), c.expected) << c.name;
    EXPECT_EQ(settings, AppSettings()) << c.name;
    // An error text is expected for kDamaged only.
    EXPECT_EQ(error.empty(), c.expected != ESettingsRead::kDamaged) << c.name << ": " << error;
  }
}

// A settings file is a few hundred bytes; one beyond 64 KiB is refused as damaged without being
// read (a 2 GiB file of zeros once held up the start for 20 s).
TEST(SettingsFile, AFileBeyond64KiBIsRefusedUnread)
{
  mokan::test::TempDir dir;
  const std::string settingsLines = "[audio]\nsamplerate=96000\n";
  // Comment lines bring the file to the size wanted.
  const auto fileOfSize = [&](size_t bytes) {
    std::string text = settingsLines;
    while (text.size() + 80 <= bytes)
      text += ";" + std::string(78, '-') + "\n";
    text += ";" + std::string(bytes - text.size() - 2, '-') + "\n";
    return text;
  };
  const struct
  {
    const char* name;
    long long bytes;
    bool sparseZeros;
    ESettingsRead expected;
  } cases[] = {
      {"exactly 64 KiB", iplug::kMaxSettingsFileBytes, false, ESettingsRead::kRead},
      {"one byte more", iplug::kMaxSettingsFileBytes + 1, false, ESettingsRead::kDamaged},
      {"2 GiB of zeros", 2LL << 30, true, ESettingsRead::kDamaged},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("settings.ini");
    if (c.sparseZeros)
    {
      WriteText(path, "");
      // Resizing an empty file makes 2 GiB of zeros without writing them, so only a refusal based
      // on size returns quickly.
      fs::resize_file(path, static_cast<std::uintmax_t>(c.bytes));
    }
    else
    {
      WriteText(path, fileOfSize(static_cast<size_t>(c.bytes)));
    }
    ASSERT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(c.bytes));
    AppSettings settings;
    std::string error;
    EXPECT_EQ(iplug::ReadSettingsFile(path, settings, &error), c.expected) << error;
    if (c.expected == ESettingsRead::kRead)
    {
      EXPECT_EQ(settings.sampleRate, 96000);
    }
    else
    {
      EXPECT_EQ(settings, AppSettings());
      // The error names the path and the limit.
      EXPECT_EQ(error, path + ": not a settings file (larger than 65536 bytes)");
    }
  }
}

TEST(SettingsFile, ValuesOutOfRangeFallBackOneByOne)
{
  mokan::test::TempDir dir;
  // Each bad value falls back on its own. "pulse" is kept as a name. 12, "abc" and 17 become
  // defaults. The [other] section is ignored.
  WriteText(dir.file("settings.ini"), "[audio]\ndriver=pulse\nsamplerate=12\nbuffersize=abc\n"
                                      "[midi]\ninchan=17\nindev=\n[other]\nx=1\n");
  AppSettings settings;
  ASSERT_EQ(iplug::ReadSettingsFile(dir.file("settings.ini"), settings), ESettingsRead::kRead);
  const AppSettings defaults;
  EXPECT_EQ(settings.audioDriver, "pulse");
  EXPECT_EQ(settings.sampleRate, defaults.sampleRate);
  EXPECT_EQ(settings.bufferSize, defaults.bufferSize);
  EXPECT_EQ(settings.midiChannel, defaults.midiChannel);
  EXPECT_EQ(settings.midiInput, "") << "an empty input means none, and is kept";
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
  mokan::test::TempDir dir;
  const std::string path = dir.file("settings.ini");
  AppSettings old;
  old.bufferSize = 256;
  ASSERT_TRUE(iplug::WriteSettingsFile(path, old));

  // A folder in the way of the file: the rename fails after the temporary file was written.
  const std::string blocked = dir.file("blocked/settings.ini");
  // A folder sits at the target path, so the rename onto it fails. The count of one entry below
  // shows only that folder remains, with no temporary file.
  fs::create_directories(blocked);
  AppSettings changed;
  changed.bufferSize = 1024;
  std::string error;
  EXPECT_FALSE(iplug::WriteSettingsFile(blocked, changed, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "blocked"), fs::directory_iterator()), 1);

  // A file where a folder should be.
  EXPECT_FALSE(iplug::WriteSettingsFile(dir.file("settings.ini/MOKAN/settings.ini"), changed, &error));
  AppSettings read;
  ASSERT_EQ(iplug::ReadSettingsFile(path, read), ESettingsRead::kRead);
  EXPECT_EQ(read.bufferSize, 256);
}

} // namespace
