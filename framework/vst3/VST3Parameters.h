// How the plug-in's parameters look to a VST3 host, and the hidden
// parameters through which the host delivers MIDI controllers.
//
// A plug-in parameter's ID is its index. VST3 has no controller events: a
// host turns controllers into parameter changes, and only for the controllers
// the plug-in maps with IMidiMapping. Controllers 1 (modulation) and 11
// (expression) of every channel are mapped to one hidden parameter each; the
// component turns their changes back into MIDI control-change messages.
#pragma once

#include "framework/core/IPlugParameter.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <array>
#include <string>

namespace iplug::vst3 {

using Steinberg::Vst::ParamID;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamValue;

inline constexpr std::array<int, 2> kMappedControllers{1, 11};
inline constexpr ParamID kControllerParamBase = 0x10000;

// The hidden parameter of controller, or kNoParamId when it is not mapped.
ParamID ControllerParamID(int controller);
// The slot in kMappedControllers of a hidden controller parameter, or -1.
int ControllerSlot(ParamID id);

// Fills info for parameter paramIdx: title and short title from the name,
// units from the label, steps (items - 1 for an enumeration, 0 when
// continuous), default as normalised value, can-automate unless the
// parameter says otherwise, list flag for an enumeration.
void FillParameterInfo(const IParam& param, int paramIdx, ParameterInfo& info);
// Fills info for the hidden parameter of controller slot.
void FillControllerParameterInfo(int slot, ParameterInfo& info);

// The value a normalised value from the host stands for. Hosts may keep
// normalised values in single precision (Ardour and JUCE do), so a value
// within float precision of the normalised form of the value the parameter
// holds stands for exactly that value, else one within float precision of
// a value on the parameter's display grid (60 for 0.6f on a 0..100 range)
// for that grid value, else the plain conversion. A value the host was
// given, or set itself, so reads back exactly through the host's floats.
// Neither allocates nor locks (the audio thread converts with it).
double PlainFromHostNormalized(const IParam& param, ParamValue normalized);

// Text of a normalised value: an enumeration's item, else the number with
// the parameter's precision (no label: hosts show the units themselves).
std::string ParameterValueText(const IParam& param, ParamValue normalized);
// Normalised value of a text; false when the text cannot be read.
bool ParameterValueFromText(const IParam& param, const std::string& text, ParamValue& normalized);

// Controller values: 0..127 as normalised 0..1.
int ControllerValueFromNormalized(ParamValue normalized);

} // namespace iplug::vst3
