// Reaches down, as it may.
#include "plugin/editor_displays.h"
