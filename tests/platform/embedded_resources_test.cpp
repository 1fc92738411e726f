// The fonts and the logo compiled into the binary, and the lookup by file name.
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace iplug {
namespace {

// Reads the whole file in binary mode; an unopenable file gives an empty vector.
std::vector<unsigned char> ReadFile(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedResources, FontsAreTheRobotoFilesByteForByte)
{
  const struct
  {
    const char* name;
    const char* installed;
  } fonts[] = {
      {"Roboto-Regular.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"},
      {"Roboto-Bold.ttf", "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf"},
  };
  // Each embedded font is compared with the copy installed on the system, so the test needs those
  // files present.
  for (const auto& font : fonts)
  {
    const EmbeddedResource* resource = LocateResource(font.name);
    ASSERT_NE(resource, nullptr) << font.name;
    const std::vector<unsigned char> expected = ReadFile(font.installed);
    // Reports a missing installed font by its path rather than as a plain mismatch.
    ASSERT_FALSE(expected.empty()) << font.installed;
    const auto bytes = resource->Bytes();
    // The four-iterator std::equal also compares lengths, so a truncated or padded resource fails
    // too.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end())) << font.name;
  }
}

TEST(EmbeddedResources, LookupIgnoresCaseAndFolders)
{
  const EmbeddedResource* regular = LocateResource("Roboto-Regular.ttf");
  ASSERT_NE(regular, nullptr);
  // Lookups return the same entry pointer, so equality here proves the upper-case name found the
  // same resource.
  EXPECT_EQ(LocateResource("ROBOTO-REGULAR.TTF"), regular);
  // A leading folder is dropped and only the file name is matched.
  EXPECT_EQ(LocateResource("fonts/Roboto-Regular.ttf"), regular);
  EXPECT_NE(LocateResource("LOGO.PNG"), nullptr);
  EXPECT_NE(LocateResource("Roboto-Bold.ttf"), regular);

  EXPECT_EQ(LocateResource("Roboto-Italic.ttf"), nullptr);
  // The name must match in full, extension included; no suffix is guessed.
  EXPECT_EQ(LocateResource("Roboto-Regular"), nullptr);
  // A path ending in a slash leaves no file name, and nothing matches.
  EXPECT_EQ(LocateResource("fonts/"), nullptr);
  EXPECT_EQ(LocateResource(""), nullptr);
  // A null name is accepted and yields null.
  EXPECT_EQ(LocateResource(nullptr), nullptr);
}

TEST(EmbeddedResources, LogoIsOurOwn80By80RgbaPicture)
{
  const EmbeddedResource* logo = LocateResource("logo.png");
  ASSERT_NE(logo, nullptr);
  int width = 0, height = 0, channels = 0;
  // Asking for 4 channels makes the decoded buffer RGBA whatever the file holds, while channels
  // reports the file's own count, which the next checks test.
  unsigned char* pixels =
      stbi_load_from_memory(logo->data, static_cast<int>(logo->size), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(width, 80);
  EXPECT_EQ(height, 80);
  EXPECT_EQ(channels, 4) << "the PNG itself must be 8-bit RGBA";

  auto pixel = [&](int x, int y) {
    // Row-major, 4 bytes per pixel: (40, 8) sits at (8 * 80 + 40) * 4 = 2720.
    const unsigned char* p = pixels + (y * width + x) * 4;
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{0, 0, 0, 0})) << "transparent corner";
  EXPECT_EQ(pixel(40, 8), (std::array<int, 4>{34, 45, 66, 255})) << "dark badge";
  EXPECT_EQ(pixel(17, 58), (std::array<int, 4>{255, 204, 83, 255})) << "gold bar";
  EXPECT_EQ(pixel(65, 20), (std::array<int, 4>{68, 144, 252, 255})) << "blue dot";
  stbi_image_free(pixels);
}

} // namespace
} // namespace iplug
