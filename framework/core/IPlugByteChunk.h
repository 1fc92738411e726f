// A growable byte buffer for state chunks. Numbers are stored little-endian
// whatever the machine, so chunks move between platforms unchanged.
#pragma once

#include "framework/core/WDL_String.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace iplug {

class IByteChunk
{
public:
  IByteChunk() = default;

  // Appends the bytes of *value, little-endian; returns the new size.
  template <typename T>
  int Put(const T* value)
  {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "IByteChunk stores numbers only");
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, value, sizeof(T));
    ToLittleEndian(bytes, sizeof(T));
    return PutBytes(bytes, static_cast<int>(sizeof(T)));
  }

  // Reads a number written by Put at startPos. Returns the position after it,
  // or -1 (and leaves *value unchanged) when startPos is negative or the
  // value does not fit in the chunk.
  template <typename T>
  int Get(T* value, int startPos) const
  {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "IByteChunk stores numbers only");
    if (!Fits(startPos, static_cast<int64_t>(sizeof(T))))
      return -1;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, mBytes.data() + startPos, sizeof(T));
    ToLittleEndian(bytes, sizeof(T));
    std::memcpy(value, bytes, sizeof(T));
    return startPos + static_cast<int>(sizeof(T));
  }

  // Appends n raw bytes; returns the new size. Nothing is added when n <= 0.
  int PutBytes(const void* data, int n);
  // Copies n bytes from startPos; returns the position after them or -1.
  int GetBytes(void* data, int n, int startPos) const;

  // A string as a 32-bit length (up to the first zero byte) and its bytes,
  // without the terminating zero.
  int PutStr(const char* text);
  // Reads a string written by PutStr. Returns the position after it, or -1
  // (leaving text unchanged) when the length is negative or the length or
  // the bytes do not fit. The text is cut at the first zero byte.
  int GetStr(WDL_String& text, int startPos) const;

  // Appends another chunk's bytes; returns the new size.
  int PutChunk(const IByteChunk& other);

  int Size() const { return static_cast<int>(mBytes.size()); }
  // Changes the size; new bytes are zero. Returns the new size.
  int Resize(int newSize);
  void Clear() { mBytes.clear(); }
  const uint8_t* GetData() const { return mBytes.data(); }
  uint8_t* GetData() { return mBytes.data(); }

  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }

private:
  bool Fits(int startPos, int64_t length) const
  {
    return startPos >= 0 && length >= 0 && static_cast<int64_t>(startPos) + length <= static_cast<int64_t>(mBytes.size());
  }

  static void ToLittleEndian(unsigned char* bytes, size_t n)
  {
    if constexpr (std::endian::native == std::endian::big)
    {
      for (size_t i = 0; i < n / 2; ++i)
      {
        const unsigned char swap = bytes[i];
        bytes[i] = bytes[n - 1 - i];
        bytes[n - 1 - i] = swap;
      }
    }
  }

  std::vector<uint8_t> mBytes;
};

} // namespace iplug
