/*
 * Gives the build-time site address (QS_SITE_URL) with every trailing '/' removed.
 */
#include "Site.h"

namespace qs::platform {

QString SiteBaseUrl()
{
    QString url = QStringLiteral(QS_SITE_URL);
    // Loops so that "x//" also becomes "x"; an all-slash value becomes empty.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace qs::platform
