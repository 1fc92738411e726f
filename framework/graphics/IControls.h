#pragma once

// Every stock control of the graphics layer.

#include "framework/graphics/IBasicControls.h"
#include "framework/graphics/IButtonControls.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IKnobControls.h"
#include "framework/graphics/IVSliderControl.h"
#include "framework/graphics/IVTabSwitchControl.h"
#include "framework/graphics/IVectorBase.h"
