/*
 * Tests that float samples become 24-bit PCM and that the WAV writer produces a 44-byte stereo
 * header followed by the data. Each export test creates its files in a TempDir, calls
 * WriteStereoPcm24Wav, then checks the bytes on disk, the errno in the result, and which entries
 * remain in the folder. Together they require the write to go through a temporary file that is
 * always removed and that never replaces the destination unless the write succeeds. The error-text
 * tests check how a message is chosen from the errno and from whether the destination's folder
 * exists on disk.
 */
#include "plugin/export_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_audio_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
  // An unreadable or missing path gives an empty vector, so a later size check fails instead of
  // throwing.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
  // Little-endian: the byte at `at` is the lowest. The top byte is cast before shifting by 24 so
  // that a value of 0x80 or more is not shifted into the sign bit of int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at)
{
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

std::string Tag(const std::vector<uint8_t>& b, size_t at)
{
  // Four bytes read as text, matching the RIFF chunk ids such as "fmt " with its trailing space.
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

// The files in folder other than the ones named.
std::vector<std::string> FilesIn(const fs::path& folder)
{
  // Directory order is unspecified, so callers that compare more than one name sort the list
  // first.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(ExportConversion, MixedValuesBecome24BitSamples)
{
  const float inf = std::numeric_limits<float>::infinity();
  const struct
  {
    float value;
    int32_t sample;
  } cases[] = {
      {0.0f, 0},
      {1.0f, 8388607},
      {-1.0f, -8388607},
      {0.5f, 4194304},
      {-0.5f, -4194304},
      {1.5f, 8388607},
      {-1.5f, -8388607},
      {0.5f / 8388607.0f, 1},   // half a step rounds away from zero
      {-0.5f / 8388607.0f, -1},
      {std::numeric_limits<float>::quiet_NaN(), 0}, // not a full-scale click
      {inf, 0},
      {-inf, 0},
  };
  // The streamed value names the failing case, since NaN and the tiny inputs look alike in a bare
  // failure.
  for (const auto& c : cases)
    EXPECT_EQ(mokan::ToPcm24(c.value), c.sample) << "value " << c.value;
}

TEST(ExportConversion, BytesAreLittleEndianTwosComplementInOrder)
{
  const std::vector<uint8_t> bytes = mokan::ConvertToPcm24Bytes({1.0f, -1.0f, 0.5f, 0.0f});
  // Three bytes per sample, low byte first: 8388607 = 0x7FFFFF gives FF FF 7F, -8388607 = 0x800001
  // gives 01 00 80, and 4194304 = 0x400000 gives 00 00 40.
  const std::vector<uint8_t> expected{0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};
  EXPECT_EQ(bytes, expected);
}

TEST(ExportWriter, WritesA24BitStereoRiffWaveFile)
{
  mokan::test::TempDir dir;
  const std::string path = dir.file("riser.wav");
  // Six samples × 3 bytes = 18 data bytes, so the file must be 62 bytes long.
  const std::vector<uint8_t> data = mokan::ConvertToPcm24Bytes({1.0f, -1.0f, 0.5f, 0.0f, -0.5f, 0.25f});

  const mokan::WavWriteResult result = mokan::WriteStereoPcm24Wav(path, data, 48000);
  ASSERT_TRUE(result.ok) << "errno " << result.errorNumber;

  const std::vector<uint8_t> file = ReadFileBytes(path);
  ASSERT_EQ(file.size(), 44u + data.size());
  EXPECT_EQ(Tag(file, 0), "RIFF");
  // The RIFF size counts everything after its own field: 44 - 8 header bytes plus the data, here
  // 36 + 18 = 54.
  EXPECT_EQ(U32(file, 4), 36u + data.size()) << "final sizes after a successful export";
  EXPECT_EQ(Tag(file, 8), "WAVE");
  EXPECT_EQ(Tag(file, 12), "fmt ");
  EXPECT_EQ(U32(file, 16), 16u);
  EXPECT_EQ(U16(file, 20), 1) << "integer PCM";
  EXPECT_EQ(U16(file, 22), 2) << "channels";
  EXPECT_EQ(U32(file, 24), 48000u) << "rate";
  // Two channels × 3 bytes = 6 bytes per frame, so 48000 × 6 = 288000 bytes per second.
  EXPECT_EQ(U32(file, 28), 48000u * 6) << "bytes per second";
  EXPECT_EQ(U16(file, 32), 6) << "block align";
  EXPECT_EQ(U16(file, 34), 24) << "bits per sample";
  EXPECT_EQ(Tag(file, 36), "data");
  EXPECT_EQ(U32(file, 40), data.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.end()), data);
  // Only the destination remains, so the temporary file used during the write was renamed or
  // removed.
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"riser.wav"}) << "no temporary file left";
}

