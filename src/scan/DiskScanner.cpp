#include "DiskScanner.h"

#include "platform/FileNames.h"
#include "platform/FolderLister.h"
#include "platform/TextKeys.h"

#include <algorithm>
#include <atomic>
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

namespace {

// Folders this deep or deeper give up their descriptor while a sub-folder is
// scanned and open it again through the sub-folder's "..", so a chain of any
// depth holds a bounded number of descriptors.
constexpr int kKeepOpenDepth = 64;

// The top of the tree is listed on the calling thread until there are this many
// sub-trees per thread to share out, or this many levels have been listed.
constexpr size_t kJobsPerThread = 16;
constexpr int kMaxSplitLevels = 6;

struct StringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

void AppendChildPath(QString &path, std::string_view name)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    qs::platform::AppendDecodedFileName(path, name);
}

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
    std::atomic<qint64> files{0}, dirs{0}; // what the walkers have reported so far
    std::mutex progressLock;               // one OnProgress call at a time
    std::atomic<bool> abort{false};        // a walker failed: the others stop
    bool masksReady = false;
    std::vector<TFileMask> masks;
    std::optional<EMaskException> maskError; // raised at the first pattern test
};

// One thread's walk: its counters, caches and stack of open folders.
class TDiskScanner::Walker
{
public:
    struct Frame
    {
        std::unique_ptr<TDirNode> owned; // until handed to the parent
        TDirNode *node = nullptr;
        QString path;
        TFolderHandle handle;
        dev_t dev = 0;
        ino_t ino = 0;
        bool broken = false; // could not be opened again: no more sub-folders
        int depth = 0;
        size_t next = 0;
        TFolderListing listing;
        std::vector<TExtStats::Entry> ext; // own files' and sub-folders' counters
        bool upperReady = false;
        QString upperPrefix; // upper-cased path plus '/', for the pattern test
    };

    explicit Walker(TDiskScanner &scanner) : S(scanner), Ctx(scanner.FContext) {}

    bool Stopped() const
    {
        return (Ctx && Ctx->IsCancelled()) || S.FShared->abort.load(std::memory_order_relaxed);
    }

    void Flush()
    {
        S.FShared->files.fetch_add(Files - FlushedFiles, std::memory_order_relaxed);
        S.FShared->dirs.fetch_add(Dirs - FlushedDirs, std::memory_order_relaxed);
        FlushedFiles = Files;
        FlushedDirs = Dirs;
    }

    // Reads a folder's listing into a frame and makes room for its entries.
    void Enter(Frame &f, TDirNode *node, TFolderHandle handle, QString path, int depth)
    {
        f.node = node;
        f.path = std::move(path);
        f.handle = std::move(handle);
        f.dev = f.handle.Device();
        f.ino = f.handle.Inode();
        f.broken = false;
        f.depth = depth;
        f.next = 0;
        f.ext.clear();
        f.upperReady = false;
        if (!f.handle.IsOpen() || !f.handle.ReadListing(f.listing, DirentBuffer))
            f.listing.Clear();
        node->Leaves.reserve(f.listing.FileCount);
        node->Children.reserve(f.listing.FolderCount);
        node->FLeafNames.reserve(f.listing.FileNameBytes);
    }

    // Creates the node of a listed sub-folder, counts and reports it.
    std::unique_ptr<TDirNode> NewChild(const Frame &f, std::string_view name, QString &childPath)
    {
        childPath = f.path;
        AppendChildPath(childPath, name);
        auto child = TDirNode::MakeChildFolder(qs::platform::DecodeFileName(name));
        ++Dirs;
        S.DoProgress(*this, childPath);
        return child;
    }

    static void Attach(Frame &parent, std::unique_ptr<TDirNode> child)
    {
        TDirNode &p = *parent.node;
        child->FParent = &p;
        AddTotals(parent, *child);
        p.Children.push_back(std::move(child));
    }

