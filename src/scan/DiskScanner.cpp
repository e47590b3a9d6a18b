#include "DiskScanner.h"

#include "platform/FileNames.h"
#include "platform/FolderLister.h"
#include "platform/TextKeys.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

using qs::platform::TEntryKind;
using qs::platform::TFolderEntry;
using qs::platform::TFolderHandle;
using qs::platform::TFolderListing;
using qs::platform::TMountPoints;
using MountNode = TMountPoints::Node;
using Word = TMaskMatcher::Word;

namespace {

// A walker keeps the descriptors of the folders at the bottom of its stack
// (where the largest unfinished sub-trees wait for idle threads) and of the
// folders just above the one it lists. The folders between give theirs up and
// open it again through a sub-folder's ".." on the way back, so a chain of any
// depth holds a bounded number of descriptors.
constexpr size_t kBottomOpen = 8;
constexpr size_t kTopOpen = 24;

// Entries of a listing that a frame keeps room for when it moves on.
constexpr size_t kKeptListing = 1024;

// An idle thread looks for work again this often.
constexpr auto kIdlePoll = std::chrono::microseconds(100);

// Files between two looks at the clock for progress (every folder looks too).
constexpr int kProgressStride = 16;

struct StringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

QString LowerFileExt(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = fileName.lastIndexOf(u'/');
    if (dot < 0 || dot < slash)
        return QString();
    return qs::platform::LocaleLower(fileName.mid(dot));
}

// State shared by the threads of one scanner.
struct TDiskScanner::Shared
{
    std::atomic<quint32> lastProgressTick{0};
    std::atomic<qint64> files{0}, dirs{0}, bytes{0}; // what the walkers have reported so far
    std::atomic<qint64> allocated{0};
    std::mutex progressLock;        // one OnProgress call at a time
    std::atomic<bool> abort{false}; // a walker failed: the others stop
    bool masksReady = false;
    TMaskMatcher matcher;
    std::optional<EMaskException> maskError; // raised at the first pattern test

    // Work sharing within one Scan.
    std::vector<Walker *> walkers;
    std::atomic<int> active{0}; // walkers holding a sub-tree; none left ends the walk
    std::mutex errorLock;
    std::exception_ptr error; // the first failure, under errorLock
};

namespace {

// Counts a walker out of `active` when its sub-tree is done, or failed.
struct ActiveGuard
{
    std::atomic<int> &active;
    ~ActiveGuard() { active.fetch_sub(1); }
};

} // namespace

// One thread's walk: its counters, caches and stack of listed folders. Other
// walkers read the stack under `Lock` to take sub-folders from it.
class TDiskScanner::Walker
{
public:
    struct Frame
    {
        TDirNode *node = nullptr;
        TFolderHandle handle;
        dev_t dev = 0;
        ino_t ino = 0;
        bool broken = false; // could not be opened again: no more sub-folders
        TFolderListing listing;
        size_t next = 0;         // next entry the owner takes
        quint32 childCursor = 0; // next sub-folder the owner comes to
        // Under Lock: sub-folders below ownerChild are the owner's, from
        // stealEnd on other walkers took them; between, either may take one.
        quint32 ownerChild = 0;
        quint32 stealEnd = 0;
        std::vector<TExtId> fileExts;      // of the listing's files, in order
        size_t nextFile = 0;               // in fileExts
        std::vector<Word> pathState;       // the matcher after "path/"
        std::vector<Word> fileStart;       // pathState plus the matcher's start
        const MountNode *mounts = nullptr; // mount points below, by name
    };

    explicit Walker(TDiskScanner &scanner) : S(scanner), Sh(*scanner.FShared), Ctx(scanner.FContext)
    {
    }

    bool Stopped() const
    {
        return (Ctx && Ctx->IsCancelled()) || Sh.abort.load(std::memory_order_relaxed);
    }

