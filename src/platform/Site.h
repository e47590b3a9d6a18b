// The vendor's web site: scheme and host, a build setting (QS_SITE_URL).
// The About box links and the update check both build their addresses on it.
#pragma once

#include <QString>

namespace qs::platform {

// Base address without a trailing '/', for example "https://quiltspan.example.com".
QString SiteBaseUrl();

} // namespace qs::platform