    static void AddTotals(Frame &parent, const TDirNode &child)
    {
        TDirNode &p = *parent.node;
        p.TotalSize += child.TotalSize;
        p.TotalFiles += child.TotalFiles;
        p.TotalDirs += child.TotalDirs;
        const auto &entries = child.ExtStats.Entries();
        parent.ext.insert(parent.ext.end(), entries.begin(), entries.end());
    }

    void AddFile(Frame &f, const TFolderEntry &entry, std::string_view name)
    {
        const qint64 size = entry.Size;
        Bytes += size;
        if (IsExcluded(name, f, size, entry.Modified))
            return;
        TDirNode &node = *f.node;
        TExtId keyId = 0;
        TFileLeaf leaf;
        leaf.FParent = &node;
        leaf.FNameOffset = static_cast<quint32>(node.FLeafNames.size());
        leaf.FNameLength = static_cast<quint16>(name.size());
        leaf.FExt = ExtIdOf(name, keyId);
        leaf.Size = size;
        leaf.ModifiedFT = entry.Modified;
        node.FLeafNames.append(name);
        node.Leaves.push_back(leaf);
        node.TotalSize += size;
        node.TotalFiles += 1;
        ++Files;
        if (!f.ext.empty() && f.ext.back().Key == keyId) {
            f.ext.back().Stat.Bytes += size;
            f.ext.back().Stat.Files += 1;
        } else {
            f.ext.push_back(TExtStats::Entry{keyId, {size, 1}});
        }
    }

    // Walks the sub-tree of `node` depth-first, filling it in place.
    void Walk(TDirNode *node, TFolderHandle handle, QString path, int depth)
    {
        size_t top = 0;
        auto push = [&]() -> Frame & {
            if (Frames.size() <= top)
                Frames.emplace_back();
            return Frames[top++];
        };
        {
            Frame &f = push();
            f.owned.reset();
            Enter(f, node, std::move(handle), std::move(path), depth);
        }
        while (top > 0) {
            Frame &f = Frames[top - 1];
            if (f.next < f.listing.Entries.size() && !Stopped()) {
                const TFolderEntry entry = f.listing.Entries[f.next++];
                const std::string_view name = f.listing.NameOf(entry);
                if (entry.Kind == TEntryKind::Skipped)
                    continue;
                if (entry.Kind == TEntryKind::File) {
                    AddFile(f, entry, name);
                    S.DoProgress(*this, f.path);
                    continue;
                }
                QString childPath;
                auto child = NewChild(f, name, childPath);
                TFolderHandle childHandle = f.broken ? TFolderHandle() : f.handle.OpenChild(name);
                if (!childHandle.IsOpen()) {
                    Attach(f, std::move(child)); // unreadable: an empty node, silently
                    continue;
                }
                const int childDepth = f.depth + 1;
                if (f.depth >= kKeepOpenDepth)
                    f.handle.Close();
                Frame &c = push(); // f may move now
                c.owned = std::move(child);
                Enter(c, c.owned.get(), std::move(childHandle), std::move(childPath), childDepth);
                // Without sub-folders the descriptor is not needed again, unless
                // it has to lead back to a closed parent.
                if (c.listing.FolderCount == 0 && childDepth <= kKeepOpenDepth)
                    c.handle.Close();
                continue;
            }

            // The folder is done: combine its counters and hand it to its parent.
            f.node->ExtStats.AssignCombined(std::move(f.ext));
            f.ext = {};
            if (top == 1) {
                f.handle.Close();
                --top;
                break;
            }
            Frame &parent = Frames[top - 2];
            if (!parent.handle.IsOpen() && !parent.broken) {
                parent.handle = f.handle.OpenParent(parent.dev, parent.ino);
                parent.broken = !parent.handle.IsOpen();
            }
            f.handle.Close();
            Attach(parent, std::move(f.owned));
            --top;
        }
    }

