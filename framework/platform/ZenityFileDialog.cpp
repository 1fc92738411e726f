/*
 * Builds zenity command lines and runs a dialog as a state machine over child processes.
 * StartSelection launches the file selection, and each Poll, once the child has ended, hands the
 * result to OnSelectionEnded or, while mAskingOverwrite is set, to OnQuestionEnded. A save choice
 * gets its extension and, when that file exists, a replace question; answering no starts the
 * selection again from the refused name. Finish calls done at most once, and each outcome of the
 * dialog reaches it.
 */
#include "framework/platform/ZenityFileDialog.h"

#include "framework/core/WDL_String.h"

#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace iplug::igraphics {
namespace {

std::string WithTrailingSlash(std::string folder)
{
  // An empty folder stays empty, so a name with no folder is passed bare; "/tmp" becomes "/tmp/".
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  return folder;
}

bool PathExists(const std::string& path)
{
  struct stat info;
  // lstat succeeds on a dangling symbolic link, so a save onto one is also asked about.
  return lstat(path.c_str(), &info) == 0;
}

std::string Upper(std::string_view text)
{
  std::string result(text);
  for (char& c : result)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

} // namespace

std::vector<std::string> SplitExtensions(std::string_view extensions)
{
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < extensions.size())
  {
    // find returns npos after the last word, which min turns into the string's end; doubled spaces
    // give empty words, which are skipped.
    const std::size_t end = std::min(extensions.find(' ', start), extensions.size());
    std::string_view word = extensions.substr(start, end - start);
    start = end + 1;
    if (!word.empty() && word.front() == '.')
      word.remove_prefix(1);
    if (word.empty())
      continue;
    // A word with any other character, such as "tar.gz", is dropped whole and never reaches a
    // filter pattern.
    bool safe = true;
    for (char c : word)
      safe = safe && std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (safe)
      result.emplace_back(word);
  }
  return result;
}

std::string CaseInsensitivePattern(std::string_view extension)
{
  std::string pattern = "*.";
  for (char c : extension)
  {
    const unsigned char u = static_cast<unsigned char>(c);
    // Only letters get a bracket pair, and digits pass through as they are: "mp3" gives
    // "*.[mM][pP]3".
    if (std::isalpha(u))
    {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    }
    else
      pattern += c;
  }
  return pattern;
}

std::vector<std::string> FileSelectionArguments(const FileDialogRequest& request)
{
  std::vector<std::string> args{request.program, "--file-selection"};
  if (request.parentWindow != 0)
    args.push_back("--attach=" + std::to_string(request.parentWindow));
  if (request.action == EFileAction::Save)
  {
    args.push_back("--save");
    if (!request.fileName.empty())
      args.push_back("--filename=" + WithTrailingSlash(request.folder) + request.fileName);
    else if (!request.folder.empty())
      args.push_back("--filename=" + WithTrailingSlash(request.folder));
  }
  else if (!request.folder.empty())
    args.push_back("--filename=" + WithTrailingSlash(request.folder));

  const std::vector<std::string> extensions = SplitExtensions(request.extensions);
  if (!extensions.empty())
  {
    std::string name, patterns;
    for (const std::string& extension : extensions)
    {
      // Label and patterns are built side by side: "wav aif" gives "*.wav *.aif | *.[wW][aA][vV]
      // *.[aA][iI][fF]".
      name += (name.empty() ? "*." : " *.") + extension;
      patterns += (patterns.empty() ? "" : " ") + CaseInsensitivePattern(extension);
    }
    args.push_back("--file-filter=" + name + " | " + patterns);
  }
  return args;
}

