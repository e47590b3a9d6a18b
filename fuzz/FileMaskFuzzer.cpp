// A mask and a text, as UTF-8: the mask up to the first line break, the text
// after it. A malformed mask must raise EMaskException and nothing else; a mask
// without special characters must match its own text, and "*" everything.
#include "scan/FileMask.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\n');
    const QString mask = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString text = split < 0 ? mask : QString::fromUtf8(bytes.mid(split + 1));
    try {
        const TFileMask parsed(mask);
        parsed.Matches(text);
        const bool plain = !mask.contains(u'*') && !mask.contains(u'?') && !mask.contains(u'[');
        if (plain && !parsed.Matches(mask))
            __builtin_trap();
    } catch (const EMaskException &) {
    }
    if (!TFileMask(u"*").Matches(text))
        __builtin_trap();
    return 0;
}
