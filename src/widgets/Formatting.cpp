/*
 * Makes the texts for sizes and percentages. FormatBytes and FormatPercent build each number with
 * FormatFixed and pass it to FormatText as a finished string, so a placeholder's letters only mark
 * a position and never change how the number looks.
 */
#include "Formatting.h"

#include "translation/translation.h"

#include <QLocale>

QString FormatText(QStringView format, std::initializer_list<QString> args)
{
    // Only these exact texts count as placeholders; anything else after a '%' is copied as it
    // stands.
    static const QStringView kPlaceholders[] = {u"%s", u"%d", u"%.1f", u"%.2f"};
    QString out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    qsizetype i = 0;
    while (i < format.size()) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        // "%%" is checked before the placeholders, so "%%d" gives "%d" and takes no argument.
        if (format.mid(i).startsWith(u"%%")) {
            out += u'%';
            i += 2;
            continue;
        }
        bool filled = false;
        for (QStringView placeholder : kPlaceholders) {
            // Once the arguments run out, later placeholders are copied as text; surplus arguments
            // are ignored.
            if (next != args.end() && format.mid(i).startsWith(placeholder)) {
                out += *next++;
                i += placeholder.size();
                filled = true;
                break;
            }
        }
        if (!filled)
            out += format[i++];
    }
    return out;
}

QString FormatFixed(double value, int decimals)
{
    QLocale locale;
    // Without group separators, 1234.5 reads "1234.5", never "1,234.5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

QString FormatBytes(qint64 bytes)
{
    constexpr qint64 kKB = 1024;
    constexpr qint64 kMB = kKB * 1024;
    constexpr qint64 kGB = kMB * 1024;
    constexpr qint64 kTB = kGB * 1024;
    // Each unit is used from its own size up to below the next one: 1023 gives "1023 B", 1536
    // gives "1.5 KB"; anything from 1024 GB up is in TB.
    if (bytes < kKB)
        return FormatText(Translate(u"%d B"), {QString::number(bytes)});
    if (bytes < kMB)
        return FormatText(Translate(u"%.1f KB"), {FormatFixed(double(bytes) / kKB, 1)});
    if (bytes < kGB)
        return FormatText(Translate(u"%.1f MB"), {FormatFixed(double(bytes) / kMB, 1)});
    if (bytes < kTB)
        return FormatText(Translate(u"%.2f GB"), {FormatFixed(double(bytes) / kGB, 2)});
    return FormatText(Translate(u"%.2f TB"), {FormatFixed(double(bytes) / kTB, 2)});
}

QString FormatPercent(qint64 part, qint64 whole)
{
    // Guards against division by zero and a negative whole.
    if (whole <= 0)
        return QStringLiteral("0.00%");
    // Example: part 1, whole 3 gives "33.33%".
    return FormatText(u"%.2f%%", {FormatFixed(double(part) / double(whole) * 100.0, 2)});
}
