#include "CanvasBehaviours.h"

#include "widgets/Formatting.h"
#include "widgets/VisibleText.h"

QString CanvasToolTip(const QString &fullPath, qint64 size)
{
    // The platform's line break: the tooltip shows two lines. A line feed in the
    // path shows as its symbol and breaks nothing.
    return FormatText(u"%s\n%s", {VisibleText(fullPath), FormatBytes(size)});
}
