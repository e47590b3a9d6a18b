// The table of folder ids: chunks of slots, each slot either a live node or,
// when free, the next free id (shifted left, low bit set), so the free list
// costs no memory of its own.
#include "FolderIds.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>

namespace qs::scan {

namespace {

constexpr unsigned kChunkBits = 12;
constexpr size_t kChunkSize = size_t(1) << kChunkBits;        // 32 KB of slots
constexpr size_t kMaxChunks = size_t(1) << (32 - kChunkBits); // every 32-bit id
constexpr quint32 kNoFree = 0;

struct FolderTable
{
    std::mutex lock;
    // The chunks' addresses, written under `lock`; read without it for ids that
    // are live, whose chunk was published before the id was handed out. Zeroed
    // pages from the system: only the pages of chunks in use become resident.
    uintptr_t **chunks = static_cast<uintptr_t **>(std::calloc(kMaxChunks, sizeof(uintptr_t *)));
    quint32 used = 1; // ids below this were handed out once; 0 stays null
    quint32 freeHead = kNoFree;

    std::atomic_ref<uintptr_t *> Chunk(size_t index) { return std::atomic_ref(chunks[index]); }
    uintptr_t &Slot(quint32 id)
    {
        return Chunk(id >> kChunkBits).load(std::memory_order_acquire)[id & (kChunkSize - 1)];
    }
};

FolderTable &Table()
{
    static FolderTable *table = [] {
        auto *t = new FolderTable; // never destroyed: nodes may outlive statics
        if (!t->chunks)
            throw std::bad_alloc();
        return t;
    }();
    return *table;
}

} // namespace

quint32 AcquireFolderId(TDirNode *node)
{
    FolderTable &t = Table();
    std::lock_guard guard(t.lock);
    quint32 id = t.freeHead;
    if (id != kNoFree) {
        t.freeHead = quint32(t.Slot(id) >> 1);
    } else {
        if (t.used == 0) // wrapped: every id is live
            throw std::length_error("too many folders for the scan model");
        id = t.used++;
        const auto chunk = t.Chunk(id >> kChunkBits);
        if (!chunk.load(std::memory_order_relaxed)) {
            auto *slots = new uintptr_t[kChunkSize]; // kept as long as the process
            if (id >> kChunkBits == 0)
                slots[0] = 0; // id 0: no folder
            chunk.store(slots, std::memory_order_release);
        }
    }
    t.Slot(id) = reinterpret_cast<uintptr_t>(node);
    return id;
}

void ReleaseFolderId(quint32 id)
{
    if (id == kNoFree)
        return;
    FolderTable &t = Table();
    std::lock_guard guard(t.lock);
    t.Slot(id) = (uintptr_t(t.freeHead) << 1) | 1;
    t.freeHead = id;
}

TDirNode *FolderOfId(quint32 id)
{
    if (id == 0)
        return nullptr;
    return reinterpret_cast<TDirNode *>(Table().Slot(id));
}

} // namespace qs::scan
