#include "ScanModel.h"

#include "FolderIds.h"
#include "platform/FileNames.h"
#include "platform/TextKeys.h"

#include <algorithm>
#include <cstring>
#include <optional>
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
//
// After a leaf's name and its 0 byte come its sizes, in one of two forms.
//
// Plain (most files: regular, one name, a size on disk in whole 512-byte
// blocks): one varint, padded with continuation bytes to a width fixed when the
// leaf is made, holding the size the leaf's Size does not show, shifted left by
// one (low bit 0): the blocks of 512 bytes when Size shows the apparent size,
// the apparent size when Size shows the size on disk. The width fits both, so
// a switch of the folder's size choice rewrites it in place.
//
// Extended (low bit 1, the rest of that byte 0): then a byte of flags
// (kLinked, kAtAnotherName, and the file type's four bits in the top half), the
// apparent size and the size on disk as varints, and for a linked file its
// device, inode and number of names.
// Size is then worked out from them, so it needs no swap.

namespace {

constexpr quint8 kLinked = 1;
constexpr quint8 kAtAnotherName = 2;
constexpr unsigned kTypeShift = 8; // the file type's bits, 0170000, to the flags' top half

size_t VarintSize(quint64 value)
{
    size_t bytes = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++bytes;
    }
    return bytes;
}

char *PutVarint(char *p, quint64 value)
{
    for (; value >= 0x80; value >>= 7)
        *p++ = char((value & 0x7F) | 0x80);
    *p++ = char(value);
    return p;
}

// `value` in exactly `width` bytes (it fits: width >= VarintSize(value)).
void PutPaddedVarint(char *p, quint64 value, size_t width)
{
    for (size_t i = 1; i < width; ++i, value >>= 7)
        *p++ = char((value & 0x7F) | 0x80);
    *p = char(value);
}

const char *GetVarint(const char *p, quint64 &value)
{
    value = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        if (shift < 64)
            value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return p;
    }
}

bool IsPlain(const TFileDetails &d)
{
    return d.IsRegular() && d.Links <= 1 && !d.AtAnotherName && d.Size >= 0 && d.DiskSize >= 0 &&
           d.DiskSize % 512 == 0;
}

size_t PlainWidth(qint64 size, qint64 diskSize)
{
    return std::max(VarintSize(quint64(size) << 1), VarintSize(quint64(diskSize / 512) << 1));
}

size_t SizesSize(const TFileDetails &d)
{
    if (IsPlain(d))
        return PlainWidth(d.Size, d.DiskSize);
    size_t bytes = 2 + VarintSize(quint64(d.Size)) + VarintSize(quint64(d.DiskSize));
    if (d.Links > 1)
        bytes += VarintSize(d.Device) + VarintSize(d.Inode) + VarintSize(d.Links);
    return bytes;
}

// Writes a leaf's sizes (SizesSize(d) bytes) for a folder whose leaves show
// disk sizes or not.
void PutSizes(char *p, const TFileDetails &d, bool showsDisk)
{
    if (IsPlain(d)) {
        const quint64 other = showsDisk ? quint64(d.Size) : quint64(d.DiskSize / 512);
        PutPaddedVarint(p, other << 1, PlainWidth(d.Size, d.DiskSize));
        return;
    }
    *p++ = 1;
    *p++ = char(((d.Type & TFileDetails::kTypeMask) >> kTypeShift) | (d.Links > 1 ? kLinked : 0) |
                (d.AtAnotherName ? kAtAnotherName : 0));
    p = PutVarint(p, quint64(d.Size));
    p = PutVarint(p, quint64(d.DiskSize));
    if (d.Links > 1) {
        p = PutVarint(p, d.Device);
        p = PutVarint(p, d.Inode);
        PutVarint(p, d.Links);
    }
}

// Where a leaf's sizes start in its entry.
const char *SizesOf(const char *entry)
{
    while (*entry & 0x80) // past the extension's id
        ++entry;
    ++entry;
    return entry + std::strlen(entry) + 1;
}

