// Saving and restoring the plug-in's state: the chunk layout is in
// state_chunk.h; here the state is taken from and given back to the plug-in.
#include "plugin/MOKAN.h"

#include "engine/sample_loader.h"
#include "plugin/state_chunk.h"

#include <filesystem>
#include <system_error>

namespace {

// Whether path names a regular file, links followed. A path that cannot be
// asked about (no permission on a folder on the way, ...) counts as missing.
bool IsExistingRegularFile(const std::string& path)
{
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

} // namespace

bool MOKAN::SerializeState(iplug::IByteChunk& chunk) const
{
  mokan::AppendStateChunkHead(chunk, mLoadedSamplePath, mBeatTailTransition);
  return SerializeParams(chunk);
}

int MOKAN::UnserializeState(const iplug::IByteChunk& chunk, int startPos)
{
  mokan::SavedState state;
  const int endPos = mokan::ReadStateChunk(chunk, startPos, state);
  if (endPos < 0)
    return endPos;

  mBeatTailTransition = state.beatTailTransition;
  for (size_t i = 0; i < state.values.size(); ++i)
    GetParam(static_cast<int>(i))->Set(state.values[i]);
  if (state.version == mokan::kStateChunkVersion1)
    GetParam(kParamRiserRelease)->Set(0.0);

  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, iplug::kPresetRecall, -1);
    OnParamChangeUI(i, iplug::kPresetRecall);
  }

  const auto mode = mBeatTailTransition ? mokan::kTransitionBeatTail : mokan::kTransitionFixedRelease;
  mProcessor.setRiserRelease(GetParam(kParamRiserRelease)->Value(), mode, GetRenderingOffline());

  if (state.samplePath.empty())
  {
    ClearLoadedSampleState();
  }
  else if (IsExistingRegularFile(state.samplePath))
  {
    LoadSampleFromFile(state.samplePath.c_str(), true);
  }
  else
  {
    // Kept as the loaded path, so the next save writes it again and a
    // machine that has the file loads it.
    ClearLoadedSampleState();
    mLoadedSamplePath = state.samplePath;
    mSampleState.store(kSampleMissing);
    const std::string line = mokan::FormatMissingSampleLine(state.samplePath);
    SetSampleNameText(line.c_str());
    {
      // The idle handler's record of the line, so that no older line (of a
      // load that failed while no editor was open) replaces it later.
      std::lock_guard<std::mutex> lock(mStatusMutex);
      mSampleStatusText = line;
    }
  }
  return endPos;
}
