// The process-wide table of interned extension texts.
//
// Ids index fixed-size chunks that are never moved or freed, so a text can be
// read through its id without a lock by any thread that received the id through
// a synchronised hand-over (the finished scan tree). Only interning locks.
#include "ScanModel.h"
#include "platform/TextKeys.h"

#include <QHash>
#include <array>
#include <mutex>
#include <stdexcept>

namespace {

constexpr size_t kChunkBits = 12;
constexpr size_t kChunkSize = size_t(1) << kChunkBits;
constexpr size_t kMaxChunks = 1 << 16; // 268 million texts

struct ExtPool
{
    std::mutex lock;
    QHash<QString, TExtId> ids;
    std::array<QString *, kMaxChunks> chunks{};
    TExtId count = 0;

    ExtPool() { Intern(QString()); }

    TExtId Intern(const QString &text)
    {
        std::lock_guard guard(lock);
        const auto it = ids.constFind(text);
        if (it != ids.constEnd())
            return it.value();
        const TExtId id = count;
        const size_t chunk = id >> kChunkBits;
        if (chunk >= kMaxChunks)
            throw std::length_error("too many distinct extensions");
        if (!chunks[chunk])
            chunks[chunk] = new QString[kChunkSize]; // lives as long as the process
        chunks[chunk][id & (kChunkSize - 1)] = text;
        ids.insert(text, id);
        ++count;
        return id;
    }

    const QString &Text(TExtId id) const { return chunks[id >> kChunkBits][id & (kChunkSize - 1)]; }
};

ExtPool &Pool()
{
    static ExtPool *pool = new ExtPool; // never destroyed: ids stay valid during exit
    return *pool;
}

} // namespace

TExtId InternExt(const QString &text)
{
    return Pool().Intern(text);
}

const QString &ExtText(TExtId id)
{
    return Pool().Text(id);
}

TExtId ExtKeyId(const QString &ext)
{
    return InternExt(qs::platform::ExtensionKey(ext));
}