    void Flush()
    {
        Sh.files.fetch_add(Files - FlushedFiles, std::memory_order_relaxed);
        Sh.dirs.fetch_add(Dirs - FlushedDirs, std::memory_order_relaxed);
        Sh.bytes.fetch_add(Bytes - FlushedBytes, std::memory_order_relaxed);
        Sh.allocated.fetch_add(Allocated - FlushedAllocated, std::memory_order_relaxed);
        FlushedFiles = Files;
        FlushedDirs = Dirs;
        FlushedBytes = Bytes;
        FlushedAllocated = Allocated;
    }

    // Walks the sub-tree of `node` depth-first, filling it in place. `state`
    // is the matcher's state after the folder's path and a '/'.
    void Walk(TDirNode *node, TFolderHandle handle, const Word *state, const MountNode *mounts)
    {
        Frame &root = Slot(0);
        Enter(root, node, std::move(handle), state, {}, mounts);
        Publish(0);
        while (Top > 0) {
            Frame &f = Frames[Top - 1];
            if (f.next < f.listing.Entries.size() && !Stopped()) {
                const TFolderEntry &entry = f.listing.Entries[f.next++];
                const std::string_view name = f.listing.NameOf(entry);
                if (entry.Kind == TEntryKind::File) {
                    AddFile(f, entry, name);
                    if (--ProgressCountdown == 0) {
                        ProgressCountdown = kProgressStride;
                        S.DoProgress(*this, f.node);
                    }
                } else if (entry.Kind == TEntryKind::Folder) {
                    EnterChild(f, name);
                } else {
                    Skip(f, entry, name);
                }
                continue;
            }
            Leave();
        }
    }

    // Looks for a listed sub-folder that its walker has not reached and walks
    // it. False when there was none.
    bool Steal()
    {
        const size_t count = Sh.walkers.size();
        for (size_t i = 1; i < count; ++i) {
            Walker &victim = *Sh.walkers[(Index + i) % count];
            std::unique_lock guard(victim.Lock);
            Frame *from = victim.FrameToShare();
            if (!from)
                continue;
            const quint32 k = --from->stealEnd;
            const std::string_view name =
                from->listing.NameOf(from->listing.Entries[from->listing.Folders[k]]);
            TDirNode *node = from->node->Children[k].get();
            TFolderHandle handle = OpenSubFolder(*from, node, name);
            const MountNode *mounts = TMountPoints::Child(from->mounts, name);
            if (!Sh.matcher.IsEmpty()) {
                StolenState = from->pathState;
                AddComponent(StolenState, name);
            }
            Sh.active.fetch_add(1); // while the victim, still active, is locked
            guard.unlock();
            const ActiveGuard done{Sh.active};
            S.DoProgress(*this, node);
            if (handle.IsOpen())
                Walk(node, std::move(handle), StolenState.data(), mounts);
            return true;
        }
        return false;
    }

    // Takes work from the other walkers until no walker holds any. A walker
    // counts as active from the moment it takes a sub-tree (under the lock of
    // the walker it takes from, which is active itself), so `active` reaches 0
    // only when no sub-folder is left anywhere.
    void Help()
    {
        while (!Stopped()) {
            if (Steal())
                continue;
            if (Sh.active.load() == 0)
                return;
            std::this_thread::sleep_for(kIdlePoll);
        }
    }

    TDiskScanner &S;
    Shared &Sh;
    const TScanContext *Ctx;
    std::vector<TDirNode *> Dropped; // mount points found only when opened
    size_t Index = 0;                // in Sh.walkers
    qint64 Files = 0, Dirs = 0, Bytes = 0, Allocated = 0;
    qint64 FlushedFiles = 0, FlushedDirs = 0, FlushedBytes = 0, FlushedAllocated = 0;
    std::vector<TLeafRef> Linked; // files with more than one name
    // Entries left out of the tree, added to their folders after the walk (a
    // folder's extra part may be read by other walkers meanwhile): the node,
    // then the entry as TDirNode::AddSkippedEntry takes it.
    std::string Skipped;

private:
    Frame &Slot(size_t i)
    {
        if (Frames.size() <= i) {
            std::lock_guard guard(Lock); // other walkers index the stack
            Frames.emplace_back();
        }
        return Frames[i];
    }

