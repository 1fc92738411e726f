/*
 * Turns a drag's text/uri-list into a local file path. FirstLocalFileInUriList splits the lines,
 * trims CR and trailing NULs, skips comments and hands each line to LocalPathFromFileUri. That
 * function checks the scheme and host without regard to case, cuts off any query or fragment, and
 * percent-decodes the path. The first line that yields a path wins.
 */
#include "framework/platform/UriList.h"

#include <unistd.h>

#include <climits>

namespace iplug::igraphics {
namespace {

// ASCII only, so the result does not depend on the locale.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != AsciiLower(prefix[i]))
      return false;
  return true;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
  // Equal sizes plus a matching prefix mean the whole strings match.
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

int HexValue(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    if (text[i] != '%')
    {
      out += text[i];
      continue;
    }
    // An escape needs two more characters: "%4" has size 2, and with i = 0, 2 >= 2 rejects it.
    if (i + 2 >= text.size())
      return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0)
      return std::nullopt;
    // For example, "%20" gives 2 * 16 + 0 = 32, a space.
    const char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '\0')
      return std::nullopt;
    out += decoded;
    // Skips the two hex digits; the loop's ++i then moves past the second.
    i += 2;
  }
  return out;
}

bool IsThisMachine(std::string_view host)
{
  if (host.empty() || EqualIgnoringCase(host, "localhost"))
    return true;
  // The extra byte, and passing one less than the size, leave a terminating zero even if
  // gethostname truncates the name.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof(name) - 1) != 0)
    return false;
  return EqualIgnoringCase(host, name);
}

} // namespace

std::optional<std::string> LocalPathFromFileUri(std::string_view uri)
{
  constexpr std::string_view kScheme = "file://";
  if (!StartsWithIgnoringCase(uri, kScheme))
    return std::nullopt;
  const std::string_view rest = uri.substr(kScheme.size());
  const std::size_t pathStart = rest.find('/');
  if (pathStart == std::string_view::npos)
    return std::nullopt;
  if (!IsThisMachine(rest.substr(0, pathStart)))
    return std::nullopt;

  std::string_view path = rest.substr(pathStart);
  // A query or fragment is not part of a file's name; an unescaped '?' or '#' ends the path.
  path = path.substr(0, path.find_first_of("?#"));
  auto decoded = PercentDecode(path);
  if (!decoded || decoded->empty() || decoded->front() != '/')
    return std::nullopt;
  return decoded;
}

std::optional<std::string> FirstLocalFileInUriList(std::string_view uriList)
{
  std::size_t lineStart = 0;
  while (lineStart < uriList.size())
  {
    std::size_t lineEnd = uriList.find('\n', lineStart);
    if (lineEnd == std::string_view::npos)
      lineEnd = uriList.size();
    std::string_view line = uriList.substr(lineStart, lineEnd - lineStart);
    // A final '\n' moves lineStart to the size, so no empty line follows it.
    lineStart = lineEnd + 1;

    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    // Some sources end the data with a NUL byte.
    while (!line.empty() && line.back() == '\0')
      line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
      continue;
    if (auto path = LocalPathFromFileUri(line))
      return path;
  }
  return std::nullopt;
}

} // namespace iplug::igraphics
