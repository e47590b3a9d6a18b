#include "ScanModel.h"

#include "FolderIds.h"
#include "platform/FileNames.h"
#include "platform/TextKeys.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// --- TExtStats --------------------------------------------------------------

void TExtStats::AddFile(const QString &AExt, qint64 ASize)
{
    AddFileKey(ExtKeyId(AExt), ASize);
}

void TExtStats::AddFileKey(TExtId key, qint64 ASize)
{
    auto it = std::lower_bound(FEntries.begin(), FEntries.end(), key,
                               [](const Entry &e, TExtId k) { return e.Key < k; });
    if (it == FEntries.end() || it->Key != key)
        it = FEntries.insert(it, Entry{key, {}});
    it->Stat.Bytes = SaturatingAdd(it->Stat.Bytes, ASize);
    it->Stat.Files += 1;
}

void TExtStats::MergeFrom(const TExtStats *Src)
{
    if (!Src || Src->FEntries.empty())
        return;
    if (Src == this) {
        for (auto &e : FEntries) {
            e.Stat.Bytes = SaturatingAdd(e.Stat.Bytes, e.Stat.Bytes);
            e.Stat.Files *= 2;
        }
        return;
    }
    // Both sides are sorted by key: one linear merge.
    std::vector<Entry> merged;
    merged.reserve(FEntries.size() + Src->FEntries.size());
    auto a = FEntries.begin();
    auto b = Src->FEntries.begin();
    while (a != FEntries.end() || b != Src->FEntries.end()) {
        if (b == Src->FEntries.end() || (a != FEntries.end() && a->Key < b->Key)) {
            merged.push_back(*a++);
        } else if (a == FEntries.end() || b->Key < a->Key) {
            merged.push_back(*b++);
        } else {
            Entry e = *a++;
            e.Stat.Bytes = SaturatingAdd(e.Stat.Bytes, b->Stat.Bytes);
            e.Stat.Files += b->Stat.Files;
            ++b;
            merged.push_back(e);
        }
    }
    merged.shrink_to_fit();
    FEntries = std::move(merged);
}

void TExtStats::AssignCombined(std::vector<Entry> &&entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const Entry &x, const Entry &y) { return x.Key < y.Key; });
    size_t out = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (out > 0 && entries[out - 1].Key == entries[i].Key) {
            entries[out - 1].Stat.Bytes =
                SaturatingAdd(entries[out - 1].Stat.Bytes, entries[i].Stat.Bytes);
            entries[out - 1].Stat.Files += entries[i].Stat.Files;
        } else {
            entries[out++] = entries[i];
        }
    }
    entries.resize(out);
    entries.shrink_to_fit();
    FEntries = std::move(entries);
}

std::vector<TExtStatPair> TExtStats::ToSortedArrayByBytesDesc() const
{
    std::vector<TExtStatPair> out;
    out.reserve(FEntries.size());
    for (const Entry &e : FEntries)
        out.push_back(TExtStatPair{ExtText(e.Key), e.Stat.Bytes, e.Stat.Files});
    std::sort(out.begin(), out.end(),
              [](const TExtStatPair &x, const TExtStatPair &y) { return x.Bytes > y.Bytes; });
    return out;
}

bool TExtStats::Find(const QString &key, TExtStat &out) const
{
    const TExtId id = InternExt(key);
    auto it = std::lower_bound(FEntries.begin(), FEntries.end(), id,
                               [](const Entry &e, TExtId k) { return e.Key < k; });
    if (it == FEntries.end() || it->Key != id)
        return false;
    out = it->Stat;
    return true;
}

// --- TFileLeaf ---------------------------------------------------------------

namespace {

size_t VarintSize(TExtId value)
{
    size_t bytes = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++bytes;
    }
    return bytes;
}

} // namespace

size_t FileEntrySize(std::string_view name, TExtId ext)
{
    return VarintSize(ext) + name.size() + 1;
}

TDirNode *TFileLeaf::Parent() const
{
    return qs::scan::FolderOfId(FParentId);
}

const char *TFileLeaf::Entry() const
{
    return Parent()->FNames.get() + FNameOffset;
}

void TFileLeaf::PrefetchName() const
{
    __builtin_prefetch(Entry());
}

TExtId TFileLeaf::ExtId() const
{
    const auto *p = reinterpret_cast<const unsigned char *>(Entry());
    TExtId id = 0;
    for (unsigned shift = 0;; shift += 7) {
        id |= TExtId(*p & 0x7F) << shift;
        if (!(*p++ & 0x80))
            return id;
    }
}