TEST(ExportWriter, ReplacesAnExistingFileOnSuccess)
{
  mokan::test::TempDir dir;
  const std::string path = dir.file("take.wav");
  // The existing file is shorter than a header, so a matching size afterwards shows it was
  // replaced rather than appended to.
  mokan::test::WriteBytesToFile(path, {'o', 'l', 'd'});

  const std::vector<uint8_t> data = mokan::ConvertToPcm24Bytes({0.5f, 0.5f});
  ASSERT_TRUE(mokan::WriteStereoPcm24Wav(path, data, 44100).ok);
  EXPECT_EQ(ReadFileBytes(path).size(), 44u + data.size());
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"take.wav"});
}

TEST(ExportWriter, FolderDeletedBeforeTheWrite)
{
  mokan::test::TempDir dir;
  const fs::path folder = dir.path() / "gone";
  fs::create_directory(folder);
  const std::string path = (folder / "riser.wav").string();
  // The path is built while the folder exists and the folder is removed before the write, so the
  // writer sees a folder that has just disappeared.
  fs::remove(folder);

  const mokan::WavWriteResult result =
      mokan::WriteStereoPcm24Wav(path, mokan::ConvertToPcm24Bytes({0.1f, 0.1f}), 44100);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorNumber, ENOENT);
  // The failed write must not recreate the folder.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_STREQ(mokan::ExportWriteErrorTextForPath(path, result.errorNumber),
               "Export failed: the selected save location no longer exists.");
}

// Lowers the file size limit of the process for its lifetime, with SIGXFSZ
// ignored so that exceeding it is an EFBIG error rather than the end of the
// process.
class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    // The previous limit and the previous SIGXFSZ handler are both saved so that the destructor
    // can restore exactly what was there before.
    getrlimit(RLIMIT_FSIZE, &mOld);
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = mOld;
    lowered.rlim_cur = bytes;
    // Active() is false when setrlimit fails; the test that uses it asserts this instead of
    // running without a limit.
    mActive = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit()
  {
    // The limit is restored before the handler, so SIGXFSZ is still ignored while the limit is
    // raised again.
    setrlimit(RLIMIT_FSIZE, &mOld);
    std::signal(SIGXFSZ, mOldHandler);
  }
  bool Active() const { return mActive; }

private:
  rlimit mOld{};
  void (*mOldHandler)(int) = SIG_DFL;
  bool mActive = false;
};

TEST(ExportWriter, FailedWriteLeavesTheExistingFileIntactAndNoTemporaryFile)
{
  mokan::test::TempDir dir;
  const std::string path = dir.file("keep.wav");
  const std::vector<uint8_t> old{'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
  ASSERT_TRUE(mokan::test::WriteBytesToFile(path, old));
  // 6000 samples × 3 bytes = 18000 bytes, far beyond the 2000-byte limit, so the write fails
  // partway with EFBIG.
  const std::vector<uint8_t> data = mokan::ConvertToPcm24Bytes(std::vector<float>(6000, 0.25f));

  mokan::WavWriteResult result;
  {
    // The limit is scoped to the call so that reading the files afterwards runs without it.
    FileSizeLimit limit(2000);
    ASSERT_TRUE(limit.Active());
    result = mokan::WriteStereoPcm24Wav(path, data, 44100);
  }
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorNumber, EFBIG);
  // The old bytes are intact and no temporary file remains, so the partial write never touched the
  // destination.
  EXPECT_EQ(ReadFileBytes(path), old);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"keep.wav"});
  EXPECT_STREQ(mokan::ExportWriteErrorTextForPath(path, result.errorNumber),
               "Export failed: unable to write the WAV file.");
}

