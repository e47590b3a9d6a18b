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
// Sizes as Linux counts them. A file has an apparent size (st_size) and a size
// on disk (st_blocks x 512); a leaf's `Size` and a folder's `TotalSize` hold the
// one the user chose to see (TSizeChoice, applied by ApplySizeChoice in
// TreeShaping.h), and the other one is kept in the leaf's entry of its folder's
// names, so every view reads one field and a switch rewrites it in place. A
// file whose inode has several names (hard links) is counted once: the name
// first in path order carries its bytes, the others keep their sizes in their
// entries but weigh 0 in `Size` (unless the choice counts every name). A tree
// fresh from the scanner or a reader shows apparent sizes, each inode once.
// Entries that no view shows (symbolic links, excluded files, mount points,
// entries that could not be read) and a folder's own sizes are kept as well,
// so that a saved scan can be written out with everything it was read with.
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
// Which size every view shows: the apparent size (st_size, the default) or the
// size on disk (st_blocks x 512); and whether a file with several names weighs
// at each of them (as on Windows) or only at its first (as du counts).
enum class TSizeKind : quint8 { Apparent, OnDisk };

struct TSizeChoice
{
    TSizeKind Kind = TSizeKind::Apparent;
    bool EveryName = false;
    bool operator==(const TSizeChoice &) const = default;
};

// What is known of a file besides its name and date.
struct TFileDetails
{
    qint64 Size = 0;     // apparent size (st_size)
    qint64 DiskSize = 0; // what it occupies (st_blocks x 512); 0 when unknown
    quint64 Links = 1;   // names of its inode (st_nlink)
    quint64 Device = 0;  // the inode's identity; kept only for Links > 1
    quint64 Inode = 0;
    // The file-type bits of st_mode (mask 0170000): 0100000 a regular file,
    // 0010000 a pipe, 0140000 a socket, 0020000 and 0060000 device nodes; 0
    // when only known not to be a regular file.
    quint32 Type = kRegularFile;
    // A hard link whose bytes another name carries (see CountHardLinksOnce).
    bool AtAnotherName = false;

    static constexpr quint32 kRegularFile = 0100000;
    static constexpr quint32 kTypeMask = 0170000;
    bool IsRegular() const { return Type == kRegularFile; }
};

// Entries that no view shows and no total counts, kept so that a saved scan is
// written with them: what the scan met and left out, and why.
enum class TSkippedKind : quint8 {
    Link,            // a symbolic link
    Special,         // an entry that is not a regular file, of unknown kind
    Excluded,        // left out by the user's filters (a mask, a size, a date)
    OtherFileSystem, // a mount point
    KernelFileSystem,
    FirmLink,
    Unreadable, // could not be examined
};

struct TSkippedEntry
{
    TSkippedKind Kind = TSkippedKind::Excluded;
    std::string Name; // the kernel's bytes
    qint64 Size = 0;
    qint64 DiskSize = 0;
};

// A file by its folder and its place among the folder's leaves.
struct TLeafRef
{
    TDirNode *Folder = nullptr;
    quint32 Index = 0;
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

    // Both sizes, the links and the kind of the file, whatever is shown.
    TFileDetails Details() const;
    // The file's own size of one kind, also for a name that weighs nothing.
    qint64 SizeOf(TSizeKind kind) const;
    // Whether its inode has other names (hard links).
    bool IsHardLink() const;
    // A hard link whose bytes another name of the same inode carries: it
    // weighs 0 unless every name is counted.
    bool CountedAtAnotherName() const;

    // The size shown, and the weight in every total: see the top of this file.
    qint64 Size = 0;
    FILETIME ModifiedFT = 0;

private:
    friend class TDirNode;
    friend class TDiskScanner;
    friend void ApplySizeChoice(TDirNode &root, TSizeChoice choice);
    friend void CountHardLinksOnce(std::vector<TLeafRef> &names, bool subtreeTotals);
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
    // the ancestors': build trees bottom-up). A size alone is an apparent size
    // whose size on disk is not known (0).
    TFileLeaf &AddLeaf(const QString &name, qint64 size, FILETIME modified = 0);
    TFileLeaf &AddLeaf(const QString &name, const TFileDetails &details, FILETIME modified = 0);
    // The same for a name given as the kernel's bytes (at most 65535 of them, no
    // 0 byte), with the id of its lower-cased extension already worked out:
    // readers that add millions of files look it up once per distinct extension
    // instead of once per file. The leaf weighs what the node's SizeChoice()
    // shows; a file with several names weighs until CountHardLinksOnce runs.
    TFileLeaf &AddLeafBytes(std::string_view name, qint64 size, FILETIME modified, TExtId ext);
    TFileLeaf &AddLeafBytes(std::string_view name, const TFileDetails &details, FILETIME modified,
                            TExtId ext);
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
    bool HasOwnPath() const;

