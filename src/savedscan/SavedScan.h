// Saved scans: a scan result written to a file and read back, here or on another
// machine, in the JSON export format that ncdu and gdu also write and read
// (format 1.2 with extended information).
//
// Reading builds the same TDirNode tree the disk scanner makes, through the
// model's public interface, and keeps what that tree keeps: files with their
// apparent size ("asize") and last-write time ("mtime"), folders as they are
// nested. What the scanner leaves out is left out here too: symbolic links and
// other entries marked "notreg" (unless their "mode" says they are not links),
// entries marked "excluded", and files whose information could not be read.
// Hard links count every time they are met, as in a scan. Names are the raw
// bytes of the file (not necessarily UTF-8) and come out as the program's
// surrogate-escaped names, so nothing of them is lost.
//
// Both directions stream: the reader holds a fixed-size buffer and the folders
// that are open on the path from the top, never the document; the writer holds
// a fixed-size buffer. A file compressed with gzip is recognised by its first
// bytes and read through zlib; a written file is compressed when its name ends
// in ".gz".
//
// A file that is not a saved scan, or is damaged, gives ESavedScanError with
// the byte offset (in the uncompressed data) where the problem was found, and
// no tree at all: nothing is shown half-read.
#pragma once

#include "scan/ScanModel.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qs::savedscan {

// The deepest nesting of folders a saved scan may have. The disk scanner is
// held to chains of this depth; deeper files are refused before they cost
// memory, rather than handed to views that were never tried on them.
constexpr int kMaxFolderDepth = 100000;
// The longest name of a file or folder, in bytes. Real names are at most 255
// bytes on Linux (a few hundred on other systems); the limit keeps a damaged
// file from growing one name without bound.
constexpr size_t kMaxNameBytes = 4096;
// The longest path of the top folder, in bytes.
constexpr size_t kMaxRootPathBytes = 65536;

// The name of the synthetic top of an "All Drives" result: its sub-folders are
// the drives, each named by its full path.
inline QString AllDrivesRootName()
{
    return QStringLiteral("(All Drives)");
}

class ESavedScanError : public std::runtime_error
{
public:
    // What went wrong, for a message in the user's own language; Message()
    // says it in detail, in English.
    enum class TKind {
        Damaged,            // the data breaks the format at Offset()
        CannotOpen,         // the file cannot be opened (Detail(): the system's reason)
        CannotRead,         // reading the file failed (Detail(): the system's reason)
        Truncated,          // the data ends at Offset(), before the saved scan does
        Empty,              // there is no data at all (or only white space)
        NotASavedScan,      // the data does not begin as a saved scan
        UnsupportedVersion, // a format version this reader does not know (Detail(): it)
    };

    // `offset` is the byte offset in the uncompressed data, or -1 when the
    // problem has no place in the data (the file cannot be opened or written).
    ESavedScanError(const QString &message, qint64 offset, TKind kind = TKind::Damaged,
                    const QString &detail = {});
    // The problem without its place.
    const QString &Message() const { return FMessage; }
    qint64 Offset() const { return FOffset; }
    TKind Kind() const { return FKind; }
    const QString &Detail() const { return FDetail; }
    // The problem and its place, as shown to the user.
    QString Text() const;

private:
    QString FMessage;
    qint64 FOffset;
    TKind FKind;
    QString FDetail;
};

// A saved scan too large for the memory left: a small compressed file can hold
// tens of millions of entries. Thrown before the process runs out (the tree read
// so far is freed); `Entries` is the count of files and folders read by then.
class ESavedScanTooLarge : public ESavedScanError
{
public:
    explicit ESavedScanTooLarge(qint64 entries);
    qint64 Entries() const { return FEntries; }

private:
    qint64 FEntries;
};

// How much memory a tree read from a saved scan may take. The reader watches the
// memory left to the process (qs::platform::AvailableMemoryBytes) while the tree
// grows, and stops with ESavedScanTooLarge while there is still room for
// `BytesPerEntry` more for every file and folder read (what the program builds
// from the tree afterwards) and `ReserveBytes` besides. A failed allocation
// while reading ends the same way.
struct TMemoryBudget
{
    qint64 BytesPerEntry = 0;
    qint64 ReserveBytes = 64LL << 20;
};

