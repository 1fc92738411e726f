// A small owned text buffer with the operations the plug-in and the editor
// use: set, append, bounded formatting. Get() never returns null.
#pragma once

#include <string>

class WDL_String
{
public:
  WDL_String() = default;
  WDL_String(const char* text, int maxLen = 0) { Set(text, maxLen); }

  // Copies text; with maxLen > 0 keeps at most maxLen bytes, cut at a UTF-8
  // character boundary. A null text empties the string.
  void Set(const char* text, int maxLen = 0);
  void Append(const char* text, int maxLen = 0);
  // Formats like printf and keeps at most maxLen bytes of the result (the
  // terminating zero not counted), cut at a UTF-8 character boundary.
  void SetFormatted(int maxLen, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
  void AppendFormatted(int maxLen, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  void Clear() { mText.clear(); }

  bool operator==(const WDL_String& other) const { return mText == other.mText; }

private:
  std::string mText;
};

// The same text buffer under the name the standalone host uses.
class WDL_FastString : public WDL_String
{
public:
  using WDL_String::WDL_String;
};

namespace wdl_string_detail {
// Largest length <= maxLen that does not end inside a UTF-8 sequence.
size_t Utf8SafeLength(const char* text, size_t length, size_t maxLen);
} // namespace wdl_string_detail
