#include "DiskScanner.h"

#include "platform/FileNames.h"
#include "platform/FolderLister.h"
#include "platform/TextKeys.h"

#include <string>
#include <unordered_map>

using qs::platform::TEntryKind;
using qs::platform::TFolderHandle;
using qs::platform::TFolderListing;

namespace {

// Folders this deep or deeper give up their descriptor while a sub-folder is
// scanned and open it again through the sub-folder's "..", so a chain of any
// depth holds a bounded number of descriptors.
constexpr int kKeepOpenDepth = 64;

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

struct TDiskScanner::Caches
{
    // Raw extension bytes -> (leaf extension id, extension key id): the locale's
    // lower-case mapping runs once per distinct extension, not once per file.
    std::unordered_map<std::string, std::pair<TExtId, TExtId>, StringHash, std::equal_to<>> exts;
    bool masksReady = false;
    std::vector<TFileMask> masks;
    std::vector<char> direntBuffer;
};

struct TDiskScanner::Frame
{
    std::unique_ptr<TDirNode> node;
    TFolderHandle handle;
    dev_t dev = 0;
    ino_t ino = 0;
    bool broken = false; // the folder could not be opened again: no more sub-folders
    int depth = 0;
    size_t next = 0;
    TFolderListing listing;
    std::vector<TExtStats::Entry> ext; // own files and sub-folders' counters, combined at the end
    bool upperReady = false;
    QString upperPrefix; // upper-cased FullPath plus '/', for the pattern test
};

TDiskScanner::TDiskScanner(const TScanContext *AContext)
    : FContext(AContext), FCaches(std::make_unique<Caches>())
{
    ResetCounters();
}

TDiskScanner::~TDiskScanner() = default;

void TDiskScanner::ResetCounters()
{
    FFiles = 0;
    FDirs = 0;
    FBytes = 0;
    FLastProgressTick = qs::platform::GetTickCount();
}

void TDiskScanner::DoProgress(const QString &path)
{
    if (!OnProgress)
        return;
    const quint32 now = qs::platform::GetTickCount();
    if (quint32(now - FLastProgressTick) < ProgressIntervalMs)
        return;
    FLastProgressTick = now;
    OnProgress(path, FFiles, FDirs);
}

bool TDiskScanner::MatchesPattern(std::string_view name, const Frame &frame)
{
    if (!FContext || !FContext->ExcludePattern || FContext->PatternMasks.isEmpty())
        return false;
    if (!FCaches->masksReady) {
        // Parsed on the first file tested: a malformed mask in a tree without
        // files goes unnoticed, as the matcher is only ever asked about files.
        for (const QString &mask : FContext->PatternMasks) {
            const QString upper = qs::platform::PathKey(mask);
            if (!upper.isEmpty())
                FCaches->masks.emplace_back(upper);
        }
        FCaches->masksReady = true;
    }
    const QString upperName = qs::platform::PathKey(qs::platform::DecodeFileName(name));
    auto &f = const_cast<Frame &>(frame);
    if (!f.upperReady) {
        f.upperPrefix = qs::platform::PathKey(f.node->FullPath);
        if (!f.upperPrefix.endsWith(u'/'))
            f.upperPrefix += u'/';
        f.upperReady = true;
    }
    const QString upperPath = f.upperPrefix + upperName;
    for (const TFileMask &mask : FCaches->masks) {
        if (mask.Matches(upperName) || mask.Matches(upperPath))
            return true;
    }
    return false;
}

bool TDiskScanner::IsExcluded(std::string_view name, const Frame &frame, qint64 size,
                              FILETIME lastWrite)
{
    if (!FContext)
        return false;
    // The size and pattern tests come first: the date test needs a time conversion.
    if (FContext->ExcludeLessThan && FContext->LessThanBytes > 0 && size < FContext->LessThanBytes)
        return true;
    if (FContext->ExcludePattern && MatchesPattern(name, frame))
        return true;
    if (FContext->ExcludeModifiedBefore && FContext->ModifiedBefore > 0) {
        const TDateTime t = FileTimeToLocalDateTime(lastWrite);
        if (t > 0 && t < FContext->ModifiedBefore)
            return true;
    }
    return false;
}

TExtId TDiskScanner::ExtIdOf(std::string_view name, TExtId &keyId)
{
    const size_t dot = name.rfind('.');
    const std::string_view raw = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    auto it = FCaches->exts.find(raw);
    if (it == FCaches->exts.end()) {
        const QString ext = qs::platform::LocaleLower(qs::platform::DecodeFileName(raw));
        it = FCaches->exts.emplace(std::string(raw), std::make_pair(InternExt(ext), ExtKeyId(ext)))
                 .first;
    }
    keyId = it->second.second;
    return it->second.first;
}

std::unique_ptr<TDirNode> TDiskScanner::Scan(const QString &ARootPath)
{
    QString rootPath = ARootPath;
    if (rootPath.size() > 1 && rootPath.endsWith(u'/'))
        rootPath.chop(1);
    if (FContext && FContext->IsCancelled())
        return nullptr;

    std::vector<Frame> frames;
    size_t top = 0; // frames[0..top) are active; deeper slots keep their buffers for reuse

    auto cancelled = [this] { return FContext && FContext->IsCancelled(); };

    // Enters a folder: counts it, reports it, reads its whole listing.
    auto enter = [&](std::unique_ptr<TDirNode> node, TFolderHandle handle, bool parentOpen) {
        if (frames.size() <= top)
            frames.emplace_back();
        Frame &f = frames[top];
        f.depth = int(top);
        ++top;
        f.node = std::move(node);
        f.handle = std::move(handle);
        f.dev = f.handle.Device();
        f.ino = f.handle.Inode();
        f.broken = false;
        f.next = 0;
        f.ext.clear();
        f.upperReady = false;
        if (!f.handle.IsOpen() || !f.handle.ReadListing(f.listing, FCaches->direntBuffer))
            f.listing.Clear();
        f.node->Leaves.reserve(f.listing.FileCount);
        f.node->Children.reserve(f.listing.FolderCount);
        f.node->FLeafNames.reserve(f.listing.FileNameBytes);
        // Without sub-folders the descriptor is not needed again, unless a child
        // of a deep folder has to lead back to its closed parent.
        if (f.listing.FolderCount == 0 && parentOpen)
            f.handle.Close();
    };

    auto attach = [](Frame &parent, std::unique_ptr<TDirNode> child) {
        TDirNode &p = *parent.node;
        child->FParent = &p;
        p.TotalSize += child->TotalSize;
        p.TotalFiles += child->TotalFiles;
        p.TotalDirs += child->TotalDirs;
        const auto &entries = child->ExtStats.Entries();
        parent.ext.insert(parent.ext.end(), entries.begin(), entries.end());
        p.Children.push_back(std::move(child));
    };

    auto root = TDirNode::MakeFolder(rootPath);
    ++FDirs;
    DoProgress(root->FullPath);
    enter(std::move(root), TFolderHandle::OpenPath(rootPath), true);

    std::unique_ptr<TDirNode> result;
    while (top > 0) {
        Frame &f = frames[top - 1];
        if (f.next < f.listing.Entries.size() && !cancelled()) {
            const qs::platform::TFolderEntry entry = f.listing.Entries[f.next++];
            const std::string_view name = f.listing.NameOf(entry);
            if (entry.Kind == TEntryKind::Skipped)
                continue;
            if (entry.Kind == TEntryKind::Folder) {
                QString childPath = f.node->FullPath;
                if (!childPath.endsWith(u'/'))
                    childPath += u'/';
                qs::platform::AppendDecodedFileName(childPath, name);
                auto child = TDirNode::MakeFolder(childPath);
                ++FDirs;
                DoProgress(child->FullPath);
                TFolderHandle childHandle = f.broken ? TFolderHandle() : f.handle.OpenChild(name);
                if (!childHandle.IsOpen()) {
                    // Unreadable folders become empty nodes, silently.
                    attach(f, std::move(child));
                    continue;
                }
                const bool keepOpen = f.depth < kKeepOpenDepth;
                if (!keepOpen)
                    f.handle.Close();
                enter(std::move(child), std::move(childHandle), keepOpen); // f may move now
                continue;
            }
            // A file.
            const qint64 size = entry.Size;
            if (IsExcluded(name, f, size, entry.Modified)) {
                FBytes += size;
            } else {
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
                ++FFiles;
                FBytes += size;
                if (!f.ext.empty() && f.ext.back().Key == keyId) {
                    f.ext.back().Stat.Bytes += size;
                    f.ext.back().Stat.Files += 1;
                } else {
                    f.ext.push_back(TExtStats::Entry{keyId, {size, 1}});
                }
            }
            DoProgress(f.node->FullPath);
            continue;
        }

        // The folder is done: combine its counters and hand it to its parent.
        f.node->ExtStats.AssignCombined(std::move(f.ext));
        f.ext = {};
        if (top == 1) {
            f.handle.Close();
            result = std::move(f.node);
            --top;
            break;
        }
        Frame &parent = frames[top - 2];
        if (!parent.handle.IsOpen() && !parent.broken) {
            parent.handle = f.handle.OpenParent(parent.dev, parent.ino);
            parent.broken = !parent.handle.IsOpen();
        }
        f.handle.Close();
        attach(parent, std::move(f.node));
        --top;
    }
    return result;
}