    TDiskScanner &S;
    const TScanContext *Ctx;
    qint64 Files = 0, Dirs = 0, Bytes = 0;
    qint64 FlushedFiles = 0, FlushedDirs = 0;
    std::vector<char> DirentBuffer;

private:
    bool IsExcluded(std::string_view name, Frame &frame, qint64 size, FILETIME lastWrite)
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

    bool MatchesPattern(std::string_view name, Frame &f)
    {
        const Shared &sh = *S.FShared;
        if (sh.maskError)
            throw *sh.maskError; // a malformed mask fails the scan at the first file tested
        if (sh.masks.empty())
            return false;
        if (!f.upperReady) {
            f.upperPrefix = qs::platform::PathKey(f.path);
            if (!f.upperPrefix.endsWith(u'/'))
                f.upperPrefix += u'/';
            f.upperReady = true;
        }
        // The upper-cased full path is assembled in one reused buffer: the
        // pattern test runs for every file, and allocating here would cost more
        // than the matching itself.
        const qsizetype prefixLength = f.upperPrefix.size();
        PatternBuffer.resize(0);
        PatternBuffer.append(f.upperPrefix);
        qs::platform::AppendDecodedFileName(PatternBuffer, name);
        QChar *units = PatternBuffer.data();
        for (qsizetype i = prefixLength; i < PatternBuffer.size(); ++i) {
            if (!units[i].isSurrogate())
                units[i] = units[i].toUpper();
        }
        const QStringView upperPath(PatternBuffer);
        const QStringView upperName = upperPath.mid(prefixLength);
        for (const TFileMask &mask : sh.masks) {
            if (mask.Matches(upperName) || mask.Matches(upperPath))
                return true;
        }
        return false;
    }

    TExtId ExtIdOf(std::string_view name, TExtId &keyId)
    {
        const size_t dot = name.rfind('.');
        const std::string_view raw =
            dot == std::string_view::npos ? std::string_view() : name.substr(dot);
        auto it = Exts.find(raw);
        if (it == Exts.end()) {
            const QString ext = qs::platform::LocaleLower(qs::platform::DecodeFileName(raw));
            it =
                Exts.emplace(std::string(raw), std::make_pair(InternExt(ext), ExtKeyId(ext))).first;
        }
        keyId = it->second.second;
        return it->second.first;
    }

    // Raw extension bytes -> (leaf extension id, extension key id): the locale's
    // lower-case mapping runs once per distinct extension, not once per file.
    std::unordered_map<std::string, std::pair<TExtId, TExtId>, StringHash, std::equal_to<>> Exts;
    std::deque<Frame> Frames;
    QString PatternBuffer;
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
    FShared->files = 0;
    FShared->dirs = 0;
    FShared->lastProgressTick = qs::platform::GetTickCount();
}

