// Reading dropped URI lists: only local files pass, decoded; everything else is refused.
#include "framework/platform/UriList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <optional>
#include <string>

namespace iplug::igraphics {
namespace {

// One input URI and the path LocalPathFromFileUri must give back for it, with an empty optional
// where the URI must be refused.
struct UriCase
{
  const char* uri;
  std::optional<std::string> path;
};

TEST(UriList, SingleUrisAreDecodedOrRefused)
{
  // Accepted cases cover an empty or localhost host, an upper-case scheme, multi-byte and
  // literal-percent escapes, shell characters kept as plain text, and a dropped fragment. Refused
  // cases cover other schemes, a foreign host, one slash, a bare path, no path, truncated or
  // non-hex escapes and an escaped zero byte.
  const UriCase cases[] = {
      {"file:///home/user/Kick%2001.wav", "/home/user/Kick 01.wav"},
      {"file://localhost/tmp/a.wav", "/tmp/a.wav"},
      {"FILE:///tmp/Upper.WAV", "/tmp/Upper.WAV"},
      {"file:///tmp/caf%C3%A9%20%E2%80%94.aif", "/tmp/caf\xC3\xA9 \xE2\x80\x94.aif"},
      {"file:///tmp/100%25.wav", "/tmp/100%.wav"},
      {"file:///tmp/%24(touch%20x);.wav", "/tmp/$(touch x);.wav"},
      {"file:///tmp/a.wav#fragment", "/tmp/a.wav"},
      {"http://example.com/a.wav", std::nullopt},
      {"https:///tmp/a.wav", std::nullopt},
      {"smb://server/share/a.wav", std::nullopt},
      {"file://otherhost.invalid/tmp/a.wav", std::nullopt},
      {"file:/tmp/a.wav", std::nullopt},
      {"/tmp/a.wav", std::nullopt},
      {"file://", std::nullopt},
      {"file:///tmp/bad%2", std::nullopt},
      {"file:///tmp/bad%zz.wav", std::nullopt},
      {"file:///tmp/nul%00byte.wav", std::nullopt},
  };
  // The URI goes into the failure message so a broken case names itself.
  for (const UriCase& c : cases)
    EXPECT_EQ(LocalPathFromFileUri(c.uri), c.path) << c.uri;
}

TEST(UriList, ThisMachinesNameCountsAsLocal)
{
  // The buffer is one byte past HOST_NAME_MAX and only size minus one is passed, so a zero stays
  // at the end even if gethostname truncates the name.
  char name[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(gethostname(name, sizeof(name) - 1), 0);
  // The machine's own name as host must count as local, the same as localhost or an empty host.
  EXPECT_EQ(LocalPathFromFileUri(std::string("file://") + name + "/tmp/a.wav"), "/tmp/a.wav");
}

TEST(UriList, FirstLocalFileOfAListIsTaken)
{
  EXPECT_EQ(FirstLocalFileInUriList("file:///a/one.wav\r\nfile:///a/two.wav\r\n"), "/a/one.wav");
  // Comment lines and non-file URIs are skipped, so the second file URI is the one taken.
  EXPECT_EQ(FirstLocalFileInUriList("# comment\r\nhttp://x/y.wav\r\nfile:///a/two.wav\r\n"), "/a/two.wav");
  EXPECT_EQ(FirstLocalFileInUriList("file:///a/lf-only.wav\nfile:///a/b.wav"), "/a/lf-only.wav");
  // The explicit length 24 is the 23 visible characters plus the zero byte, so the list ends with
  // a zero instead of a line break.
  EXPECT_EQ(FirstLocalFileInUriList(std::string("file:///a/nul-ended.wav\0", 24)), "/a/nul-ended.wav");
  EXPECT_EQ(FirstLocalFileInUriList("http://x/a.wav\r\nftp://x/b.wav\r\n"), std::nullopt);
  EXPECT_EQ(FirstLocalFileInUriList(""), std::nullopt);
}

} // namespace
} // namespace iplug::igraphics
