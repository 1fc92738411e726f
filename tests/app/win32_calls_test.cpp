// The Win32-style calls that need no window, and the file write of the window picture.
#include "app/WindowScreenshot.h"
#include "framework/app/Win32.h"
#include "tests/app/app_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace mokan::test;

// Each case sets TMPDIR (null unsets it) and expects GetTempPathA to return the length it wrote,
// without the terminator. "/var/pictures" gains one slash and gives 14. An existing slash is not
// doubled. An unset or empty TMPDIR falls back to "/tmp/", which gives 5.
TEST(Win32Calls, TempPathIsTmpdirWithASeparatorElseTmp)
{
  const struct
  {
    const char* tmpdir; // null: unset
    const char* expected;
  } cases[] = {
      {nullptr, "/tmp/"},
      {"", "/tmp/"},
      {"/var/pictures", "/var/pictures/"},
      {"/var/pictures/", "/var/pictures/"},
  };
  for (const auto& c : cases)
  {
    ScopedEnv tmpdir("TMPDIR", c.tmpdir);
    // The size passed is the whole zeroed array, MAX_PATH + 1 bytes, so every case fits.
    char buffer[MAX_PATH + 1] = {};
    EXPECT_EQ(GetTempPathA(sizeof(buffer), buffer), std::string(c.expected).size()) << c.expected;
    EXPECT_STREQ(buffer, c.expected);
  }
  // This TMPDIR is far longer than the 8-byte buffer below, so the call must return 0 and not a
  // cut path.
  ScopedEnv tmpdir("TMPDIR", "/a/folder/name/longer/than/the/buffer");
  char small[8] = {};
  EXPECT_EQ(GetTempPathA(sizeof(small), small), 0u) << "a path that does not fit is no path";
}

TEST(Win32Calls, TimeStampedPictureNameAndItsLimit)
{
  {
    ScopedEnv tmpdir("TMPDIR", "/some/folder");
    const std::string path = mokan::TimeStampedScreenshotPath();
    ASSERT_EQ(path.rfind("/some/folder/MOKAN_screenshot_", 0), 0u) << path;
    // Only the stamp's shape is checked, not its time: 19 characters, '_' at index 8, and ".png"
    // from index 15.
    const std::string stamp = path.substr(std::string("/some/folder/MOKAN_screenshot_").size());
    ASSERT_EQ(stamp.size(), std::string("20260101_120000.png").size()) << stamp;
    EXPECT_EQ(stamp[8], '_');
    EXPECT_EQ(stamp.substr(15), ".png");
  }
  // A folder so long that the name would be cut at 512 bytes: no path rather than another one.
  const std::string longFolder = "/" + std::string(480, 'f');
  ScopedEnv tmpdir("TMPDIR", longFolder.c_str());
  EXPECT_EQ(mokan::TimeStampedScreenshotPath(), "");
}

TEST(Win32Calls, CallsOnSomethingThatIsNoWindowFail)
{
  // A made-up handle: each call must report failure for it.
  HWND notAWindow = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(SetTimer(notAWindow, 1, 10, nullptr), 0u);
  EXPECT_FALSE(KillTimer(notAWindow, 1));
  EXPECT_FALSE(DestroyWindow(notAWindow));
  EXPECT_FALSE(IsWindow(notAWindow));
  RECT rect = {};
  EXPECT_FALSE(GetClientRect(notAWindow, &rect));
  EXPECT_EQ(GetDC(notAWindow), nullptr);
  // A yes/no box with no window to show in cannot be answered, so it returns IDNO, the same answer
  // as pressing Escape.
  EXPECT_EQ(MessageBox(notAWindow, "text", "caption", MB_YESNO), IDNO) << "unanswerable: as Escape";
}