    // The folder's name: the last part of its path ("/" for the root), or the
    // name it was given.
    QString Name() const;
    // Names a folder that has no parent (a root that stands for several).
    void SetName(const QString &name);
    // The name's bytes as the kernel listed them, kept in the parent's buffer;
    // only for a node with a parent.
    std::string_view NameBytes() const { return FParent->FNames.get() + FNameOffset; }

    // The sizes the folder itself takes (its own inode, never in TotalSize);
    // written to saved scans, which count them as other tools do.
    void SetOwnSizes(qint64 size, qint64 diskSize);
    qint64 OwnSize() const { return FOwnSize; }
    qint64 OwnDiskSize() const { return qint64(FOwnBlocks) * 512; }
    // The folder could not be opened or listed whole.
    bool ReadFailed() const { return FFlags & kReadFailed; }
    void SetReadFailed() { FFlags |= kReadFailed; }
    // The device of a scan's top folder (0 when unknown).
    quint64 Device() const;
    void SetDevice(quint64 device);
    // What the sizes of this folder's files and its totals show.
    TSizeChoice SizeChoice() const;

    // Entries met in this folder that the tree leaves out (see TSkippedEntry).
    void AddSkippedEntry(TSkippedKind kind, std::string_view name, qint64 size = 0,
                         qint64 diskSize = 0);
    std::vector<TSkippedEntry> SkippedEntries() const;
    bool HasSkippedEntries() const;

    qint64 TotalSize = 0;
    qint64 TotalFiles = 0;
    qint64 TotalDirs = 0;
    std::vector<std::unique_ptr<TDirNode>> Children;
    std::vector<TFileLeaf> Leaves;

private:
    friend class TFileLeaf;
    friend class TDiskScanner;
    friend void ApplySizeChoice(TDirNode &root, TSizeChoice choice);
    friend void CountHardLinksOnce(std::vector<TLeafRef> &names, bool subtreeTotals);
    struct TExtra;
    TExtra &Extra();
    void AppendFullPath(QString &out) const;
    // Room for `bytes` more bytes of names (see FileEntrySize).
    void ReserveNames(size_t bytes);
    // Appends a file's entry to the names; returns where it starts.
    quint32 AppendFileEntry(std::string_view name, TExtId ext, const TFileDetails &details);
    // Appends a sub-folder's name (its bytes and a 0); returns where it starts.
    quint32 AppendFolderName(std::string_view name);
    void TrimStorage();

    enum : quint8 {
        kShowsDiskSizes = 1, // leaves' Size hold disk sizes
        kEveryName = 2,      // every name of a hard-linked file weighs
        kReadFailed = 4,
    };

    TDirNode *FParent = nullptr;
    // What few folders have: the path of a node whose path is not its parent's
    // path plus its name (scan roots), the name of a node without a parent,
    // skipped entries, a device.
    std::unique_ptr<TExtra> FExtra;
    // The names of the leaves and sub-folders. A leaf's entry: the extension's
    // id, 7 bits a byte with the top bit set on all bytes but the last, then the
    // name as the kernel's bytes and a 0, then its sizes (see ScanModel.cpp). A
    // sub-folder's: its name and a 0.
    std::unique_ptr<char[]> FNames;
    quint32 FNamesSize = 0;
    quint32 FNamesCapacity = 0;
    quint32 FId = 0;             // this node's id, for its leaves
    quint32 FNameOffset = 0;     // of the name in the parent's buffer
    quint32 FOwnSize = 0;        // held at 2^32-1
    quint32 FOwnBlocks : 24 = 0; // of 512 bytes, held at 2^24-1
    quint32 FFlags : 8 = 0;
};

// A folder costs a node besides its buffers: keep it in a 128-byte block.
static_assert(sizeof(TDirNode) <= 120);

// The bytes a file's entry takes in its folder's names.
size_t FileEntrySize(std::string_view name, TExtId ext, const TFileDetails &details);

// Decides which name of each hard-linked file carries its bytes: of the names
// given (every name whose file has more than one), the first in path order
// (names compared component by component, as bytes) of each inode; the others
// are marked CountedAtAnotherName and, where a folder counts each inode once,
// their Size becomes 0 and is taken off their folder's TotalSize, and off its
// ancestors' too when `subtreeTotals` (totals already added up). Links are
// told apart by device and inode. `names` is emptied.
void CountHardLinksOnce(std::vector<TLeafRef> &names, bool subtreeTotals);

// Makes every leaf's Size and every folder's TotalSize in the tree show what
// `choice` says (see the top of this file): a pass over every file, which
// rewrites each file's other size in place. Nothing may read the tree meanwhile.
void ApplySizeChoice(TDirNode &root, TSizeChoice choice);

// The folders of a tree that could not be read.
qint64 CountUnreadableFolders(const TDirNode &root);

// The folder name of a path: the text after the last '/'; the path itself when
// that is empty (the root "/").
QString FolderNameOfPath(const QString &fullPath);