// What a saved scan says about itself.
struct TSavedScanInfo
{
    QString ProgName;     // the program that wrote it ("quiltspan", "ncdu", "gdu")
    QString ProgVersion;  // its version
    qint64 Timestamp = 0; // when it was scanned: seconds since 1970 UTC, 0 when unknown
};

struct TSavedScan
{
    std::unique_ptr<TDirNode> Root; // nullptr only when reading was cancelled
    TSavedScanInfo Info;
};

// Progress while reading: bytes of the file consumed so far and the file's size
// (-1 when unknown, as for a pipe), the files and folders read into the tree so
// far. Returning false cancels the reading.
using TReadProgress = std::function<bool(qint64 done, qint64 total, qint64 files, qint64 folders)>;

// Where a saved scan is read from: the bytes of the uncompressed data in pieces.
class TByteSource
{
public:
    virtual ~TByteSource() = default;
    // Up to `capacity` bytes; 0 at the end. Throws ESavedScanError on failure.
    virtual size_t Read(char *buffer, size_t capacity) = 0;
    // Bytes of the underlying file consumed so far (compressed bytes for a
    // compressed file) and its size, -1 when unknown; for progress only.
    virtual qint64 Consumed() const = 0;
    virtual qint64 Total() const = 0;
};

// Where a saved scan is written to.
class TByteSink
{
public:
    virtual ~TByteSink() = default;
    // Throws ESavedScanError on failure.
    virtual void Write(const char *data, size_t size) = 0;
    // Completes the output (the compressed stream's end, the file in place).
    virtual void Finish() = 0;
};

// Reads a saved scan from a file, plain or compressed with gzip; "-" is the
// standard input.
TSavedScan ReadSavedScan(const QString &path, const TReadProgress &progress = {},
                         const TMemoryBudget &budget = {});
// Reads a saved scan from any source, plain or compressed with gzip.
TSavedScan ReadSavedScan(TByteSource &source, const TReadProgress &progress = {},
                         const TMemoryBudget &budget = {});
// Several saved scans as one result, as "(All Drives)" shows drives: a top
// named like that, which counts no folder of its own, and beneath it the top
// folder of each scan (or each drive of a saved "(All Drives)" result), in the
// order of `paths`; `Infos` holds what each file says about itself, in the same
// order. One path gives its scan as ReadSavedScan does. A file that fails names
// itself in the error; a cancelled reading gives no tree.
struct TSavedScanSet
{
    std::unique_ptr<TDirNode> Root;
    std::vector<TSavedScanInfo> Infos;
};
TSavedScanSet ReadSavedScans(const QStringList &paths, const TReadProgress &progress = {},
                             const TMemoryBudget &budget = {});
// Reads a saved scan held in memory, plain or compressed (tests, fuzzing).
TSavedScan ReadSavedScanFromMemory(std::string_view data);

// Writes `root` and everything below it. `info.Timestamp` is kept as the time
// of the scan; the program's own name and version are written as the writer.
// The file is compressed with gzip when its name ends in ".gz"; "-" is the
// standard output (never compressed). The file appears under its name only
// once it is complete.
void WriteSavedScan(const TDirNode &root, const QString &path, const TSavedScanInfo &info);
void WriteSavedScan(const TDirNode &root, TByteSink &sink, const TSavedScanInfo &info);
// The file a saved scan will be written to, opened ahead (so that a long scan
// does not end in "cannot write"): a temporary file beside it until the writer
// finishes, compressed when the name ends in ".gz". A symbolic link at `path`
// is replaced, never written through; a target that is not a regular file is
// refused. Throws ESavedScanError when it cannot be written.
std::unique_ptr<TByteSink> OpenSavedScanFile(const QString &path);
// The whole saved scan as bytes (tests).
std::string WriteSavedScanToMemory(const TDirNode &root, const TSavedScanInfo &info);

} // namespace qs::savedscan