TEST(ExportWriter, FolderWithoutWritePermission)
{
  // Root ignores mode bits, so the EACCES this test expects would not occur.
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write anywhere; the errno to text table is tested on its own";
  mokan::test::TempDir dir;
  const fs::path folder = dir.path() / "locked";
  fs::create_directory(folder);
  // Mode 0555 lets the folder be listed and entered but not written, so creating the temporary
  // file inside it fails.
  chmod(folder.c_str(), 0555);
  const std::string path = (folder / "riser.wav").string();

  const mokan::WavWriteResult result =
      mokan::WriteStereoPcm24Wav(path, mokan::ConvertToPcm24Bytes({0.1f, 0.1f}), 44100);
  // Write permission is restored before the assertions so that TempDir can still delete the folder
  // if an assertion fails.
  chmod(folder.c_str(), 0755);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorNumber, EACCES);
  EXPECT_STREQ(mokan::ExportWriteErrorTextForPath(path, result.errorNumber),
               "Export failed: permission denied for the selected save location.");
}

TEST(ExportWriter, ReadOnlyExistingFileIsNotReplaced)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write any file";
  mokan::test::TempDir dir;
  const std::string path = dir.file("readonly.wav");
  ASSERT_TRUE(mokan::test::WriteBytesToFile(path, {'x'}));
  // Only the file is read-only and its folder stays writable, so the writer must refuse on the
  // file's own mode rather than on a failure to create.
  chmod(path.c_str(), 0444);

  const mokan::WavWriteResult result =
      mokan::WriteStereoPcm24Wav(path, mokan::ConvertToPcm24Bytes({0.1f, 0.1f}), 44100);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorNumber, EACCES);
  EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>{'x'});
}

TEST(ExportWriter, TargetThatIsAFolderFailsAndStays)
{
  mokan::test::TempDir dir;
  const fs::path target = dir.path() / "folder.wav";
  fs::create_directory(target);
  const mokan::WavWriteResult result =
      mokan::WriteStereoPcm24Wav(target.string(), mokan::ConvertToPcm24Bytes({0.1f, 0.1f}), 44100);
  EXPECT_FALSE(result.ok);
  // A directory at the destination stays a directory, and nothing else is created beside it.
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"folder.wav"});
}

// ------------------------------------------------- exporting onto a symbolic link

// The link stays a link, and the file it leads to gets the export; a link
// that leads nowhere yet makes its target.
TEST(ExportWriter, ExportOntoALinkWritesItsTargetAndKeepsTheLink)
{
  mokan::test::TempDir dir;
  const fs::path links = dir.path() / "links";
  const fs::path files = dir.path() / "files";
  fs::create_directory(links);
  fs::create_directory(files);
  const std::vector<uint8_t> old{'o', 'l', 'd'};
  // Each chain entry is a link name and the exact text stored in that link. The text is compared
  // again after the export to show the link was not rewritten.
  struct Case
  {
    const char* name;
    std::vector<std::pair<std::string, std::string>> chain; // link name in links/, what it says
    std::string target;                                      // the file the export must reach
    bool targetExists;
  };
  // The chain case resolves c.wav to c2.wav, which is also in links/, and from there to an
  // absolute path. The last case names a target that does not exist yet, which the export must
  // create.
  const Case cases[] = {
      {"absolute link", {{"a.wav", (files / "a.wav").string()}}, (files / "a.wav").string(), true},
      {"relative link", {{"b.wav", "../files/b.wav"}}, (files / "b.wav").string(), true},
      {"chain of links", {{"c.wav", "c2.wav"}, {"c2.wav", (files / "c.wav").string()}}, (files / "c.wav").string(),
       true},
      {"link to a file not there yet", {{"d.wav", "../files/d.wav"}}, (files / "d.wav").string(), false},
  };
  const std::vector<uint8_t> data = mokan::ConvertToPcm24Bytes({0.5f, -0.5f});
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.targetExists)
    {
      ASSERT_TRUE(mokan::test::WriteBytesToFile(c.target, old));
    }
    // Links are created after the target file, so each absolute or relative link resolves when the
    // export runs.
    for (const auto& [name, says] : c.chain)
      fs::create_symlink(says, links / name);

    // The export always goes to the first link of the chain.
    const std::string path = (links / c.chain.front().first).string();
    const mokan::WavWriteResult result = mokan::WriteStereoPcm24Wav(path, data, 44100);
    ASSERT_TRUE(result.ok) << "errno " << result.errorNumber;
    for (const auto& [name, says] : c.chain)
    {
      ASSERT_TRUE(fs::is_symlink(links / name)) << name << " was replaced";
      EXPECT_EQ(fs::read_symlink(links / name).string(), says);
    }
    const std::vector<uint8_t> written = ReadFileBytes(c.target);
    ASSERT_EQ(written.size(), 44u + data.size());
    // Only the tail is compared, so the header length is checked once by the size and the samples
    // by their bytes.
    EXPECT_EQ(std::vector<uint8_t>(written.end() - static_cast<long>(data.size()), written.end()), data);
  }
  std::vector<std::string> left = FilesIn(files);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "d.wav"})) << "no temporary file left";
  // Five links in all: a, b, c, c2 and d.
  EXPECT_EQ(FilesIn(links).size(), 5u) << "no temporary file left beside the links";
}

