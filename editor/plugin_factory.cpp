// The products' plug-in factory, which the framework's VST3 wrapper and
// standalone host call for each instance: the plug-in core with its editor
// installed. It lives with the editor because the core knows nothing of it.
#include "editor/editor.h"
#include "plugin/MOKAN.h"

namespace iplug {

Plugin* MakePlug(const InstanceInfo& info)
{
  auto* plug = new MOKAN(info);
  mokan::InstallEditor(*plug);
  return plug;
}

} // namespace iplug
