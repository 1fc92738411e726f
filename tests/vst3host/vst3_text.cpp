/*
 * Converts at most maxUnits UTF-16 units, stopping at the first zero unit, joining a high and a
 * low surrogate into one code point and writing each code point as one to four UTF-8 bytes.
 */
#include "vst3_text.h"

namespace vst3host {

std::string ToUTF8(const Steinberg::char16* text, int maxUnits)
{
  std::string out;
  for (int i = 0; i < maxUnits && text[i] != 0; ++i)
  {
    char32_t cp = static_cast<char16_t>(text[i]);
    // A high surrogate is joined only when the next unit lies within maxUnits and is a low
    // surrogate; otherwise it is encoded on its own.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < maxUnits)
    {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, encoded below as four
        // bytes.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp < 0x800)
    {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

} // namespace vst3host