    // Reads a folder's listing into a frame and creates the nodes of its
    // sub-folders, in listing order, so that any walker can fill them in.
    void Enter(Frame &f, TDirNode *node, TFolderHandle handle, const Word *parentState,
               std::string_view name, const MountNode *mounts)
    {
        f.mounts = mounts;
        f.node = node;
        f.handle = std::move(handle);
        f.dev = f.handle.Device();
        f.ino = f.handle.Inode();
        f.broken = false;
        f.next = 0;
        f.childCursor = 0;
        if (!f.handle.IsOpen() || !f.handle.ReadListing(f.listing, DirentBuffer, mounts)) {
            f.listing.Clear();
            node->SetReadFailed();
        } else if (f.listing.ReadFailed) {
            node->SetReadFailed();
        }
        node->SetOwnSizes(f.handle.Size(), f.handle.DiskSize());
        Allocated = SaturatingAdd(Allocated, f.handle.DiskSize());
        // The files' extension ids first: their entries' sizes depend on them,
        // and the names of files and sub-folders are reserved exactly.
        f.fileExts.clear();
        f.nextFile = 0;
        size_t entryBytes = 0;
        for (const TFolderEntry &entry : f.listing.Entries) {
            if (entry.Kind != TEntryKind::File)
                continue;
            const std::string_view name = f.listing.NameOf(entry);
            f.fileExts.push_back(ExtIdOf(name));
            entryBytes += FileEntrySize(name, f.fileExts.back(), DetailsOf(entry, f.dev));
        }
        for (const quint32 index : f.listing.Folders)
            entryBytes += f.listing.Entries[index].NameLength + 1;
        node->Leaves.reserve(f.listing.FileCount);
        node->ReserveNames(entryBytes);
        node->Children.reserve(f.listing.FolderCount);
        for (const quint32 index : f.listing.Folders) {
            auto child = std::make_unique<TDirNode>();
            child->TotalDirs = 1;
            child->FNameOffset = node->AppendFolderName(f.listing.NameOf(f.listing.Entries[index]));
            child->FParent = node;
            node->Children.push_back(std::move(child));
        }
        Dirs += qint64(f.listing.FolderCount);
        f.ownerChild = 0;
        f.stealEnd = static_cast<quint32>(f.listing.FolderCount);
        if (!Sh.matcher.IsEmpty()) {
            const size_t words = size_t(Sh.matcher.Words());
            f.pathState.assign(parentState, parentState + words);
            if (!name.empty())
                AddComponent(f.pathState, name);
            f.fileStart.resize(words);
            Sh.matcher.Start(f.fileStart.data());
            for (size_t i = 0; i < words; ++i)
                f.fileStart[i] |= f.pathState[i];
        }
    }

    // Advances a folder's matcher state to its sub-folder `name`.
    void AddComponent(std::vector<Word> &state, std::string_view name)
    {
        Sh.matcher.FeedUpperName(state.data(), name, DecodeScratch);
        Sh.matcher.Feed(state.data(), u'/');
    }

    // Opens a listed sub-folder through its parent's descriptor (under the
    // owner's Lock when another walker asks). A folder on another device is a
    // mount point that the mount table did not list (mounted since): it is left
    // out of the tree like the others. One that cannot be opened stays an
    // empty node, marked as not read.
    TFolderHandle OpenSubFolder(const Frame &parent, TDirNode *child, std::string_view name)
    {
        TFolderHandle handle;
        if (parent.handle.IsOpen())
            handle = parent.handle.OpenChild(name);
        if (!handle.IsOpen()) {
            child->SetReadFailed();
            qint64 size = 0, diskSize = 0;
            if (parent.handle.EntrySizes(name, size, diskSize)) {
                child->SetOwnSizes(size, diskSize);
                Allocated = SaturatingAdd(Allocated, diskSize);
            }
            return handle;
        }
        if (handle.Device() != parent.dev) {
            handle.Close();
            Dropped.push_back(child);
        }
        return handle;
    }

