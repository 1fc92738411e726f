// Where an export goes: the name and folder the save dialog proposes, and
// the path the user chose turned into the path that is written.
#pragma once

#include <string>

namespace mokan {

// The proposed file name: "mokan.wav" without a sample, otherwise the stem of
// the sample's file name (or "mokan" when it has none) followed by "_mokan.wav".
std::string DefaultExportFileName(const std::string& loadedSamplePath);

// The proposed folder: "Documents" under the home folder when that is a
// directory, otherwise the home folder itself, both in lexically normal form;
// empty when the home folder is unknown (empty). Never throws.
std::string DefaultExportFolder(const std::string& homeFolder);

// The dialog's answer as one path: the file name alone when it is rooted or
// the folder is empty, otherwise the folder joined with the file name.
std::string JoinExportChoice(const std::string& fileName, const std::string& folder);

} // namespace mokan

// The path written for a chosen path: an extension other than ".wav" or
// ".WAV" (compared exactly) becomes ".wav", a missing one is added, and the
// result is lexically normal. An empty path stays empty.
std::string NormalizeExportFilePath(const std::string& path);
