// The bytes of a "transl.dt" file: split into lines and read as a table. A table
// that is made must have the shape every reader relies on.
#include "translation/translation.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = SplitTranslationLines(bytes);
    const std::optional<TTranslationTable> table = ParseTranslationTable(lines);
    if (!table || table->empty())
        return 0;
    // Every language has its name and code, and every column is equally long.
    const qsizetype entries = table->front().size();
    if (entries < 2)
        __builtin_trap();
    for (const QStringList &column : *table)
        if (column.size() != entries)
            __builtin_trap();
    return 0;
}