    // Makes the frame at `top` visible to other walkers.
    void Publish(size_t top)
    {
        std::lock_guard guard(Lock);
        Top = top + 1;
        LowHint = std::min(LowHint, top);
        if (top >= kBottomOpen + kTopOpen)
            Frames[top - kTopOpen].handle.Close(); // reopened through ".." on the way back
    }

    void EnterChild(Frame &f, std::string_view name)
    {
        const quint32 k = f.childCursor++;
        {
            std::lock_guard guard(Lock);
            if (k >= f.stealEnd)
                return; // another walker took it
            f.ownerChild = k + 1;
        }
        TDirNode *child = f.node->Children[k].get();
        S.DoProgress(*this, child);
        TFolderHandle handle = OpenSubFolder(f, child, name);
        if (!handle.IsOpen())
            return; // unreadable: it stays an empty node
        const size_t top = Top;
        Frame &c = Slot(top); // f stays valid: a deque keeps its elements in place
        Enter(c, child, std::move(handle), f.pathState.data(), name,
              TMountPoints::Child(f.mounts, name));
        // Without sub-folders the descriptor is not needed again: the parent's
        // is open (it has just opened this one) and leads back.
        if (c.listing.FolderCount == 0)
            c.handle.Close();
        Publish(top);
    }

    // The folder on top is done: step back to its parent, opening the parent
    // again if it gave up its descriptor.
    void Leave()
    {
        Frame &f = Frames[Top - 1];
        std::lock_guard guard(Lock);
        if (f.ownerChild < f.stealEnd) {
            // Stopped early: the sub-folders nobody came to were never entered.
            auto &children = f.node->Children;
            children.erase(children.begin() + f.ownerChild, children.begin() + f.stealEnd);
            Dirs -= qint64(f.stealEnd - f.ownerChild);
            f.stealEnd = f.ownerChild;
        }
        if (Top >= 2 && !Stopped()) {
            Frame &parent = Frames[Top - 2];
            if (!parent.handle.IsOpen() && !parent.broken) {
                parent.handle = f.handle.OpenParent(parent.dev, parent.ino);
                parent.broken = !parent.handle.IsOpen();
            }
        }
        f.handle.Close();
        f.node = nullptr;
        // A frame would otherwise keep the largest listing it ever held, at
        // every depth of every walker.
        if (f.listing.Entries.capacity() > kKeptListing)
            f.listing = {};
        --Top;
        LowHint = std::min(LowHint, Top);
    }

    // Under Lock: the lowest frame with a sub-folder left for others, or null.
    // Only the frames that keep their descriptors are looked at.
    Frame *FrameToShare()
    {
        if (Stopped())
            return nullptr;
        for (size_t i = LowHint; i < Top; ++i) {
            if (i >= kBottomOpen && i + kTopOpen < Top)
                i = Top - kTopOpen;
            Frame &f = Frames[i];
            if (f.ownerChild >= f.stealEnd) {
                if (i == LowHint)
                    ++LowHint; // done for good: its walker has taken everything
                continue;
            }
            if (f.handle.IsOpen())
                return &f;
        }
        return nullptr;
    }

    void AddFile(Frame &f, const TFolderEntry &entry, std::string_view name)
    {
        const qint64 size = entry.Size;
        const TExtId ext = f.fileExts[f.nextFile++];
        Bytes = SaturatingAdd(Bytes, size);
        // Each inode once, as the drive's used bytes count it: a share for each name.
        Allocated =
            SaturatingAdd(Allocated, entry.DiskSize / qint64(std::max<quint32>(1, entry.Links)));
        if (IsExcluded(name, f, size, entry.Modified)) {
            SkipLater(f.node, TSkippedKind::Excluded, name);
            return;
        }
        TDirNode &node = *f.node;
        TFileLeaf leaf;
        leaf.FParentId = node.FId;
        leaf.FNameOffset = node.AppendFileEntry(name, ext, DetailsOf(entry, f.dev));
        leaf.Size = size;
        leaf.ModifiedFT = entry.Modified;
        if (entry.Links > 1)
            Linked.push_back({&node, quint32(node.Leaves.size())});
        node.Leaves.push_back(leaf);
        node.TotalSize = SaturatingAdd(node.TotalSize, size);
        node.TotalFiles += 1;
        ++Files;
    }

