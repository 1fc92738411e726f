/*
 * Checks the path rules behind an export. These are the file name proposed from the loaded sample,
 * the folder proposed from a home folder, how a chosen name joins the chosen folder, and how the
 * final path is normalised to end in .wav. Of these, DefaultExportFolder alone reads the disk, to
 * see whether Documents is a folder.
 */
#include "plugin/export_path.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ExportPath, ProposedFileNameFollowsTheLoadedSample)
{
  // With no sample path there is nothing to name the file after, so plain mokan.wav is proposed.
  EXPECT_EQ(mokan::DefaultExportFileName(""), "mokan.wav");
  EXPECT_EQ(mokan::DefaultExportFileName("/x/Kick 01.wav"), "Kick 01_mokan.wav");
  EXPECT_EQ(mokan::DefaultExportFileName("/x/snare.take2.aiff"), "snare.take2_mokan.wav") << "only the last extension goes";
  EXPECT_EQ(mokan::DefaultExportFileName("/x/noextension"), "noextension_mokan.wav");
  EXPECT_EQ(mokan::DefaultExportFileName("/x/folder/"), "mokan_mokan.wav") << "an empty stem falls back to mokan";
}

TEST(ExportPath, ProposedFolderIsDocumentsUnderHomeWhenItExists)
{
  mokan::test::TempDir home;
  EXPECT_EQ(mokan::DefaultExportFolder(home.path().string()), home.path().string())
      << "no Documents folder: the home folder itself";

  // A plain file called Documents does not count. Only a folder does.
  std::ofstream(home.file("Documents")) << "a file, not a folder";
  EXPECT_EQ(mokan::DefaultExportFolder(home.path().string()), home.path().string());

  std::filesystem::remove(home.file("Documents"));
  std::filesystem::create_directory(home.file("Documents"));
  EXPECT_EQ(mokan::DefaultExportFolder(home.path().string()), home.file("Documents"));
  EXPECT_EQ(mokan::DefaultExportFolder(home.path().string() + "/"), home.file("Documents"))
      << "one separator between home and Documents";
  EXPECT_EQ(mokan::DefaultExportFolder(home.path().string() + "/."), home.file("Documents"))
      << "lexically normal";

  EXPECT_EQ(mokan::DefaultExportFolder(""), "") << "unknown home";
}

TEST(ExportPath, ChosenNameJoinsTheFolderUnlessRooted)
{
  // A relative name goes under the folder, a rooted name ignores it, and an empty folder leaves
  // the name as given.
  EXPECT_EQ(mokan::JoinExportChoice("riser.wav", "/x/out"), "/x/out/riser.wav");
  EXPECT_EQ(mokan::JoinExportChoice("/y/riser.wav", "/x/out"), "/y/riser.wav");
  EXPECT_EQ(mokan::JoinExportChoice("riser.wav", ""), "riser.wav");
}

TEST(ExportPath, NormalizedPathEndsInWavAndIsLexicallyNormal)
{
  const struct
  {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"", ""},
      {"/x/riser.aiff", "/x/riser.wav"},
      {"/x/a/../riser", "/x/riser.wav"},
      {"/x/take", "/x/take.wav"},
      {"/x/take.Wav", "/x/take.wav"},
      {"/x/take.WAV", "/x/take.WAV"},
      {"/x/take.wav", "/x/take.wav"},
      {"/x/take.mp3.wav", "/x/take.mp3.wav"},
      {"/x/./y//take.", "/x/y/take.wav"},
      {"relative/take", "relative/take.wav"},
  };
  // The normalising is lexical, so "/x/a/../riser" collapses to "/x/riser" without checking the
  // disk. A trailing dot counts as no extension. Only the last extension is judged, so
  // "take.mp3.wav" is kept.
  for (const auto& c : cases)
    EXPECT_EQ(NormalizeExportFilePath(c.chosen), c.written) << "chosen: " << c.chosen;
}

} // namespace
