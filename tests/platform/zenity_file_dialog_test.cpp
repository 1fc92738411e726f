// File dialogs through zenity: the arguments it gets, the answers it gives, the ".wav" rule and
// the question before an existing file is replaced. zenity is replaced by a recording stand-in.
#include "framework/platform/ZenityFileDialog.h"

#include "framework/core/WDL_String.h"
#include "tests/platform/fake_zenity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace iplug::igraphics {
namespace {

using mokan::test::FakeZenity;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs a dialog to its end (bounded: a stuck dialog fails the test instead of hanging it).
std::optional<std::string> RunDialog(FileDialogRequest request)
{
  std::optional<std::string> result;
  // The callback receives the final path, which is empty on cancel. So result is unset only if the
  // callback never ran.
  ZenityFileDialog dialog(std::move(request), [&](const std::string& path) { result = path; });
  dialog.Start();
  // Poll returns true once the dialog is over. 1000 rounds of 10 ms bound the wait to about ten
  // seconds, after which the Finished check fails.
  for (int i = 0; i < 1000 && !dialog.Poll(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(dialog.Finished());
  return result;
}

// Builds a request that runs the fake instead of the real program. The fake's scripted answers are
// consumed one per call, in order.
FileDialogRequest Request(const FakeZenity& zenity, EFileAction action, std::string name, std::string folder,
                          std::string extensions)
{
  FileDialogRequest request;
  request.action = action;
  request.fileName = std::move(name);
  request.folder = std::move(folder);
  request.extensions = std::move(extensions);
  request.program = zenity.Program();
  return request;
}

TEST(ZenityArguments, OpenStartsInTheFolderWithACaseInsensitiveFilter)
{
  FileDialogRequest request;
  request.folder = "/home/user/Samples";
  request.extensions = "wav aif aiff";
  request.parentWindow = 0x2a00003;
  // The parent window id 0x2a00003 is passed in decimal as 44040195, and the folder gets a
  // trailing slash. Each extension appears once as a plain glob and once as a bracket glob
  // matching either case, e.g. wav becomes *.[wW][aA][vV].
  EXPECT_EQ(FileSelectionArguments(request),
            (std::vector<std::string>{"zenity", "--file-selection", "--attach=44040195",
                                      "--filename=/home/user/Samples/",
                                      "--file-filter=*.wav *.aif *.aiff | *.[wW][aA][vV] *.[aA][iI][fF] "
                                      "*.[aA][iI][fF][fF]"}));
}

TEST(ZenityArguments, SaveProposesTheNameInTheFolderAndLeavesTheOverwriteCheckToUs)
{
  FileDialogRequest request;
  request.action = EFileAction::Save;
  request.fileName = "Kick 01_mokan.wav";
  request.folder = "/home/user/Documents";
  request.extensions = "wav";
  const auto args = FileSelectionArguments(request);
  EXPECT_THAT(args, Contains("--save"));
  EXPECT_THAT(args, Contains("--filename=/home/user/Documents/Kick 01_mokan.wav"));
  EXPECT_THAT(args, Contains("--file-filter=*.wav | *.[wW][aA][vV]"));
  // The overwrite question is asked separately, after the extension rule may have changed the
  // name, as the later dialog cases show.
  EXPECT_THAT(args, Not(Contains("--confirm-overwrite")));
}

TEST(ZenityArguments, ExtensionsThatCouldBreakTheFilterAreLeftOut)
{
  // A leading dot is stripped and repeated spaces are ignored. A token holding a glob or filter
  // character, such as "*|x", is dropped whole.
  EXPECT_EQ(SplitExtensions("wav .aif  *|x mp3"), (std::vector<std::string>{"wav", "aif", "mp3"}));
  FileDialogRequest request;
  request.extensions = "*";
  // When the only extension is dropped, no filter argument is passed at all rather than an empty
  // one.
  for (const std::string& arg : FileSelectionArguments(request))
    EXPECT_THAT(arg, Not(HasSubstr("--file-filter")));
}

TEST(SaveExtension, FollowsTheExportRule)
{
  const struct
  {
    const char* chosen;
    const char* written;
  } cases[] = {
      {"/x/take", "/x/take.wav"},       {"/x/take.aiff", "/x/take.wav"},   {"/x/take.Wav", "/x/take.wav"},
      {"/x/take.WAV", "/x/take.WAV"},   {"/x/take.wav", "/x/take.wav"},    {"/x/my.take", "/x/my.wav"},
      {"/x.y/take", "/x.y/take.wav"},   {"", ""},
  };
  // No extension gets ".wav", and another extension is replaced, so "my.take" becomes "my.wav".
  // ".Wav" is rewritten in lower case while all-capital ".WAV" is kept. A dot in a folder name
  // such as "/x.y" does not count, and empty stays empty.
  for (const auto& c : cases)
    EXPECT_EQ(ApplySaveExtension(c.chosen, "wav"), c.written) << c.chosen;
  // An empty wanted extension leaves the chosen path as it is.
  EXPECT_EQ(ApplySaveExtension("/x/take.mp3", ""), "/x/take.mp3");
}

TEST(ZenityFileDialog, OpenReturnsTheChosenPathAndCancelReturnsNothing)
{
  // The second answer is the one treated as cancel. It yields an empty string, not an unset
  // result, because the callback still runs.
  FakeZenity zenity({"0 /x/Kick 01.WAV", "1 -"});
  EXPECT_EQ(RunDialog(Request(zenity, EFileAction::Open, "", "/x", "wav aif aiff")), "/x/Kick 01.WAV");
  EXPECT_EQ(RunDialog(Request(zenity, EFileAction::Open, "", "/x", "wav aif aiff")), "");
  ASSERT_EQ(zenity.Calls().size(), 2u);
  EXPECT_THAT(zenity.Calls()[0], Contains("--filename=/x/"));
  EXPECT_THAT(zenity.Calls()[0], Not(Contains("--save")));
}

TEST(ZenityFileDialog, SaveAddsTheExtensionAndWritesANewFileWithoutAsking)
{
  mokan::test::TempDir folder;
  // The fake answers with the bare name "take", and the dialog must return take.wav. Since
  // take.wav does not exist, no question follows.
  FakeZenity zenity({"0 " + folder.file("take")});
  EXPECT_EQ(RunDialog(Request(zenity, EFileAction::Save, "mokan.wav", folder.path().string(), "wav")),
            folder.file("take.wav"));
  EXPECT_EQ(zenity.Calls().size(), 1u) << "no overwrite question for a new file";
}

TEST(ZenityFileDialog, SaveAsksBeforeReplacingTheFileTheExtensionLeadsTo)
{
  mokan::test::TempDir folder;
  std::ofstream(folder.file("take.wav")) << "existing";
  // take.wav already exists, so once the extension is added a question is asked. The second answer
  // confirms it, and the path is returned.
  FakeZenity zenity({"0 " + folder.file("take"), "0 -"});
  EXPECT_EQ(RunDialog(Request(zenity, EFileAction::Save, "mokan.wav", folder.path().string(), "wav")),
            folder.file("take.wav"));
  const auto calls = zenity.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[1], Contains("--question"));
  EXPECT_THAT(calls[1], Contains("--no-markup"));
  // The name inside the question is quoted, and --no-markup keeps zenity from reading its
  // characters as markup.
  EXPECT_THAT(calls[1], Contains(HasSubstr("\"take.wav\"")));
}

TEST(ZenityFileDialog, RefusingToReplaceReopensTheDialogAtThatName)
{
  mokan::test::TempDir folder;
  std::ofstream(folder.file("take.wav")) << "existing";
  // take.aiff leads to the existing take.wav. Declining the question reopens the save dialog
  // proposing take.wav, and the third answer cancels, so the result is empty.
  FakeZenity zenity({"0 " + folder.file("take.aiff"), "1 -", "1 -"});
  EXPECT_EQ(RunDialog(Request(zenity, EFileAction::Save, "mokan.wav", folder.path().string(), "wav")), "");
  const auto calls = zenity.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_THAT(calls[2], Contains("--save"));
  EXPECT_THAT(calls[2], Contains("--filename=" + folder.file("take.wav")));
  // The dialog only returns a path, so the existing file must keep its content through the whole
  // exchange.
  std::ifstream kept(folder.file("take.wav"));
  std::string content;
  kept >> content;
  EXPECT_EQ(content, "existing");
}

TEST(ZenityFileDialog, NamesReachZenityVerbatimAndNoShellRunsThem)
{
  mokan::test::TempDir folder;
  const std::string marker = folder.file("pwned");
  // A name full of shell substitutions. If any shell interpreted the arguments, the marker file
  // would exist.
  const std::string hostileName = "x$(touch " + marker + ")`touch " + marker + "`;touch " + marker + ".wav";
  FakeZenity zenity({"1 -"});
  RunDialog(Request(zenity, EFileAction::Save, hostileName, folder.path().string(), "wav"));
  ASSERT_EQ(zenity.Calls().size(), 1u);
  EXPECT_THAT(zenity.Calls()[0], Contains("--filename=" + folder.path().string() + "/" + hostileName));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ZenityFileDialog, AMissingZenityCountsAsCancelled)
{
  FileDialogRequest request;
  request.program = "/nonexistent/zenity";
  std::optional<std::string> result;
  ZenityFileDialog dialog(request, [&](const std::string& path) { result = path; });
  // Start fails when the program cannot be run. The dialog is then finished at once and the
  // callback gets an empty path, the same as a cancel.
  EXPECT_FALSE(dialog.Start());
  EXPECT_TRUE(dialog.Finished());
  EXPECT_EQ(result, "");
}

TEST(ZenityFileDialog, ChosenPathsSplitIntoFullPathAndFolder)
{
  WDL_String name, folder;
  // The name keeps the full path, and the folder is its parent without a trailing slash.
  SplitChosenPath("/x/y/take.wav", name, folder);
  EXPECT_STREQ(name.Get(), "/x/y/take.wav");
  EXPECT_STREQ(folder.Get(), "/x/y");
  SplitChosenPath("", name, folder);
  EXPECT_STREQ(name.Get(), "");
  EXPECT_STREQ(folder.Get(), "");
}

} // namespace
} // namespace iplug::igraphics
