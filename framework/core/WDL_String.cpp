/*
 * Sets and appends text held in a std::string, optionally bounded in length. A bounded result is
 * cut at a UTF-8 character boundary so no partial multi-byte sequence is kept.
 */
#include "framework/core/WDL_String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace wdl_string_detail {

size_t Utf8SafeLength(const char* text, size_t length, size_t maxLen)
{
  if (length <= maxLen)
    return length;
  // Looks at the byte just past the limit; if that byte starts a character, the first maxLen bytes
  // hold whole characters. For "é" (two bytes) with maxLen 1, the cut goes back to 0.
  size_t cut = maxLen;
  // Step back over continuation bytes (10xxxxxx) so the cut falls before the
  // lead byte of the character it would split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return cut;
}

} // namespace wdl_string_detail

namespace {

std::string FormatBounded(int maxLen, const char* format, va_list args)
{
  if (format == nullptr)
    return {};
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures; it uses a copy because a va_list can be read only once.
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A formatting error or an empty result gives an empty string.
  if (needed <= 0)
    return {};
  std::vector<char> buffer(static_cast<size_t>(needed) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  size_t length = static_cast<size_t>(needed);
  // A negative maxLen means no bound, while maxLen 0 cuts the whole result away.
  if (maxLen >= 0)
    length = wdl_string_detail::Utf8SafeLength(buffer.data(), length, static_cast<size_t>(maxLen));
  return std::string(buffer.data(), length);
}

std::string Bounded(const char* text, int maxLen)
{
  if (text == nullptr)
    return {};
  const size_t length = std::strlen(text);
  // Unlike formatting, a maxLen of 0 or below keeps the whole text.
  if (maxLen <= 0)
    return std::string(text, length);
  return std::string(text, wdl_string_detail::Utf8SafeLength(text, length, static_cast<size_t>(maxLen)));
}

} // namespace

void WDL_String::Set(const char* text, int maxLen)
{
  mText = Bounded(text, maxLen);
}

void WDL_String::Append(const char* text, int maxLen)
{
  mText += Bounded(text, maxLen);
}

void WDL_String::SetFormatted(int maxLen, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  mText = FormatBounded(maxLen, format, args);
  va_end(args);
}

void WDL_String::AppendFormatted(int maxLen, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  mText += FormatBounded(maxLen, format, args);
  va_end(args);
}
