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
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadText(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SettingsFile, LivesUnderXdgConfigHomeElseTheHomeConfigFolder)
{
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg/place/");
    EXPECT_EQ(iplug::SettingsFilePath("MOKAN"), "/cfg/place/MOKAN/settings.ini");
  }
  ScopedEnv home("HOME", "/home/someone");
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
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "the temporary file was renamed, not left beside the settings";
}

TEST(SettingsFile, ALineBreakInADeviceNameCannotAddAKey)
{
  mokan::test::TempDir dir;
  AppSettings settings;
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
  std::mt19937 random(15);
  for (char& c : garbage)
    c = static_cast<char>(random());
  const std::string hugeLine = "[audio]\nsamplerate=" + std::string(100000, '4') + "\n";
  const std::string hugeKey = "[audio]\n" + std::string(100000, 'k') + "=1\n";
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
    if (c.expected != ESettingsRead::kMissing && !fs::is_directory(path))
      WriteText(path, c.content);
    AppSettings settings;
    settings.audioDriver = "left over";
    std::string error;
    EXPECT_EQ(iplug::ReadSettingsFile(path, settings, &error), c.expected) << c.name;
    EXPECT_EQ(settings, AppSettings()) << c.name;
    EXPECT_EQ(error.empty(), c.expected != ESettingsRead::kDamaged) << c.name << ": " << error;
  }
}

TEST(SettingsFile, ValuesOutOfRangeFallBackOneByOne)
{
  mokan::test::TempDir dir;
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
