// The scan's filters as the user writes them: the "Less than" size with its
// unit, and the pattern of file masks. The window and the command line's
// export read them with these functions, so both filter alike.
#pragma once

#include <QString>
#include <QStringList>

// The "Less than" size in bytes: `text`, trimmed, as a decimal number in the
// user's locale, or else with "." as the decimal separator, times the unit of
// `unitIndex` (0 bytes, 1 KB = 1024, 2 MB, 3 GB, 4 TB = 2^40; any other index
// counts bytes), rounded to the nearest byte with halves to even, and held at
// the largest qint64 beyond 2^63. False, with `bytes` 0, for an empty text, a
// text that is not a number, or a negative number.
bool ParseLessThan(const QString &text, int unitIndex, qint64 &bytes);

// The masks of a pattern: split at every ";", each piece trimmed, the empty
// pieces left out, in their order.
QStringList SplitPatternMasks(const QString &pattern);
