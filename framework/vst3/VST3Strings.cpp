/*
 * Converts text between the framework's UTF-8 and VST3's UTF-16 in fixed arrays. Two helpers
 * decode one UTF-8 character to a code point and append a code point as UTF-8. CopyUTF8ToUTF16
 * decodes, then writes one or two UTF-16 units. UTF16ToUTF8 joins surrogate pairs, then encodes.
 * Malformed input becomes U+FFFD, and the array copies zero-terminate whenever dest has room.
 */
#include "framework/vst3/VST3Strings.h"

#include <algorithm>
#include <cstring>

namespace iplug::vst3 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i], advancing i.
char32_t DecodeUTF8(const unsigned char* text, size_t length, size_t& i)
{
  const unsigned char lead = text[i++];
  if (lead < 0x80)
    return lead;
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0)
  {
    extra = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  }
  else if ((lead & 0xF0) == 0xE0)
  {
    extra = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  }
  else if ((lead & 0xF8) == 0xF0)
  {
    extra = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  }
  else
    return kReplacement;
  for (int k = 0; k < extra; ++k)
  {
    // A missing or non-continuation byte yields U+FFFD without consuming that byte, so the next
    // call decodes it afresh.
    if (i >= length || (text[i] & 0xC0) != 0x80)
      return kReplacement;
    cp = (cp << 6) | (text[i++] & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogate code points and
  // values beyond U+10FFFF.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return kReplacement;
  return cp;
}

void AppendUTF8(std::string& out, char32_t cp)
{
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

} // namespace

void CopyUTF8ToUTF16(const char* text, Steinberg::char16* dest, int capacity)
{
  if (dest == nullptr || capacity <= 0)
    return;
  int used = 0;
  if (text != nullptr)
  {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length)
    {
      const char32_t cp = DecodeUTF8(bytes, length, i);
      const int units = cp >= 0x10000 ? 2 : 1;
      // One unit is kept for the terminator, and a pair that cannot fit whole is dropped, so no
      // lone high surrogate is written.
      if (used + units > capacity - 1)
        break;
      if (units == 2)
      {
        // Example: U+1F600 gives v = 0xF600, so the units are 0xD83D and 0xDE00.
        const char32_t v = cp - 0x10000;
        dest[used++] = static_cast<Steinberg::char16>(0xD800 + (v >> 10));
        dest[used++] = static_cast<Steinberg::char16>(0xDC00 + (v & 0x3FF));
      }
      else
        dest[used++] = static_cast<Steinberg::char16>(cp);
    }
  }
  dest[used] = 0;
}

std::string UTF16ToUTF8(const Steinberg::char16* text, int maxUnits)
{
  std::string out;
  if (text == nullptr)
    return out;
  for (int i = 0; i < maxUnits && text[i] != 0; ++i)
  {
    const char32_t unit = static_cast<char16_t>(text[i]);
    // A high surrogate pairs only when its partner lies within maxUnits; otherwise it falls
    // through to U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < maxUnits)
    {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF)
      {
        AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUTF8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit);
  }
  return out;
}

void CopyString(const char* text, char* dest, int capacity)
{
  if (dest == nullptr || capacity <= 0)
    return;
  const size_t length = text ? std::min(std::strlen(text), static_cast<size_t>(capacity - 1)) : 0;
  if (length > 0)
    std::memcpy(dest, text, length);
  dest[length] = 0;
}

} // namespace iplug::vst3
