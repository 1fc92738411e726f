// Large buffers freed on a thread of their own. Giving tens or hundreds of
// megabytes back to the system takes time (about 0.6 ms per megabyte on some
// virtual machines), and a thread that someone waits for (a render the
// engine's destructor waits for, or the destructor itself on the host's
// thread) should not spend it.
#pragma once

#include <memory>
#include <vector>

namespace mokan {

// Drops this reference to object on the release thread; the object is freed
// there when it was the last one. Should no thread be had, it is dropped
// here. Any thread except the audio thread (it may allocate and lock briefly).
void ReleaseInBackground(std::shared_ptr<const void> object);

// Takes the buffer's memory (leaving it empty) and frees it in the
// background.
void ReleaseInBackground(std::vector<float>& buffer);

} // namespace mokan