TEST(Win32Calls, DibSectionsAreTopDown32BitOnly)
{
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  // A negative height (-3) asks for top-down rows, which is the only layout accepted, and only at
  // 32 bits with BI_RGB.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);
  // Index 47 is the last of the 48 bytes (4 x 3 x 4), so the whole pixel block is allocated and
  // reads as zero.
  EXPECT_EQ(static_cast<unsigned char*>(bits)[4 * 3 * 4 - 1], 0) << "4 x 3 pixels of 4 bytes, zeroed";
  // SelectObject returns the object it replaces: null on a fresh DC, then the bitmap once null is
  // put back, which leaves the bitmap free to delete.
  EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
  EXPECT_EQ(SelectObject(dc, nullptr), bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));

  // Three headers are refused: a positive (bottom-up) height, 24 bits per pixel and zero width.
  // bits still holds the earlier pointer, so each case also checks that a failure clears it.
  for (BITMAPINFOHEADER wrong : {BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 3, 1, 32, BI_RGB, 0, 0, 0, 0, 0},
                                 BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -3, 1, 24, BI_RGB, 0, 0, 0, 0, 0},
                                 BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 0, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0}})
  {
    info.bmiHeader = wrong;
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(Win32Calls, ShellOpenRunsTheOpenerWithThePathAsItsOneArgument)
{
  TempDir folder;
  const std::string opener = folder.file("opener.sh");
  const std::string log = folder.file("args.txt");
  // The script writes the argument count and then each argument, each followed by '|', so one
  // argument x gives "1|x|".
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << log << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  iplug::win32::SetShellOpenProgram(opener.c_str());
  // Spaces, a semicolon, a command substitution and a dash-led part. If a shell split or ran this
  // name, the count would not be 1 or "pwned" would appear.
  const std::string tricky = folder.file("a b; $(touch pwned) -x.png");
  // As in Win32, a result above 32 means success.
  EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "open", tricky.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32);
  const auto start = std::chrono::steady_clock::now();
  // The opener runs as another process, so its log is polled every 10 ms, for at most 30 s.
  while (ReadFile(log).empty() && std::chrono::steady_clock::now() - start < 30s)
    std::this_thread::sleep_for(10ms); // waiting for the opener's file, bounded
  EXPECT_EQ(ReadFile(log), "1|" + tricky + "|");
  EXPECT_FALSE(fs::exists(folder.file("pwned")));

  // A relative name that looks like an option reaches the opener as a path.
  fs::remove(log);
  EXPECT_GT(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "open", "-x.png", nullptr, nullptr, SW_SHOWNORMAL)), 32);
  const auto again = std::chrono::steady_clock::now();
  while (ReadFile(log).empty() && std::chrono::steady_clock::now() - again < 30s)
    std::this_thread::sleep_for(10ms); // waiting for the opener's file, bounded
  // A leading "./" turns the dash-led name into a path the opener cannot take as an option.
  EXPECT_EQ(ReadFile(log), "1|./-x.png|");
  // An empty path and any verb other than "open" fail, which gives 32 or less.
  EXPECT_LE(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_SHOWNORMAL)), 32);
  EXPECT_LE(reinterpret_cast<std::intptr_t>(ShellExecuteA(nullptr, "print", tricky.c_str(), nullptr, nullptr, 1)), 32);
  // Null restores the default opener for the tests that follow.
  iplug::win32::SetShellOpenProgram(nullptr);
}

TEST(PictureFile, AShortWriteFailsAndRemovesTheFile)
{
  TempDir folder;
  const std::string path = folder.file("picture.png");
  const std::vector<unsigned char> bytes(64 * 1024, 0x5A);
  // In a child process, whose files may grow to 1000 bytes only: the write comes up short.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
  {
    // Without this, passing the size limit would kill the child with SIGXFSZ, and WIFEXITED would
    // fail. Ignored, the write comes back short instead.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = mokan::WriteWholeFile(path.c_str(), bytes.data(), bytes.size());
    // Exit 0 only when the write reported failure and removed the partial file. _exit keeps the
    // forked copy from running the test framework's exit handlers.
    _exit(written ? 1 : (fs::exists(path) ? 2 : 0));
  }
  int status = 0;
  ASSERT_TRUE(WaitForChild(child, 30000ms, &status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported as written; 2: the cut file was left";

  // Back in the parent, with no size limit, the same 64 KiB write succeeds in full. A missing
  // parent folder is not created, so that write fails.
  EXPECT_TRUE(mokan::WriteWholeFile(path.c_str(), bytes.data(), bytes.size()));
  EXPECT_EQ(fs::file_size(path), bytes.size());
  EXPECT_FALSE(mokan::WriteWholeFile(folder.file("missing/picture.png").c_str(), bytes.data(), bytes.size()));
}

// A pipe at the path would hold a plain open for ever (until a reader comes); it is refused at
// once and left as it is, also with a reader waiting. Run in a child process, so that an open that
// blocks fails the test instead of hanging it.
TEST(PictureFile, APipeIsRefusedAtOnceAndLeftAlone)
{
  TempDir folder;
  const std::string pipe = folder.file("picture.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::vector<unsigned char> bytes(100, 1);
  for (const bool withReader : {false, true})
  {
    SCOPED_TRACE(withReader ? "a reader waits" : "no reader");
    // The read end is opened non-blocking so that the parent does not wait here for a writer.
    const int reader = withReader ? open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
      _exit(mokan::WriteWholeFile(pipe.c_str(), bytes.data(), bytes.size()) ? 1 : 0);
    int status = 0;
    const bool ended = WaitForChild(child, 30000ms, &status);
    // A hung child is killed and reaped before the assert ends the test, so no process is left
    // behind.
    if (!ended)
    {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the open blocked";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a pipe counted as written";
    if (reader >= 0)
    {
      char got = 0;
      // A result of 0 or less means nothing was put into the pipe.
      EXPECT_LE(read(reader, &got, 1), 0) << "bytes went into the pipe";
      close(reader);
    }
    struct stat info = {};
    // The path must still be a FIFO, neither removed nor replaced by a file.
    ASSERT_EQ(stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
}

TEST(PictureFile, AFailedCloseOnADeviceFailsButLeavesTheDevice)
{
  if (access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << "no /dev/full on this machine";
  const std::vector<unsigned char> bytes(100, 1);
  // Every write to /dev/full fails for lack of space, so the call must report failure. The device
  // is not removed, since only a regular file is.
  EXPECT_FALSE(mokan::WriteWholeFile("/dev/full", bytes.data(), bytes.size()));
  struct stat info = {};
  ASSERT_EQ(stat("/dev/full", &info), 0) << "only a regular file is removed";
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

} // namespace