std::vector<std::string> OverwriteQuestionArguments(const std::string& path, const FileDialogRequest& request)
{
  const std::filesystem::path chosen(path);
  // --no-markup keeps the quoted file and folder names from being read as markup.
  std::vector<std::string> args{request.program, "--question", "--no-markup"};
  if (request.parentWindow != 0)
    args.push_back("--attach=" + std::to_string(request.parentWindow));
  args.push_back("--text=A file named \"" + chosen.filename().string() + "\" already exists in \"" +
                 chosen.parent_path().string() + "\". Do you want to replace it?");
  return args;
}

std::string ApplySaveExtension(const std::string& path, std::string_view extensions)
{
  const std::vector<std::string> list = SplitExtensions(extensions);
  if (path.empty() || list.empty())
    return path;
  const std::string& wanted = list.front();
  std::filesystem::path result(path);
  const std::string current = result.extension().string();
  // extension() includes the dot, so "take.wav" matches while "take" has an empty extension and
  // does not.
  if (current == "." + wanted || current == "." + Upper(wanted))
    return path;
  result.replace_extension("." + wanted);
  return result.string();
}

void SplitChosenPath(const std::string& fullPath, WDL_String& fileName, WDL_String& folder)
{
  fileName.Set(fullPath.c_str());
  folder.Set(fullPath.empty() ? "" : std::filesystem::path(fullPath).parent_path().string().c_str());
}

ZenityFileDialog::ZenityFileDialog(FileDialogRequest request, std::function<void(const std::string& path)> done)
  : mRequest(std::move(request)), mDone(std::move(done))
{
}

bool ZenityFileDialog::Start() { return StartSelection(); }

bool ZenityFileDialog::StartSelection()
{
  mAskingOverwrite = false;
  mChild = ChildProcess::Start(FileSelectionArguments(mRequest));
  if (!mChild)
  {
    Finish("");
    return false;
  }
  return true;
}

bool ZenityFileDialog::Poll()
{
  if (mFinished)
    return true;
  if (!mChild || !mChild->Poll())
    return false;
  if (mAskingOverwrite)
    OnQuestionEnded();
  else
    OnSelectionEnded();
  return mFinished;
}

void ZenityFileDialog::OnSelectionEnded()
{
  // zenity answers 0 with the path on a line when a file was chosen, 1 when cancelled. Without an
  // exit status (the host reaps children itself) a printed path is taken as the answer.
  const auto exitCode = mChild->ExitCode();
  std::string path = mChild->Output();
  if (!path.empty() && path.back() == '\n')
    path.pop_back();
  mChild.reset();
  // Any non-zero status, or a run without a status that printed nothing, counts as cancelled.
  if ((exitCode && *exitCode != 0) || path.empty())
  {
    Finish("");
    return;
  }
  if (mRequest.action != EFileAction::Save)
  {
    Finish(path);
    return;
  }
  // The existence check runs on the final name, so "take" is checked as "take.wav".
  path = ApplySaveExtension(path, mRequest.extensions);
  if (!PathExists(path))
  {
    Finish(path);
    return;
  }
  mCandidate = path;
  mAskingOverwrite = true;
  mChild = ChildProcess::Start(OverwriteQuestionArguments(path, mRequest));
  if (!mChild)
    Finish(""); // without the question the file is not replaced
}

void ZenityFileDialog::OnQuestionEnded()
{
  const auto exitCode = mChild->ExitCode();
  mChild.reset();
  // Only a known zero status means yes; a missing status counts as no, so no file is replaced
  // without a clear answer.
  if (exitCode && *exitCode == 0)
  {
    Finish(mCandidate);
    return;
  }
  // Not replacing: choose again, starting from the name that was refused.
  const std::filesystem::path refused(mCandidate);
  // The refused path's name and folder seed the next selection, so it opens where the user was.
  mRequest.fileName = refused.filename().string();
  mRequest.folder = refused.parent_path().string();
  StartSelection();
}

void ZenityFileDialog::Finish(const std::string& path)
{
  if (mFinished)
    return;
  mFinished = true;
  mChild.reset();
  if (mDone)
    mDone(path);
}

} // namespace iplug::igraphics
