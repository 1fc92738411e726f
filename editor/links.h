// Web addresses the editor opens, and their texts. They are settings of the
// build (CMake cache variables), not of the user.
#pragma once

namespace mokan {

// The maker's web site, opened by the logo.
const char* HomepageUrl();
// The logo's tooltip, naming the site.
const char* HomepageTooltip();

} // namespace mokan