// A leaf's sizes read back. For a plain leaf `Other` and `Width` give the
// varint; for an extended one `Flags` points at its flags.
struct TSizes
{
    TFileDetails Details;
    bool Plain = true;
    quint64 Other = 0;
    size_t Width = 0;
    const char *Flags = nullptr;
};

TSizes ReadSizes(const char *p, qint64 shown, bool showsDisk)
{
    TSizes s;
    quint64 value = 0;
    const char *end = GetVarint(p, value);
    if (!(value & 1)) {
        s.Other = value >> 1;
        s.Width = size_t(end - p);
        s.Details.Size = showsDisk ? qint64(s.Other) : shown;
        s.Details.DiskSize = showsDisk ? shown : qint64(s.Other * 512);
        return s;
    }
    s.Plain = false;
    s.Flags = end;
    const auto flags = static_cast<quint8>(*end++);
    quint64 v = 0;
    end = GetVarint(end, v);
    s.Details.Size = qint64(v);
    end = GetVarint(end, v);
    s.Details.DiskSize = qint64(v);
    s.Details.Type = quint32(flags & 0xF0) << kTypeShift;
    s.Details.AtAnotherName = flags & kAtAnotherName;
    if (flags & kLinked) {
        end = GetVarint(end, s.Details.Device);
        end = GetVarint(end, s.Details.Inode);
        GetVarint(end, s.Details.Links);
    }
    return s;
}

bool AtAnotherName(const TSizes &s)
{
    return !s.Plain && (*s.Flags & kAtAnotherName);
}

// The weight of a leaf under a choice.
qint64 WeightOf(const TSizes &s, TSizeChoice choice)
{
    if (AtAnotherName(s) && !choice.EveryName)
        return 0;
    return choice.Kind == TSizeKind::OnDisk ? s.Details.DiskSize : s.Details.Size;
}

} // namespace