    static TFileDetails DetailsOf(const TFolderEntry &entry, dev_t device)
    {
        TFileDetails d;
        d.Size = entry.Size;
        d.DiskSize = entry.DiskSize;
        d.Type = entry.Type();
        d.Links = entry.Links;
        if (entry.Links > 1) {
            d.Device = device;
            d.Inode = entry.Inode;
        }
        return d;
    }

    // An entry that is neither entered nor counted: kept for saved scans.
    void Skip(const Frame &f, const TFolderEntry &entry, std::string_view name)
    {
        if (entry.Kind == TEntryKind::Link) {
            Allocated = SaturatingAdd(Allocated, entry.DiskSize);
            SkipLater(f.node, TSkippedKind::Link, name, entry.Size, entry.DiskSize);
        } else if (entry.Kind == TEntryKind::MountPoint) {
            SkipLater(f.node, TSkippedKind::OtherFileSystem, name);
        } else {
            f.node->SetReadFailed();
            SkipLater(f.node, TSkippedKind::Unreadable, name);
        }
    }

    void SkipLater(TDirNode *node, TSkippedKind kind, std::string_view name, qint64 size = 0,
                   qint64 diskSize = 0)
    {
        // The folder by its address, then the kind, the name and the sizes.
        const auto address = reinterpret_cast<std::uintptr_t>(node);
        const size_t at = Skipped.size();
        Skipped.resize(at + sizeof address + 1);
        std::memcpy(Skipped.data() + at, &address, sizeof address);
        Skipped[at + sizeof address] = char(kind);
        Skipped.append(name);
        Skipped.push_back('\0');
        Skipped.append(std::to_string(size));
        Skipped.push_back('\0');
        Skipped.append(std::to_string(diskSize));
        Skipped.push_back('\0');
    }

    bool IsExcluded(std::string_view name, const Frame &frame, qint64 size, FILETIME lastWrite)
    {
        if (!Ctx)
            return false;
        // The size and pattern tests come first: the date test needs a time conversion.
        if (Ctx->ExcludeLessThan && Ctx->LessThanBytes > 0 && size < Ctx->LessThanBytes)
            return true;
        if (Ctx->ExcludePattern && MatchesPattern(name, frame))
            return true;
        if (Ctx->ExcludeModifiedBefore && Ctx->ModifiedBefore > 0) {
            const TDateTime t = FileTimeToLocalDateTime(lastWrite);
            if (t > 0 && t < Ctx->ModifiedBefore)
                return true;
        }
        return false;
    }

    // The name and the full path are tested in one run of the matcher: from
    // the union of its start state (the name alone) and the folder's state (the
    // path up to the name).
    bool MatchesPattern(std::string_view name, const Frame &f)
    {
        if (Sh.maskError)
            throw *Sh.maskError; // a malformed mask fails the scan at the first file tested
        if (Sh.matcher.IsEmpty())
            return false;
        FileState = f.fileStart;
        Sh.matcher.FeedUpperName(FileState.data(), name, DecodeScratch);
        return Sh.matcher.Accepts(FileState.data());
    }

    TExtId ExtIdOf(std::string_view name)
    {
        const size_t dot = name.rfind('.');
        const std::string_view raw =
            dot == std::string_view::npos ? std::string_view() : name.substr(dot);
        auto it = Exts.find(raw);
        if (it == Exts.end()) {
            const QString ext = qs::platform::LocaleLower(qs::platform::DecodeFileName(raw));
            it = Exts.emplace(std::string(raw), InternExt(ext)).first;
        }
        return it->second;
    }

    std::mutex Lock;          // guards Top, LowHint, the frames' descriptors and child bounds
    std::deque<Frame> Frames; // a deque: frames stay in place while it grows
    size_t Top = 0;
    size_t LowHint = 0; // frames below this have nothing left for others