void TDiskScanner::DoProgress(Walker &walker, const QString &path)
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
    std::lock_guard guard(FShared->progressLock);
    OnProgress(path, FFiles + FShared->files.load(), FDirs + FShared->dirs.load());
}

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
    if (!sh.masksReady && FContext && FContext->ExcludePattern) {
        try {
            for (const QString &mask : FContext->PatternMasks) {
                const QString upper = qs::platform::PathKey(mask);
                if (!upper.isEmpty())
                    sh.masks.emplace_back(upper);
            }
        } catch (const EMaskException &e) {
            sh.maskError = e;
        }
        sh.masksReady = true;
    }

    auto root = TDirNode::MakeFolder(rootPath);
    Walker main(*this);
    ++main.Dirs;
    DoProgress(main, rootPath);

    int threads = FThreadCount > 0 ? FThreadCount
                                   : int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

    auto finish = [&](std::vector<Walker *> walkers) {
        for (Walker *w : walkers) {
            FFiles += w->Files;
            FDirs += w->Dirs;
            FBytes += w->Bytes;
        }
        sh.files = 0;
        sh.dirs = 0;
    };

    if (threads <= 1) {
        main.Walk(root.get(), TFolderHandle::OpenPath(rootPath), rootPath, 0);
        finish({&main});
        return root;
    }

    // List the top levels here, breadth-first, until there are enough sub-trees
    // to keep every thread busy. Listed folders keep their frames (and their
    // descriptors while their sub-folders still have to be opened).
    using Frame = Walker::Frame;
    struct Job
    {
        TDirNode *node;
        Frame *parent;
        TFolderEntry entry;
        QString path;
        int depth;
    };
    std::deque<Frame> listed;
    std::vector<Job> jobs;
    {
        Frame &f = listed.emplace_back();
        main.Enter(f, root.get(), TFolderHandle::OpenPath(rootPath), rootPath, 0);
    }
    auto expand = [&](Frame &f) {
        while (f.next < f.listing.Entries.size() && !main.Stopped()) {
            const TFolderEntry entry = f.listing.Entries[f.next++];
            const std::string_view name = f.listing.NameOf(entry);
            if (entry.Kind == TEntryKind::File) {
                main.AddFile(f, entry, name);
                DoProgress(main, f.path);
            } else if (entry.Kind == TEntryKind::Folder) {
                QString childPath;
                auto child = main.NewChild(f, name, childPath);
                child->FParent = f.node;
                jobs.push_back(Job{child.get(), &f, entry, std::move(childPath), f.depth + 1});
                f.node->Children.push_back(std::move(child));
            }
        }
    };
    expand(listed.front());
    size_t levelStart = 0; // first frame of the level whose sub-folders are in `jobs`
    for (int level = 1; level < kMaxSplitLevels && !jobs.empty() &&
                        jobs.size() < kJobsPerThread * size_t(threads) && !main.Stopped();
         ++level) {
        std::vector<Job> current = std::move(jobs);
        jobs.clear();
        const size_t nextLevelStart = listed.size();
        for (Job &job : current) {
            Frame &f = listed.emplace_back();
            TFolderHandle h = job.parent->handle.OpenChild(job.parent->listing.NameOf(job.entry));
            main.Enter(f, job.node, std::move(h), std::move(job.path), job.depth);
            expand(f);
            if (f.listing.FolderCount == 0)
                f.handle.Close();
        }
        for (size_t i = levelStart; i < nextLevelStart; ++i)
            listed[i].handle.Close(); // their sub-folders are all open now
        levelStart = nextLevelStart;
    }

    // Share the sub-trees out; each thread takes the next one when done.
    std::atomic<size_t> nextJob{0};
    std::mutex errorLock;
    std::exception_ptr error;
    auto work = [&](Walker &w) {
        try {
            for (size_t i = nextJob++; i < jobs.size() && !w.Stopped(); i = nextJob++) {
                Job &job = jobs[i];
                TFolderHandle h =
                    job.parent->handle.OpenChild(job.parent->listing.NameOf(job.entry));
                if (h.IsOpen())
                    w.Walk(job.node, std::move(h), job.path, job.depth);
                w.Flush();
            }
        } catch (...) {
            std::lock_guard guard(errorLock);
            if (!error)
                error = std::current_exception();
            sh.abort = true;
        }
    };
    std::vector<std::unique_ptr<Walker>> helpers;
    std::vector<std::thread> pool;
    for (int t = 1; t < threads && size_t(t) < jobs.size(); ++t) {
        helpers.push_back(std::make_unique<Walker>(*this));
        pool.emplace_back(work, std::ref(*helpers.back()));
    }
    work(main);
    for (std::thread &t : pool)
        t.join();
    std::vector<Walker *> walkers{&main};
    for (auto &h : helpers)
        walkers.push_back(h.get());
    finish(walkers);
    if (error)
        std::rethrow_exception(error); // the partial tree is freed with `root`

    // Totals of the listed folders, deepest first, so every child is complete
    // before its parent adds it.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        Frame &f = *it;
        f.handle.Close();
        for (const auto &child : f.node->Children)
            Walker::AddTotals(f, *child);
        f.node->ExtStats.AssignCombined(std::move(f.ext));
    }
    return root;
}
