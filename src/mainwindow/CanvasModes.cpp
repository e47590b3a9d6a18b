#include "CanvasModes.h"

#include "Formatting.h"

QString CanvasToolTip(const QString &fullPath, qint64 size)
{
    // The platform's line break: the tooltip shows two lines.
    return FormatText(u"%s\n%s", {fullPath, FormatBytes(size)});
}
