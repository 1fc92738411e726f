// Folders of the user's environment.
#pragma once

#include "framework/core/WDL_String.h"

namespace iplug {

// The user's home folder: $HOME, else the password entry; empty when unknown.
void UserHomePath(WDL_String& path);

} // namespace iplug
