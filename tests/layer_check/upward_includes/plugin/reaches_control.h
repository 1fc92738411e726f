// Reaches up into the editor's controls.
#include "editor/waveform_control.h"
