#pragma once
// Reading the "text/uri-list" that a drag source hands over in a drop.

#include <optional>
#include <string>
#include <string_view>

namespace iplug::igraphics {

// The local path of a single "file://" URI: the host part must be empty, "localhost" or this
// machine's name; the path is percent-decoded. Nothing for any other scheme, a remote host, a
// malformed escape, an empty or relative path, or an escape that decodes to a NUL byte.
std::optional<std::string> LocalPathFromFileUri(std::string_view uri);

// The path of the first local file in a uri-list (lines separated by CR LF or LF, lines starting
// with '#' are comments). Entries that are not local file URIs are skipped. Nothing when the list
// holds no local file.
std::optional<std::string> FirstLocalFileInUriList(std::string_view uriList);

} // namespace iplug::igraphics
