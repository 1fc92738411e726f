// Reaches up into the plug-in core.
#include "plugin/MOKAN.h"