TEST(ExportWriter, ALoopOfLinksFailsAndStays)
{
  mokan::test::TempDir dir;
  const fs::path a = dir.path() / "a.wav";
  const fs::path b = dir.path() / "b.wav";
  // Each link names the other, so resolving either one loops until the kernel returns ELOOP.
  fs::create_symlink("b.wav", a);
  fs::create_symlink("a.wav", b);
  const mokan::WavWriteResult result =
      mokan::WriteStereoPcm24Wav(a.string(), mokan::ConvertToPcm24Bytes({0.1f, 0.1f}), 44100);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.errorNumber, ELOOP);
  EXPECT_TRUE(fs::is_symlink(a));
  EXPECT_TRUE(fs::is_symlink(b));
  // Only the two links remain, with no temporary file.
  EXPECT_EQ(FilesIn(dir.path()).size(), 2u);
}

// ------------------------------------------- temporary files of a killed export

// A process that runs until the object goes: its id is that of a live process.
class LiveChildProcess
{
public:
  // The child blocks in pause() until SIGKILL, so its pid stays live for as long as this object
  // exists.
  LiveChildProcess() : mPid(fork())
  {
    if (mPid == 0)
    {
      pause();
      // _exit skips the parent's atexit handlers and gtest teardown, which the forked child must
      // not run.
      _exit(0);
    }
  }
  ~LiveChildProcess()
  {
    if (mPid > 0)
    {
      // SIGKILL is followed by waitpid, so the child is reaped and does not remain a zombie after
      // the test.
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }
  pid_t Pid() const { return mPid; }

private:
  pid_t mPid;
};

// The id of a process that has ended (and been reaped).
pid_t EndedProcessId()
{
  const pid_t pid = fork();
  if (pid == 0)
    _exit(0);
  // The child is reaped before its pid is returned, so no process with that pid exists unless the
  // system reuses it.
  waitpid(pid, nullptr, 0);
  return pid;
}

// Stale temporary files match `.mokan-export-<pid>-<n>.tmp` exactly, with decimal pid and n
// without leading zeros, a pid greater than zero that fits, and a process that has ended. Only
// regular files directly in the destination folder are removed.
TEST(ExportWriter, AnExportRemovesOnlyTheTemporaryFilesOfEndedProcessesInItsFolder)
{
  const LiveChildProcess live;
  ASSERT_GT(live.Pid(), 0);
  const pid_t ended = EndedProcessId();
  ASSERT_GT(ended, 0);
  const std::string e = std::to_string(ended);

  mokan::test::TempDir dir;
  const fs::path folder = dir.path() / "exports";
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directory(folder);
  fs::create_directory(elsewhere);
  const std::vector<uint8_t> half(4096, 0x11);
  const std::vector<std::string> stale = {".mokan-export-" + e + "-0.tmp", ".mokan-export-" + e + "-12.tmp"};
  // Each kept name breaks the pattern in one way: a live pid, this process's own pid, a wrong
  // suffix, case or prefix, a missing or malformed counter, a leading zero, pid 0, or a pid too
  // large to fit.
  const std::vector<std::string> kept = {
      ".mokan-export-" + std::to_string(live.Pid()) + "-0.tmp", // a live process's export
      ".mokan-export-" + std::to_string(getpid()) + "-999.tmp", // this process's own
      ".mokan-export-" + e + "-0.tmp.bak",
      "mokan-export-" + e + "-0.tmp",
      ".mokan-export-" + e + "-0.TMP",
      ".mokan-export-" + e + ".tmp",
      ".mokan-export-0" + e + "-0.tmp",
      ".mokan-export-" + e + "-01.tmp",
      ".mokan-export-" + e + "-x.tmp",
      ".mokan-export-" + e + "-.tmp",
      ".mokan-export--" + e + "-0.tmp",
      ".mokan-export-0-0.tmp",
      ".mokan-export-99999999999999999999-0.tmp",
      "take.wav",
  };
  for (const std::string& name : stale)
    ASSERT_TRUE(mokan::test::WriteBytesToFile((folder / name).string(), half));
  for (const std::string& name : kept)
    ASSERT_TRUE(mokan::test::WriteBytesToFile((folder / name).string(), half));
  // A stale-looking file in another folder checks that cleanup looks only in the folder being
  // exported to.
  ASSERT_TRUE(mokan::test::WriteBytesToFile((elsewhere / stale.front()).string(), half));
  // Entries of the pattern that are no regular file: a folder, and a link to a file.
  const std::string folderNamed = ".mokan-export-" + e + "-1.tmp";
  const std::string linkNamed = ".mokan-export-" + e + "-2.tmp";
  fs::create_directory(folder / folderNamed);
  // The link points at a regular file, so deleting without checking the entry type would remove
  // the link.
  fs::create_symlink(elsewhere / stale.front(), folder / linkNamed);

  ASSERT_TRUE(mokan::WriteStereoPcm24Wav((folder / "riser.wav").string(), mokan::ConvertToPcm24Bytes({0.1f, 0.1f}),
                                         44100)
                  .ok);

  for (const std::string& name : stale)
    EXPECT_FALSE(fs::exists(folder / name)) << name << ": an ended process's leftover stays";
  for (const std::string& name : kept)
    EXPECT_EQ(ReadFileBytes((folder / name).string()), half) << name << " was touched";
  EXPECT_TRUE(fs::is_directory(folder / folderNamed));
  EXPECT_TRUE(fs::is_symlink(folder / linkNamed));
  EXPECT_EQ(ReadFileBytes((elsewhere / stale.front()).string()), half) << "another folder is left alone";
  // Three extra entries: riser.wav, the folder and the link.
  EXPECT_EQ(FilesIn(folder).size(), kept.size() + 3) << "the export, the folder and the link";
}

TEST(ExportWriteErrorText, ChosenFromTheFolderAndTheErrorNumber)
{
  const char* gone = "Export failed: the selected save location no longer exists.";
  const char* permission = "Export failed: permission denied for the selected save location.";
  const char* full = "Export failed: the destination disk is full.";
  const char* other = "Export failed: unable to write the WAV file.";
  const struct
  {
    bool folderExists;
    int errorNumber;
    const char* text;
  } cases[] = {
      {false, EACCES, gone}, {false, 0, gone},        {true, EPERM, permission}, {true, EACCES, permission},
      {true, ENOENT, gone},  {true, ENOSPC, full},    {true, 0, other},          {true, EFBIG, other},
      {true, EIO, other},    {true, EISDIR, other},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(mokan::ExportWriteErrorText(c.folderExists, c.errorNumber), c.text)
        << "folder exists " << c.folderExists << ", errno " << c.errorNumber;
}

TEST(ExportWriteErrorText, FolderIsLookedAtOnDisk)
{
  mokan::test::TempDir dir;
  const char* gone = "Export failed: the selected save location no longer exists.";
  EXPECT_STREQ(mokan::ExportWriteErrorTextForPath(dir.file("a.wav"), ENOSPC),
               "Export failed: the destination disk is full.");
  EXPECT_STREQ(mokan::ExportWriteErrorTextForPath(dir.file("missing/a.wav"), ENOSPC), gone);
  // A bare file name has no folder part, so it is reported as a missing location even for ENOSPC.
  EXPECT_STREQ(mokan::ExportWriteErrorTextForPath("a.wav", ENOSPC), gone) << "no folder named";
  ASSERT_TRUE(mokan::test::WriteBytesToFile(dir.file("plain"), {'x'}));
  // A path whose parent is a regular file counts as a missing folder.
  EXPECT_STREQ(mokan::ExportWriteErrorTextForPath(dir.file("plain/a.wav"), ENOSPC), gone) << "not a directory";
}

} // namespace