size_t FileEntrySize(std::string_view name, TExtId ext, const TFileDetails &details)
{
    return VarintSize(ext) + name.size() + 1 + SizesSize(details);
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

TFileDetails TFileLeaf::Details() const
{
    const TDirNode *folder = Parent();
    return ReadSizes(SizesOf(Entry()), Size, folder->FFlags & TDirNode::kShowsDiskSizes).Details;
}

qint64 TFileLeaf::SizeOf(TSizeKind kind) const
{
    const TFileDetails d = Details();
    return kind == TSizeKind::OnDisk ? d.DiskSize : d.Size;
}

bool TFileLeaf::IsHardLink() const
{
    return Details().Links > 1;
}

bool TFileLeaf::CountedAtAnotherName() const
{
    return AtAnotherName(ReadSizes(SizesOf(Entry()), Size, false));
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

struct TDirNode::TExtra
{
    std::optional<QString> BasePath;
    std::optional<QString> OwnName;
    // Skipped entries, one after the other: the kind, the name's bytes and a 0,
    // the size and the size on disk as varints.
    std::string Skipped;
    quint64 Device = 0;

    bool IsEmpty() const { return !BasePath && !OwnName && Skipped.empty() && Device == 0; }
};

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

TDirNode::TExtra &TDirNode::Extra()
{
    if (!FExtra)
        FExtra = std::make_unique<TExtra>();
    return *FExtra;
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
        node->Extra().BasePath = fullPath;
    node->TotalDirs = 1;
    return node;
}

std::unique_ptr<TDirNode> TDirNode::MakeChildFolder(const QString &name)
{
    if (name.contains(QChar(0)))
        throw std::invalid_argument("folder name with a 0 character");
    auto node = std::make_unique<TDirNode>();
    node->Extra().OwnName = name;
    node->TotalDirs = 1;
    return node;
}

bool TDirNode::HasOwnPath() const
{
    return (FExtra && FExtra->BasePath) || !FParent;
}

QString TDirNode::Name() const
{
    if (FParent)
        return qs::platform::DecodeFileName(NameBytes());
    if (FExtra && FExtra->OwnName)
        return *FExtra->OwnName;
    return FExtra && FExtra->BasePath ? FolderNameOfPath(*FExtra->BasePath) : QString();
}

void TDirNode::SetName(const QString &name)
{
    if (FParent)
        throw std::logic_error("only a folder without a parent is renamed");
    Extra().OwnName = name;
}

void TDirNode::AppendFullPath(QString &out) const
{
    // Walk up to the nearest node that knows its own path, then add the names
    // on the way back down. No recursion: a chain may be any number of levels deep.
    std::vector<const TDirNode *> chain;
    const TDirNode *node = this;
    while (!(node->FExtra && node->FExtra->BasePath) && node->FParent) {
        chain.push_back(node);
        node = node->FParent;
    }
    if (node->FExtra && node->FExtra->BasePath)
        out += *node->FExtra->BasePath;
    else
        out += node->Name();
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

void TDirNode::SetOwnSizes(qint64 size, qint64 diskSize)
{
    FOwnSize = quint32(std::clamp<qint64>(size, 0, 0xFFFFFFFF));
    FOwnBlocks = quint32(std::clamp<qint64>(diskSize / 512 + (diskSize % 512 > 0), 0, 0xFFFFFF));
}

quint64 TDirNode::Device() const
{
    return FExtra ? FExtra->Device : 0;
}

void TDirNode::SetDevice(quint64 device)
{
    if (device != 0 || FExtra)
        Extra().Device = device;
}

TSizeChoice TDirNode::SizeChoice() const
{
    return {FFlags & kShowsDiskSizes ? TSizeKind::OnDisk : TSizeKind::Apparent,
            (FFlags & kEveryName) != 0};
}

void TDirNode::AddSkippedEntry(TSkippedKind kind, std::string_view name, qint64 size,
                               qint64 diskSize)
{
    if (name.find('\0') != std::string_view::npos)
        throw std::invalid_argument("entry name with a 0 byte");
    std::string &out = Extra().Skipped;
    char sizes[20];
    const char *end = PutVarint(PutVarint(sizes, quint64(std::max<qint64>(0, size))),
                                quint64(std::max<qint64>(0, diskSize)));
    out.push_back(char(kind));
    out.append(name);
    out.push_back('\0');
    out.append(sizes, size_t(end - sizes));
}

bool TDirNode::HasSkippedEntries() const
{
    return FExtra && !FExtra->Skipped.empty();
}

std::vector<TSkippedEntry> TDirNode::SkippedEntries() const
{
    std::vector<TSkippedEntry> entries;
    if (!FExtra)
        return entries;
    const std::string &in = FExtra->Skipped;
    const char *p = in.data();
    const char *end = p + in.size();
    while (p < end) {
        TSkippedEntry e;
        e.Kind = TSkippedKind(static_cast<quint8>(*p++));
        e.Name = p;
        p += e.Name.size() + 1;
        quint64 v = 0;
        p = GetVarint(p, v);
        e.Size = qint64(v);
        p = GetVarint(p, v);
        e.DiskSize = qint64(v);
        entries.push_back(std::move(e));
    }
    return entries;
}

TFileLeaf &TDirNode::AddLeaf(const QString &name, qint64 size, FILETIME modified)
{
    TFileDetails details;
    details.Size = size;
    return AddLeaf(name, details, modified);
}

TFileLeaf &TDirNode::AddLeaf(const QString &name, const TFileDetails &details, FILETIME modified)
{
    // The extension: from the last dot on, when no '/' follows it.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot >= 0 ? qs::platform::LocaleLower(name.mid(dot)) : QString();
    const QByteArray bytes = qs::platform::EncodeFileName(name);
    return AddLeafBytes(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                        details, modified, InternExt(ext));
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

quint32 TDirNode::AppendFileEntry(std::string_view name, TExtId ext, const TFileDetails &details)
{
    const size_t size = FileEntrySize(name, ext, details);
    if (FNamesSize + size > FNamesCapacity) // grow by half at least
        ReserveNames(std::max<size_t>(size, FNamesCapacity / 2 + 16));
    const quint32 offset = FNamesSize;
    char *p = PutVarint(FNames.get() + offset, ext);
    std::memcpy(p, name.data(), name.size());
    p[name.size()] = '\0';
    PutSizes(p + name.size() + 1, details, FFlags & kShowsDiskSizes);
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
    if (FExtra) {
        if (FExtra->IsEmpty())
            FExtra.reset();
        else
            FExtra->Skipped.shrink_to_fit();
    }
}

TFileLeaf &TDirNode::AddLeafBytes(std::string_view name, qint64 size, FILETIME modified, TExtId ext)
{
    TFileDetails details;
    details.Size = size;
    return AddLeafBytes(name, details, modified, ext);
}

TFileLeaf &TDirNode::AddLeafBytes(std::string_view name, const TFileDetails &details,
                                  FILETIME modified, TExtId ext)
{
    if (name.size() > 0xFFFF)
        throw std::length_error("file name too long for the scan model");
    if (name.find('\0') != std::string_view::npos)
        throw std::invalid_argument("file name with a 0 byte");
    TFileLeaf leaf;
    leaf.FParentId = FId;
    leaf.FNameOffset = AppendFileEntry(name, ext, details);
    leaf.Size = details.AtAnotherName && !(FFlags & kEveryName) ? 0
                : FFlags & kShowsDiskSizes                      ? details.DiskSize
                                                                : details.Size;
    leaf.ModifiedFT = modified;
    Leaves.push_back(leaf);
    TotalSize = SaturatingAdd(TotalSize, leaf.Size);
    TotalFiles += 1;
    return Leaves.back();
}

TDirNode &TDirNode::AddChild(std::unique_ptr<TDirNode> child)
{
    if (child->FParent)
        throw std::logic_error("the folder has a parent already");
    const QString name = child->Name();
    if (child->FExtra && child->FExtra->BasePath) {
        QString derived = FullPath();
        if (!derived.endsWith(u'/'))
            derived += u'/';
        derived += name;
        if (derived == *child->FExtra->BasePath)
            child->FExtra->BasePath.reset();
    }
    const QByteArray bytes = qs::platform::EncodeFileName(name);
    child->FNameOffset =
        AppendFolderName(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (child->FExtra)
        child->FExtra->OwnName.reset();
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

// --- Size choice and hard links ------------------------------------------------

namespace {

constexpr quint8 kChoiceFlags = 3; // kShowsDiskSizes | kEveryName

// A plain leaf's other size as its varint holds it; held at what the width can
// carry (only a Size set by hand can pass it).
quint64 FittedOther(quint64 other, size_t width)
{
    const unsigned bits = unsigned(7 * width - 1);
    return bits >= 64 ? other : std::min(other, (quint64(1) << bits) - 1);
}

} // namespace

void ApplySizeChoice(TDirNode &root, TSizeChoice choice)
{
    const quint8 target =
        quint8((choice.Kind == TSizeKind::OnDisk ? TDirNode::kShowsDiskSizes : 0) |
               (choice.EveryName ? TDirNode::kEveryName : 0));
    const bool toDisk = choice.Kind == TSizeKind::OnDisk;
    // Sub-folders first: a folder's total needs its sub-folders' new totals.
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
        qint64 total = 0;
        const quint8 state = node.FFlags & kChoiceFlags;
        if (state != target) {
            const bool showsDisk = state & TDirNode::kShowsDiskSizes;
            for (TFileLeaf &leaf : node.Leaves) {
                char *sizes = const_cast<char *>(SizesOf(node.FNames.get() + leaf.FNameOffset));
                const TSizes s = ReadSizes(sizes, leaf.Size, showsDisk);
                leaf.Size = WeightOf(s, choice);
                if (s.Plain && showsDisk != toDisk) {
                    const quint64 other =
                        toDisk ? quint64(s.Details.Size) : quint64(s.Details.DiskSize / 512);
                    PutPaddedVarint(sizes, FittedOther(other, s.Width) << 1, s.Width);
                }
                total = SaturatingAdd(total, leaf.Size);
            }
            node.FFlags = quint8((node.FFlags & ~kChoiceFlags) | target);
        } else {
            for (const TFileLeaf &leaf : node.Leaves)
                total = SaturatingAdd(total, leaf.Size);
        }
        for (const auto &child : node.Children)
            total = SaturatingAdd(total, child->TotalSize);
        node.TotalSize = total;
    }
}

void CountHardLinksOnce(std::vector<TLeafRef> &names, bool subtreeTotals)
{
    struct TName
    {
        quint64 Device;
        quint64 Inode;
        // The path below the top as a key that sorts in path order: the names
        // of the folders and the file's own, as bytes, each ended by a 0 (which
        // sorts before every byte of a name).
        std::string Key;
        TLeafRef Ref;
    };
    std::vector<TName> linked;
    linked.reserve(names.size());
    std::vector<std::string_view> parts;
    for (const TLeafRef &ref : names) {
        const TDirNode &folder = *ref.Folder;
        const TFileLeaf &leaf = folder.Leaves[ref.Index];
        const TSizes s =
            ReadSizes(SizesOf(leaf.Entry()), leaf.Size, folder.FFlags & TDirNode::kShowsDiskSizes);
        if (s.Plain || s.Details.Links <= 1)
            continue;
        parts.clear();
        for (const TDirNode *node = &folder; node->FParent; node = node->FParent)
            parts.push_back(node->NameBytes());
        std::string key;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            key.append(*it);
            key.push_back('\0');
        }
        key.append(leaf.NameBytes());
        linked.push_back({s.Details.Device, s.Details.Inode, std::move(key), ref});
    }
    std::sort(linked.begin(), linked.end(), [](const TName &a, const TName &b) {
        if (a.Device != b.Device)
            return a.Device < b.Device;
        if (a.Inode != b.Inode)
            return a.Inode < b.Inode;
        return a.Key < b.Key;
    });
    for (size_t i = 0; i < linked.size(); ++i) {
        const bool first = i == 0 || linked[i].Device != linked[i - 1].Device ||
                           linked[i].Inode != linked[i - 1].Inode;
        TDirNode &folder = *linked[i].Ref.Folder;
        TFileLeaf &leaf = folder.Leaves[linked[i].Ref.Index];
        const TSizes s =
            ReadSizes(SizesOf(leaf.Entry()), leaf.Size, folder.FFlags & TDirNode::kShowsDiskSizes);
        char *flags = const_cast<char *>(s.Flags);
        *flags = char(first ? (*flags & ~kAtAnotherName) : (*flags | kAtAnotherName));
        const qint64 weight = WeightOf(
            ReadSizes(SizesOf(leaf.Entry()), leaf.Size, folder.FFlags & TDirNode::kShowsDiskSizes),
            folder.SizeChoice());
        const qint64 change = weight - leaf.Size;
        if (change == 0)
            continue;
        leaf.Size = weight;
        for (TDirNode *node = &folder; node; node = subtreeTotals ? node->FParent : nullptr)
            node->TotalSize = SaturatingAdd(node->TotalSize, change);
    }
    names.clear();
}

qint64 CountUnreadableFolders(const TDirNode &root)
{
    qint64 count = 0;
    std::vector<const TDirNode *> stack{&root};
    while (!stack.empty()) {
        const TDirNode *node = stack.back();
        stack.pop_back();
        count += node->ReadFailed() ? 1 : 0;
        for (const auto &child : node->Children)
            stack.push_back(child.get());
    }
    return count;
}