    int ProgressCountdown = kProgressStride;
    std::vector<char> DirentBuffer;
    // Raw extension bytes -> the lower-cased extension's id: the locale's
    // lower-case mapping runs once per distinct extension, not once per file.
    std::unordered_map<std::string, TExtId, StringHash, std::equal_to<>> Exts;
    std::vector<Word> FileState, StolenState;
    QString DecodeScratch;
};

TDiskScanner::TDiskScanner(const TScanContext *AContext)
    : FContext(AContext), FShared(std::make_unique<Shared>())
{
    ResetCounters();
}

TDiskScanner::~TDiskScanner() = default;

void TDiskScanner::ResetCounters()
{
    FFiles = 0;
    FDirs = 0;
    FBytes = 0;
    FAllocated = 0;
    FShared->files = 0;
    FShared->dirs = 0;
    FShared->bytes = 0;
    FShared->allocated = 0;
    FShared->lastProgressTick = qs::platform::GetTickCount();
}

qint64 TDiskScanner::BytesScanned() const
{
    return FBytes + FShared->bytes.load();
}

qint64 TDiskScanner::AllocatedBytesScanned() const
{
    return FAllocated + FShared->allocated.load();
}

void TDiskScanner::DoProgress(Walker &walker, const TDirNode *folder)
{
    if (!OnProgress)
        return;
    const quint32 now = qs::platform::GetTickCount();
    quint32 last = FShared->lastProgressTick.load(std::memory_order_relaxed);
    if (quint32(now - last) < ProgressIntervalMs)
        return;
    if (!FShared->lastProgressTick.compare_exchange_strong(last, now))
        return; // another thread reports this interval
    walker.Flush();
    const QString path = folder->FullPath(); // derived only now: the walk keeps names
    std::lock_guard guard(FShared->progressLock);
    OnProgress(path, FFiles + FShared->files.load(), FDirs + FShared->dirs.load());
}

namespace {

// Hands the entries that the walkers left out to their folders (see
// Walker::SkipLater).
void AddSkippedEntries(const std::string &pending)
{
    const char *p = pending.data();
    const char *end = p + pending.size();
    while (p < end) {
        std::uintptr_t address = 0;
        std::memcpy(&address, p, sizeof address);
        p += sizeof address;
        auto *node = reinterpret_cast<TDirNode *>(address);
        const auto kind = TSkippedKind(static_cast<quint8>(*p++));
        const std::string_view name(p);
        p += name.size() + 1;
        const qint64 size = std::strtoll(p, nullptr, 10);
        p += std::strlen(p) + 1;
        const qint64 diskSize = std::strtoll(p, nullptr, 10);
        p += std::strlen(p) + 1;
        node->AddSkippedEntry(kind, name, size, diskSize);
    }
}

// Adds every sub-tree's totals to its folder, deepest first. The walkers
// filled in each folder's own files only, so that no folder waits for
// sub-folders that other threads walk.
void AddUpTotals(TDirNode &root)
{
    struct Pending
    {
        TDirNode *node;
        size_t next;
    };
    std::vector<Pending> stack{{&root, 0}};
    while (!stack.empty()) {
        Pending &p = stack.back();
        if (p.next < p.node->Children.size()) {
            TDirNode *child = p.node->Children[p.next++].get();
            stack.push_back({child, 0});
            continue;
        }
        TDirNode &node = *p.node;
        stack.pop_back();
        for (const auto &child : node.Children) {
            node.TotalSize = SaturatingAdd(node.TotalSize, child->TotalSize);
            node.TotalFiles += child->TotalFiles;
            node.TotalDirs += child->TotalDirs;
        }
    }
}

} // namespace

std::unique_ptr<TDirNode> TDiskScanner::Scan(const QString &ARootPath)
{
    QString rootPath = ARootPath;
    if (rootPath.size() > 1 && rootPath.endsWith(u'/'))
        rootPath.chop(1);
    if (FContext && FContext->IsCancelled())
        return nullptr;

    Shared &sh = *FShared;
    sh.abort = false;
    sh.files = 0;
    sh.dirs = 0;
    sh.bytes = 0;
    sh.allocated = 0;
    sh.error = nullptr;
    if (!sh.masksReady && FContext && FContext->ExcludePattern) {
        try {
            std::vector<TFileMask> masks;
            for (const QString &mask : FContext->PatternMasks) {
                const QString upper = qs::platform::PathKey(mask);
                if (!upper.isEmpty())
                    masks.emplace_back(upper);
            }
            sh.matcher = TMaskMatcher(masks);
        } catch (const EMaskException &e) {
            sh.maskError = e;
        }
        sh.masksReady = true;
    }

    auto root = TDirNode::MakeFolder(rootPath);
    TFolderHandle rootHandle = TFolderHandle::OpenPath(rootPath);
    root->SetDevice(rootHandle.Device());
    const TMountPoints mounts = TMountPoints::Below(rootHandle.CanonicalPath());
    const int threads = FThreadCount > 0
                            ? FThreadCount
                            : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::unique_ptr<Walker>> walkers;
    for (int t = 0; t < threads; ++t) {
        walkers.push_back(std::make_unique<Walker>(*this));
        walkers.back()->Index = size_t(t);
    }
    sh.walkers.clear();
    for (auto &w : walkers)
        sh.walkers.push_back(w.get());
    Walker &main = *walkers.front();
    ++main.Dirs;
    DoProgress(main, root.get());

    // The matcher's state after the root's path and a '/'.
    std::vector<Word> rootState(size_t(sh.matcher.Words()));
    if (!sh.matcher.IsEmpty()) {
        sh.matcher.Start(rootState.data());
        sh.matcher.FeedUpper(rootState.data(), rootPath);
        if (!rootPath.endsWith(u'/'))
            sh.matcher.Feed(rootState.data(), u'/');
    }

    auto fail = [&sh] {
        {
            std::lock_guard guard(sh.errorLock);
            if (!sh.error)
                sh.error = std::current_exception();
        }
        sh.abort = true;
    };
    sh.active = 1; // the root's walker
    std::vector<std::thread> pool;
    for (size_t t = 1; t < walkers.size(); ++t) {
        pool.emplace_back([&, w = walkers[t].get()] {
            try {
                w->Help();
            } catch (...) {
                fail();
            }
        });
    }
    try {
        {
            const ActiveGuard done{sh.active};
            main.Walk(root.get(), std::move(rootHandle), rootState.data(), mounts.Root());
        }
        main.Help();
    } catch (...) {
        fail();
    }
    for (std::thread &t : pool)
        t.join();
    std::vector<TLeafRef> linked;
    for (auto &w : walkers) {
        AddSkippedEntries(w->Skipped);
        for (TDirNode *node : w->Dropped) {
            auto &siblings = node->FParent->Children;
            const auto it = std::find_if(siblings.begin(), siblings.end(),
                                         [&](const auto &c) { return c.get() == node; });
            if (it != siblings.end()) {
                const QByteArray name = qs::platform::EncodeFileName(node->Name());
                node->FParent->AddSkippedEntry(
                    TSkippedKind::OtherFileSystem,
                    std::string_view(name.constData(), size_t(name.size())));
                siblings.erase(it);
                --w->Dirs;
            }
        }
        linked.insert(linked.end(), w->Linked.begin(), w->Linked.end());
        FFiles += w->Files;
        FDirs += w->Dirs;
        FBytes = SaturatingAdd(FBytes, w->Bytes);
        FAllocated = SaturatingAdd(FAllocated, w->Allocated);
    }
    sh.files = 0;
    sh.dirs = 0;
    sh.bytes = 0;
    sh.allocated = 0;
    sh.walkers.clear();
    if (sh.error)
        std::rethrow_exception(sh.error); // the partial tree is freed with `root`
    // Which name of each hard-linked file carries its bytes is known only now
    // that every name is in: a few files, whatever thread met them.
    CountHardLinksOnce(linked, false);
    AddUpTotals(*root);
    return root;
}