std::string_view TFileLeaf::NameBytes() const
{
    const char *p = Entry();
    while (*p & 0x80) // past the extension's id
        ++p;
    return std::string_view(p + 1); // up to its 0 byte
}

QString TFileLeaf::Name() const
{
    return qs::platform::DecodeFileName(NameBytes());
}

QString TFileLeaf::FullPath() const
{
    QString path;
    path.reserve(128);
    Parent()->AppendFullPath(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    qs::platform::AppendDecodedFileName(path, NameBytes());
    return path;
}

// --- TDirNode ----------------------------------------------------------------

TDirNode::TDirNode() : FId(qs::scan::AcquireFolderId(this)) {}

TDirNode::~TDirNode()
{
    // Free the subtree without recursion: a chain thousands of folders deep must
    // not overflow the stack. Each node handed to the loop has its children
    // moved out first, so its own destructor finds none.
    std::vector<std::unique_ptr<TDirNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TDirNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
    qs::scan::ReleaseFolderId(FId);
}

QString FolderNameOfPath(const QString &fullPath)
{
    const qsizetype slash = fullPath.lastIndexOf(u'/');
    QString name = slash >= 0 ? fullPath.mid(slash + 1) : fullPath;
    return name.isEmpty() ? fullPath : name;
}

std::unique_ptr<TDirNode> TDirNode::MakeFolder(const QString &fullPath)
{
    auto node = std::make_unique<TDirNode>();
    if (!fullPath.isEmpty()) // an empty path keeps none: the node goes by its name
        node->FBasePath = std::make_unique<QString>(fullPath);
    node->TotalDirs = 1;
    return node;
}

std::unique_ptr<TDirNode> TDirNode::MakeChildFolder(const QString &name)
{
    if (name.contains(QChar(0)))
        throw std::invalid_argument("folder name with a 0 character");
    auto node = std::make_unique<TDirNode>();
    node->FOwnName = std::make_unique<QString>(name);
    node->TotalDirs = 1;
    return node;
}

QString TDirNode::Name() const
{
    if (FParent)
        return qs::platform::DecodeFileName(NameBytes());
    if (FOwnName)
        return *FOwnName;
    return FBasePath ? FolderNameOfPath(*FBasePath) : QString();
}

void TDirNode::SetName(const QString &name)
{
    if (FParent)
        throw std::logic_error("only a folder without a parent is renamed");
    FOwnName = std::make_unique<QString>(name);
}

void TDirNode::AppendFullPath(QString &out) const
{
    // Walk up to the nearest node that knows its own path, then add the names
    // on the way back down. No recursion: a chain may be any number of levels deep.
    std::vector<const TDirNode *> chain;
    const TDirNode *node = this;
    while (!node->FBasePath && node->FParent) {
        chain.push_back(node);
        node = node->FParent;
    }
    out += node->FBasePath ? *node->FBasePath : node->Name();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.endsWith(u'/'))
            out += u'/';
        qs::platform::AppendDecodedFileName(out, (*it)->NameBytes());
    }
}

QString TDirNode::FullPath() const
{
    QString path;
    AppendFullPath(path);
    return path;
}

TFileLeaf &TDirNode::AddLeaf(const QString &name, qint64 size, FILETIME modified)
{
    // The extension: from the last dot on, when no '/' follows it.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? qs::platform::LocaleLower(name.mid(dot)) : QString();
    const QByteArray bytes = qs::platform::EncodeFileName(name);
    return AddLeafBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                        size, modified, InternExt(ext));
}

void TDirNode::ReserveNames(size_t bytes)
{
    if (FNamesSize + bytes <= FNamesCapacity)
        return;
    if (FNamesSize + bytes > 0xFFFFFFFFu)
        throw std::length_error("too many file names in one folder for the scan model");
    const auto capacity = static_cast<quint32>(FNamesSize + bytes);
    auto names = std::make_unique_for_overwrite<char[]>(capacity);
    if (FNamesSize > 0)
        std::memcpy(names.get(), FNames.get(), FNamesSize);
    FNames = std::move(names);
    FNamesCapacity = capacity;
}

