/*
 * Holds the one services record, created on first use and kept for the process.
 */
#include "framework/graphics/IGraphicsPlatform.h"

namespace iplug::igraphics {

IGraphicsServices& GetGraphicsServices()
{
  static IGraphicsServices services;
  return services;
}

} // namespace iplug::igraphics
