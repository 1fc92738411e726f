// Reaches up into the editor.
#include "editor/layout.h"
