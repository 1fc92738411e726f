/*
 * Returns the homepage address and the logo's tooltip fixed by the build; compilation stops when
 * either macro is undefined.
 */
#include "editor/links.h"

#ifndef MOKAN_WEBSITE_URL
#error "MOKAN_WEBSITE_URL must be defined by the build"
#endif
#ifndef MOKAN_WEBSITE_TOOLTIP
#error "MOKAN_WEBSITE_TOOLTIP must be defined by the build"
#endif

namespace mokan {

const char* HomepageUrl() { return MOKAN_WEBSITE_URL; }
const char* HomepageTooltip() { return MOKAN_WEBSITE_TOOLTIP; }

} // namespace mokan
