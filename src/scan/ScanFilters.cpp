/*
 * Turns the user's "Less than" text and unit into a byte count, and splits a ";" pattern into its
 * masks; the result depends only on the arguments and the current locale.
 */
#include "ScanFilters.h"

#include <QLocale>

#include <cmath>
#include <limits>

bool ParseLessThan(const QString &text, int unitIndex, qint64 &bytes)
{
    bytes = 0;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    // The C locale is tried only when the user's locale rejects the text; for example, "1,5" in a
    // locale with a decimal comma, at unit 1, gives 1536 bytes.
    double number = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || number < 0)
        return false;
    static const double kMultipliers[] = {1.0, 1024.0, 1048576.0, 1073741824.0, 1099511627776.0};
    const double multiplier = unitIndex >= 0 && unitIndex < 5 ? kMultipliers[unitIndex] : 1.0;
    const double product = number * multiplier;
    // 2^63 is the first double beyond qint64, so converting it would overflow; this test also
    // catches an infinite product.
    if (product >= 9223372036854775808.0)
        bytes = std::numeric_limits<qint64>::max();
    else if (product == product) // not NaN
        bytes = qint64(std::nearbyint(product));
    return true;
}

QStringList SplitPatternMasks(const QString &pattern)
{
    QStringList masks;
    for (const QString &piece : pattern.split(u';')) {
        const QString mask = piece.trimmed();
        if (!mask.isEmpty())
            masks.append(mask);
    }
    return masks;
}
