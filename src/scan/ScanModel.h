// The in-memory model of one scan.
//
// TScanContext carries the options and the cancellation flag from the window to
// the scanner. TDirNode is a folder with its subtree totals, its sub-folders and
// its own files (TFileLeaf); the per-extension counters of its subtree
// (TExtStats) are counted when asked for. A node owns everything below it; every
// other structure in the program holds plain pointers into the tree and is
// cleared before the tree.
//
// Memory is the design constraint here: disks hold millions of files, so a leaf
// is 24 bytes and stores no strings of its own. Its folder is a 32-bit id (see
// FolderIds.h); its name lives as the kernel's bytes in a buffer of its folder,
// after its extension's id (an id into a process-wide table of interned
// extension texts); its full path is derived from the folder, and its local time
// is converted from the file time when asked for. The accessors Name(),
// FullPath(), Ext(), Parent() and GetModifiedDateTime() give the values back. A
// folder's name lives in its parent's buffer as well (a folder without a parent
// keeps its own), and its FullPath() is derived from its ancestors (a scan's
// root keeps the path it was scanned under). A folder keeps no table of
// extensions either: a table per folder for its whole subtree costs more than
// the files themselves on a deep tree, and the views ask for one folder's only.
//
// Sizes add with saturation: a total that would pass 2^63-1 bytes stays there
// (sparse files can claim any size).
#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using qs::platform::FILETIME;
using qs::platform::FileTimeToLocalDateTime;
using qs::platform::TDateTime;

class TDirNode;

// a + b for sizes and counts, held at the largest (or smallest) qint64 instead
// of overflowing.
inline qint64 SaturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// a * b for non-negative sizes and counts, held at the largest qint64.
inline qint64 SaturatingMul(qint64 a, qint64 b)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(a, b, &product))
        return std::numeric_limits<qint64>::max();
    return product;
}

// ---------------------------------------------------------------------------
// Scan options and cancellation.
class TScanContext
{
public:
    void Cancel() { FCancelled.exchange(1, std::memory_order_seq_cst); }
    bool IsCancelled() const { return FCancelled.load(std::memory_order_seq_cst) != 0; }

    bool ExcludeModifiedBefore = false;
    TDateTime ModifiedBefore = 0;
    bool ExcludeLessThan = false;
    qint64 LessThanBytes = 0;
    bool ExcludePattern = false;
    QString Pattern;
    QStringList PatternMasks;

private:
    std::atomic<int> FCancelled{0};
};

// ---------------------------------------------------------------------------
// Interned extension texts. Ids are dense and never reused; a text, once
// interned, lives until the process ends, so ids may be read from any thread
// that was handed a tree. Id 0 is the empty extension.
using TExtId = quint32;
TExtId InternExt(const QString &text);
const QString &ExtText(TExtId id);
// Id of the extension key: the locale-lowered text, "(none)" for an empty one.
TExtId ExtKeyId(const QString &ext);

struct TExtStat
{
    qint64 Bytes = 0;
    qint64 Files = 0;
};

struct TExtStatPair
{
    QString Ext;
    qint64 Bytes = 0;
    qint64 Files = 0;
};

// Per-extension counters of a subtree. Stored as a vector sorted by key id: a
// folder typically has a handful of extensions, and a flat vector costs a
// fraction of a hash map per folder.
class TExtStats
{
public:
    struct Entry
    {
        TExtId Key = 0;
        TExtStat Stat;
    };

    // Counts one file; the key is the extension key of AExt.
    void AddFile(const QString &AExt, qint64 ASize);
    // Counts one file under an already normalised key id.
    void AddFileKey(TExtId key, qint64 ASize);
    // Adds every counter of Src; nullptr changes nothing.
    void MergeFrom(const TExtStats *Src);
    std::vector<TExtStatPair> ToSortedArrayByBytesDesc() const;

    // Counters of one key text ("(none)", ".txt"); false when absent.
    bool Find(const QString &key, TExtStat &out) const;
    const std::vector<Entry> &Entries() const { return FEntries; }
    size_t Count() const { return FEntries.size(); }
    bool IsEmpty() const { return FEntries.empty(); }

    // Replaces the content with unsorted entries that may repeat keys: they are
    // sorted and summed. Used to merge many sub-folders in one pass.
    void AssignCombined(std::vector<Entry> &&entries);

private:
    std::vector<Entry> FEntries;
};

// ---------------------------------------------------------------------------
// One accepted file. Lives inside its folder's Leaves vector.
class TFileLeaf
{
public:
    QString Name() const;
    // The name exactly as the kernel listed it.
    std::string_view NameBytes() const;
    QString FullPath() const;
    // The extension from the last dot on, lower-cased; empty when the name has none.
    const QString &Ext() const { return ExtText(ExtId()); }
    TExtId ExtId() const;
    TDirNode *Parent() const;
    // Asks the processor to fetch the name (and the extension's id before it)
    // ahead of use, without waiting for it: a walk in size order meets the names
    // scattered over memory. Reads the folder node, which should be fetched first.
    void PrefetchName() const;