quint32 TDirNode::AppendFileEntry(std::string_view name, TExtId ext)
{
    const size_t size = FileEntrySize(name, ext);
    if (FNamesSize + size > FNamesCapacity) // grow by half at least
        ReserveNames(std::max<size_t>(size, FNamesCapacity / 2 + 16));
    const quint32 offset = FNamesSize;
    char *p = FNames.get() + offset;
    for (; ext >= 0x80; ext >>= 7)
        *p++ = char((ext & 0x7F) | 0x80);
    *p++ = char(ext);
    std::memcpy(p, name.data(), name.size());
    p[name.size()] = '\0';
    FNamesSize = static_cast<quint32>(offset + size);
    return offset;
}

quint32 TDirNode::AppendFolderName(std::string_view name)
{
    const size_t size = name.size() + 1;
    if (FNamesSize + size > FNamesCapacity) // grow by half at least
        ReserveNames(std::max<size_t>(size, FNamesCapacity / 2 + 16));
    const quint32 offset = FNamesSize;
    std::memcpy(FNames.get() + offset, name.data(), name.size());
    FNames[offset + name.size()] = '\0';
    FNamesSize = static_cast<quint32>(offset + size);
    return offset;
}

void TDirNode::TrimStorage()
{
    Leaves.shrink_to_fit();
    Children.shrink_to_fit();
    if (FNamesCapacity > FNamesSize) {
        auto names = std::make_unique_for_overwrite<char[]>(FNamesSize);
        if (FNamesSize > 0)
            std::memcpy(names.get(), FNames.get(), FNamesSize);
        FNames = std::move(names);
        FNamesCapacity = FNamesSize;
    }
}

TFileLeaf &TDirNode::AddLeafBytes(std::string_view name, qint64 size, FILETIME modified, TExtId ext)
{
    if (name.size() > 0xFFFF)
        throw std::length_error("file name too long for the scan model");
    if (name.find('\0') != std::string_view::npos)
        throw std::invalid_argument("file name with a 0 byte");
    TFileLeaf leaf;
    leaf.FParentId = FId;
    leaf.FNameOffset = AppendFileEntry(name, ext);
    leaf.Size = size;
    leaf.ModifiedFT = modified;
    Leaves.push_back(leaf);
    TotalSize = SaturatingAdd(TotalSize, size);
    TotalFiles += 1;
    return Leaves.back();
}

TDirNode &TDirNode::AddChild(std::unique_ptr<TDirNode> child)
{
    if (child->FParent)
        throw std::logic_error("the folder has a parent already");
    const QString name = child->Name();
    if (child->FBasePath) {
        QString derived = FullPath();
        if (!derived.endsWith(u'/'))
            derived += u'/';
        derived += name;
        if (derived == *child->FBasePath)
            child->FBasePath.reset();
    }
    const QByteArray bytes = qs::platform::EncodeFileName(name);
    child->FNameOffset =
        AppendFolderName(std::string_view(bytes.constData(), size_t(bytes.size())));
    child->FOwnName.reset();
    child->FParent = this;
    child->TrimStorage();
    TotalSize = SaturatingAdd(TotalSize, child->TotalSize);
    TotalFiles = SaturatingAdd(TotalFiles, child->TotalFiles);
    TotalDirs = SaturatingAdd(TotalDirs, child->TotalDirs);
    Children.push_back(std::move(child));
    return *Children.back();
}

TExtStats TDirNode::ExtStats() const
{
    // Leaves carry the id of their lower-cased extension; the key of each id is
    // looked up once. Counters are gathered per id, then combined per key.
    std::vector<TExtStats::Entry> byExt;
    std::vector<const TDirNode *> stack{this};
    while (!stack.empty()) {
        const TDirNode *node = stack.back();
        stack.pop_back();
        for (const TFileLeaf &leaf : node->Leaves) {
            const TExtId ext = leaf.ExtId();
            if (ext >= byExt.size())
                byExt.resize(ext + 1);
            TExtStat &stat = byExt[ext].Stat;
            stat.Bytes = SaturatingAdd(stat.Bytes, leaf.Size);
            stat.Files += 1;
        }
        for (const auto &child : node->Children)
            stack.push_back(child.get());
    }
    std::vector<TExtStats::Entry> byKey;
    for (size_t id = 0; id < byExt.size(); ++id) {
        if (byExt[id].Stat.Files == 0)
            continue;
        byKey.push_back({ExtKeyId(ExtText(TExtId(id))), byExt[id].Stat});
    }
    TExtStats stats;
    stats.AssignCombined(std::move(byKey));
    return stats;
}