    // The local last-write time (0 for none), converted from ModifiedFT.
    TDateTime GetModifiedDateTime() const { return FileTimeToLocalDateTime(ModifiedFT); }

    qint64 Size = 0;
    FILETIME ModifiedFT = 0;

private:
    friend class TDirNode;
    friend class TDiskScanner;
    // Where the leaf's entry starts in its folder's names.
    const char *Entry() const;

    quint32 FParentId = 0; // the folder's id; 0 for none
    quint32 FNameOffset = 0;
};

// A leaf is what a million files cost most of: keep it at 24 bytes.
static_assert(sizeof(TFileLeaf) == 24);

// ---------------------------------------------------------------------------
// One folder and its subtree.
class TDirNode
{
public:
    TDirNode();
    ~TDirNode();
    TDirNode(const TDirNode &) = delete;
    TDirNode &operator=(const TDirNode &) = delete;

    // A folder node for a path as the scanner makes it: Name() from the path,
    // TotalDirs 1. The node keeps the path until it is added under a parent
    // whose path plus its Name() gives the same path.
    static std::unique_ptr<TDirNode> MakeFolder(const QString &fullPath);
    // A sub-folder node known only by its name (its path comes from its parent;
    // no 0 character in it).
    static std::unique_ptr<TDirNode> MakeChildFolder(const QString &name);

    // Appends a file to this folder and counts it in this node's totals (not in
    // the ancestors': build trees bottom-up).
    TFileLeaf &AddLeaf(const QString &name, qint64 size, FILETIME modified = 0);
    // The same for a name given as the kernel's bytes (at most 65535 of them, no
    // 0 byte), with the id of its lower-cased extension already worked out:
    // readers that add millions of files look it up once per distinct extension
    // instead of once per file.
    TFileLeaf &AddLeafBytes(std::string_view name, qint64 size, FILETIME modified, TExtId ext);
    // Appends a finished sub-folder and adds its totals to this node; the
    // sub-folder's storage is trimmed to its size.
    TDirNode &AddChild(std::unique_ptr<TDirNode> child);

    // The per-extension counters of the whole subtree, counted now: time in
    // proportion to the subtree's files.
    TExtStats ExtStats() const;

    TDirNode *Parent() const { return FParent; }
    // The folder's path without a trailing '/' (except the root "/").
    QString FullPath() const;
    // True when the node keeps its own path (a scan's root); otherwise its path
    // is its parent's path, a '/' unless that ends in one, and Name().
    bool HasOwnPath() const { return FBasePath || !FParent; }

    // The folder's name: the last part of its path ("/" for the root), or the
    // name it was given.
    QString Name() const;
    // Names a folder that has no parent (a root that stands for several).
    void SetName(const QString &name);
    // The name's bytes as the kernel listed them, kept in the parent's buffer;
    // only for a node with a parent.
    std::string_view NameBytes() const { return FParent->FNames.get() + FNameOffset; }

    qint64 TotalSize = 0;
    qint64 TotalFiles = 0;
    qint64 TotalDirs = 0;
    std::vector<std::unique_ptr<TDirNode>> Children;
    std::vector<TFileLeaf> Leaves;

private:
    friend class TFileLeaf;
    friend class TDiskScanner;
    void AppendFullPath(QString &out) const;
    // Room for `bytes` more bytes of names (see FileEntrySize).
    void ReserveNames(size_t bytes);
    // Appends a file's entry to the names; returns where it starts.
    quint32 AppendFileEntry(std::string_view name, TExtId ext);
    // Appends a sub-folder's name (its bytes and a 0); returns where it starts.
    quint32 AppendFolderName(std::string_view name);
    void TrimStorage();

    TDirNode *FParent = nullptr;
    // Set on nodes whose path is not their parent's path plus their name (scan roots).
    std::unique_ptr<QString> FBasePath;
    // The name of a node without a parent, when it was given one.
    std::unique_ptr<QString> FOwnName;
    // The names of the leaves and sub-folders. A leaf's entry: the extension's
    // id, 7 bits a byte with the top bit set on all bytes but the last, then the
    // name as the kernel's bytes and a 0. A sub-folder's: its name and a 0.
    std::unique_ptr<char[]> FNames;
    quint32 FNamesSize = 0;
    quint32 FNamesCapacity = 0;
    quint32 FId = 0;         // this node's id, for its leaves
    quint32 FNameOffset = 0; // of the name in the parent's buffer
};

// A folder costs a node besides its buffers: keep it in a 128-byte block.
static_assert(sizeof(TDirNode) <= 120);

// The bytes a file's entry takes in its folder's names.
size_t FileEntrySize(std::string_view name, TExtId ext);

// The folder name of a path: the text after the last '/'; the path itself when
// that is empty (the root "/").
QString FolderNameOfPath(const QString &fullPath);
