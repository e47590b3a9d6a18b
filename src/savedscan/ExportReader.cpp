// Reading a saved scan: the grammar of the export format on top of TJsonInput,
// and the tree built as the folders close.
//
// The folders open on the path from the top are the only state besides the
// input buffer: a folder's node is made when its array opens, gets its files as
// they come, and is handed to its parent (which adds its totals) when the array
// closes. So the tree comes out bottom-up exactly as the disk scanner builds it,
// and memory is the model's own plus the bounded buffers.
#include "ByteStreams.h"
#include "JsonInput.h"
#include "SavedScan.h"
#include "platform/FileNames.h"
#include "platform/ResourceUse.h"
#include "platform/TextKeys.h"

#include <QDateTime>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>

namespace qs::savedscan {

namespace {

constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;
constexpr quint64 kTicksPerSecond = 10000000ULL;
// Nesting allowed inside values that are skipped (metadata, unknown keys).
constexpr int kMaxValueDepth = 64;
// Keys longer than this are no key the reader knows; they are skipped.
constexpr size_t kMaxKeyBytes = 32;
constexpr size_t kMaxMetadataText = 256;
// File-type bits of "mode" (st_mode): a symbolic link.
constexpr quint64 kModeTypeMask = 0170000;
constexpr quint64 kModeLink = 0120000;

class TCancelled
{
};

// Everything an entry's object says that the model keeps or that decides
// whether the entry is kept.
struct TInfo
{
    std::string name;
    bool hasName = false;
    qint64 start = 0;      // offset of the '{'
    qint64 nameOffset = 0; // offset of the name's string
    qint64 asize = 0;
    qint64 dsize = 0;
    qint64 mtime = 0;
    bool hasMtime = false;
    bool notreg = false;
    bool readError = false;
    bool excluded = false;
    TSkippedKind excludedAs = TSkippedKind::Excluded;
    bool hasMode = false;
    quint64 mode = 0;
    bool hasDev = false;
    quint64 dev = 0;
    bool hasIno = false;
    quint64 ino = 0;
    bool hlnkc = false;
    quint64 nlink = 0;

    void Reset()
    {
        hasName = false;
        asize = dsize = 0;
        hasMtime = false;
        notreg = readError = excluded = hasMode = hasDev = hasIno = hlnkc = false;
        excludedAs = TSkippedKind::Excluded;
        nlink = 0;
    }
};

// The kind of an "excluded" reason.
TSkippedKind ExcludedKind(std::string_view reason)
{
    if (reason == "otherfs" || reason == "othfs")
        return TSkippedKind::OtherFileSystem;
    if (reason == "kernfs")
        return TSkippedKind::KernelFileSystem;
    if (reason == "frmlnk")
        return TSkippedKind::FirmLink;
    return TSkippedKind::Excluded;
}

struct TStringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class TExportReader
{
public:
    // With `into`, the top folder (or each drive of an "(All Drives)" top) is
    // added to `into` as it closes, and Read gives no tree.
    TExportReader(TByteSource &source, const TReadProgress &progress, const TMemoryBudget &budget,
                  TDirNode *into = nullptr)
        : FInto(into),
          FIn(source,
              [this, &source, &progress]() {
                  if (progress && !progress(source.Consumed(), source.Total(), FFiles, FFolders))
                      throw TCancelled();
              }),
          FBudget(budget)
    {
    }

    qint64 Entries() const { return FFiles + FFolders; }

    TSavedScan Read()
    {
        TSavedScan result;
        ReadMajorVersion();
        FIn.Expect(',', "','");
        ReadInteger("the minor version", 0, 10000);
        FIn.Expect(',', "','");
        ReadMetadata(result.Info);
        FIn.Expect(',', "','");
        result.Root = ReadTree();
        FIn.Expect(']', "']' at the end of the saved scan");
        if (FIn.SkipSpace() >= 0)
            FIn.Fail(QStringLiteral("data follows the end of the saved scan"));
        return result;
    }

private:
    [[noreturn]] static void JsonFail(const QString &message, qint64 offset)
    {
        TJsonInput::Fail(message, offset);
    }

    // "[" and the major version, which tell a saved scan from any other file.
    void ReadMajorVersion()
    {
        qint64 major = 0;
        qint64 majorAt = 0;
        if (FIn.SkipSpace() < 0)
            throw ESavedScanError(QStringLiteral("the data ends early: there is nothing in it"),
                                  FIn.Offset(), ESavedScanError::TKind::Empty);
        try {
            if (FIn.SkipSpace() != '[')
                FIn.FailExpected("'[' at the start of a saved scan");
            FIn.Advance();
            majorAt = FIn.Offset();
            major = ReadInteger("the major version", 0, 10000);
        } catch (const ESavedScanError &e) {
            if (e.Kind() != ESavedScanError::TKind::Damaged)
                throw;
            throw ESavedScanError(e.Message(), e.Offset(), ESavedScanError::TKind::NotASavedScan);
        }
        if (major != 1)
            throw ESavedScanError(
                QStringLiteral("unsupported format version %1 (only version 1 can be read)")
                    .arg(major),
                majorAt, ESavedScanError::TKind::UnsupportedVersion, QString::number(major));
    }

    quint64 ReadUnsigned(const char *field)
    {
        FIn.SkipSpace();
        const qint64 at = FIn.Offset();
        bool negative = false;
        quint64 magnitude = 0;
        if (FIn.ReadNumber(negative, magnitude) != TJsonInput::NumberKind::Integer ||
            (negative && magnitude != 0))
            JsonFail(QStringLiteral("\"%1\" must be a whole number of 0 or more")
                         .arg(QLatin1String(field)),
                     at);
        return magnitude;
    }

    qint64 ReadInteger(const char *field, qint64 min, qint64 max)
    {
        FIn.SkipSpace();
        const qint64 at = FIn.Offset();
        bool negative = false;
        quint64 magnitude = 0;
        if (FIn.ReadNumber(negative, magnitude) != TJsonInput::NumberKind::Integer)
            JsonFail(QStringLiteral("%1 must be a whole number").arg(QLatin1String(field)), at);
        bool fits;
        if (negative && magnitude != 0)
            fits = min < 0 && magnitude - 1 <= static_cast<quint64>(-(min + 1));
        else
            fits = magnitude <= static_cast<quint64>(max) &&
                   (min <= 0 || magnitude >= static_cast<quint64>(min));
        if (!fits)
            JsonFail(QStringLiteral("%1 is out of range").arg(QLatin1String(field)), at);
        return negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
    }

    // When the scan was made, from the metadata's "timestamp": seconds since
    // 1970 as a whole or fractional number (the format says a number; writers in
    // languages without integers write fractions), or a string that holds such
    // a number or an ISO 8601 date and time. Anything else is an unknown time
    // (0), not a reason to refuse the file: only the title shows it.
    static qint64 TimestampFromText(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        const char *end = text.data() + text.size();
        qint64 whole = 0;
        if (auto [p, ec] = std::from_chars(text.data(), end, whole); ec == std::errc() && p == end)
            return whole;
        double seconds = 0;
        if (auto [p, ec] = std::from_chars(text.data(), end, seconds);
            ec == std::errc() && p == end) {
            // Within what a 64-bit count holds (2^63 exactly is just outside).
            if (!std::isfinite(seconds) || seconds < -9.2e18 || seconds > 9.2e18)
                return 0;
            return static_cast<qint64>(std::floor(seconds));
        }
        const QDateTime when = QDateTime::fromString(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODateWithMs);
        return when.isValid() ? when.toSecsSinceEpoch() : 0;
    }

    void ReadMetadata(TSavedScanInfo &info)
    {
        FIn.Expect('{', "'{' (the metadata)");
        if (FIn.SkipSpace() == '}') {
            FIn.Advance();
            return;
        }
        std::string text;
        for (;;) {
            FIn.ReadString(FKey, kMaxKeyBytes, nullptr);
            FIn.Expect(':', "':'");
            const int c = FIn.SkipSpace();
            if ((FKey == "progname" || FKey == "progver") && c == '"') {
                FIn.ReadString(text, kMaxMetadataText, nullptr);
                (FKey == "progname" ? info.ProgName : info.ProgVersion) =
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            } else if (FKey == "timestamp" && (c == '-' || (c >= '0' && c <= '9'))) {
                info.Timestamp =
                    FIn.ReadNumberText(text, kMaxMetadataText) ? TimestampFromText(text) : 0;
            } else if (FKey == "timestamp" && c == '"') {
                FIn.ReadString(text, kMaxMetadataText, nullptr);
                info.Timestamp = TimestampFromText(text);
            } else {
                FIn.SkipValue(kMaxValueDepth);
            }
            const int next = FIn.SkipSpace();
            if (next == '}') {
                FIn.Advance();
                return;
            }
            if (next != ',')
                FIn.FailExpected("',' or '}'");
            FIn.Advance();
        }
    }

    // Reads an entry's object ('{' next).
    void ReadInfo(TInfo &info)
    {
        info.Reset();
        FIn.SkipSpace();
        info.start = FIn.Offset();
        FIn.Expect('{', "'{' (an entry)");
        if (FIn.SkipSpace() == '}') {
            FIn.Advance();
            return;
        }
        for (;;) {
            FIn.ReadString(FKey, kMaxKeyBytes, nullptr);
            FIn.Expect(':', "':'");
            if (FKey == "name") {
                FIn.SkipSpace();
                info.nameOffset = FIn.Offset();
                FIn.ReadString(info.name, kMaxRootPathBytes, "a name longer than 65536 bytes");
                info.hasName = true;
            } else if (FKey == "asize") {
                info.asize = ReadInteger("\"asize\"", 0, std::numeric_limits<qint64>::max());
            } else if (FKey == "dsize") {
                info.dsize = ReadInteger("\"dsize\"", 0, std::numeric_limits<qint64>::max());
            } else if (FKey == "dev" || FKey == "ino" || FKey == "nlink") {
                const quint64 value = ReadUnsigned(FKey.c_str());
                if (FKey == "dev") {
                    info.dev = value;
                    info.hasDev = true;
                } else if (FKey == "ino") {
                    info.ino = value;
                    info.hasIno = true;
                } else {
                    info.nlink = value;
                }
            } else if (FKey == "hlnkc") {
                info.hlnkc = FIn.ReadBool("hlnkc");
            } else if (FKey == "mtime") {
                info.mtime = ReadInteger("\"mtime\"", std::numeric_limits<qint64>::min(),
                                         std::numeric_limits<qint64>::max());
                info.hasMtime = true;
            } else if (FKey == "mode") {
                info.mode = static_cast<quint64>(
                    ReadInteger("\"mode\"", 0, std::numeric_limits<qint64>::max()));
                info.hasMode = true;
            } else if (FKey == "notreg") {
                info.notreg = FIn.ReadBool("notreg");
            } else if (FKey == "read_error") {
                info.readError = FIn.ReadBool("read_error");
            } else if (FKey == "excluded") {
                // A reason ("pattern", "otherfs", "kernfs", "frmlnk") or, in old
                // files, a flag.
                const int c = FIn.SkipSpace();
                info.excluded = c != 'f' && c != 'n';
                if (c == '"') {
                    FIn.ReadString(FReason, kMaxKeyBytes, nullptr);
                    info.excludedAs = ExcludedKind(FReason);
                } else {
                    FIn.SkipValue(kMaxValueDepth);
                }
            } else {
                FIn.SkipValue(kMaxValueDepth);
            }
            const int c = FIn.SkipSpace();
            if (c == '}') {
                FIn.Advance();
                return;
            }
            if (c != ',')
                FIn.FailExpected("',' or '}'");
            FIn.Advance();
        }
    }

    void RequireName(const TInfo &info)
    {
        if (!info.hasName)
            JsonFail(QStringLiteral("an entry without a \"name\""), info.start);
    }

    // A name of a file or sub-folder: one path component.
    void CheckName(const TInfo &info)
    {
        RequireName(info);
        const std::string &n = info.name;
        QString problem;
        if (n.empty())
            problem = QStringLiteral("an empty name");
        else if (n == "." || n == "..")
            problem = QStringLiteral("the name \"%1\"").arg(QString::fromLatin1(n.c_str()));
        else if (n.find('/') != std::string::npos)
            problem = QStringLiteral("a name with '/' in it");
        else if (n.find('\0') != std::string::npos)
            problem = QStringLiteral("a name with a zero byte in it");
        else if (n.size() > kMaxNameBytes)
            problem = QStringLiteral("a name longer than %1 bytes").arg(kMaxNameBytes);
        if (!problem.isEmpty())
            JsonFail(problem, info.nameOffset);
    }

    // The path of the top folder, or of a drive under "(All Drives)" (which must
    // be absolute). Doubled and trailing slashes and "." steps are dropped; a
    // ".." is refused, so that the path names the folder it was written for
    // and no other. A relative path (a peer writes the folder as it was given
    // on its command line) is kept as it stands, "srv/data" or ".": it was
    // relative to a folder of the machine that scanned, which the file does not
    // name, so it is never made absolute here (the file actions take it for
    // no item of this machine).
    QString RootPath(const TInfo &info, bool mayBeRelative)
    {
        RequireName(info);
        const std::string &n = info.name;
        if (n.empty())
            JsonFail(QStringLiteral("the top folder has an empty name"), info.nameOffset);
        if (n.find('\0') != std::string::npos)
            JsonFail(QStringLiteral("a name with a zero byte in it"), info.nameOffset);
        if (n[0] != '/' && !mayBeRelative)
            JsonFail(QStringLiteral("a drive's name must be an absolute path"), info.nameOffset);
        const bool absolute = n[0] == '/';
        std::string clean;
        size_t i = 0;
        while (i < n.size()) {
            const size_t slash = n.find('/', i);
            const size_t end = slash == std::string::npos ? n.size() : slash;
            const std::string_view part(n.data() + i, end - i);
            if (part == "..")
                JsonFail(QStringLiteral("the top folder's path has \"..\" in it"), info.nameOffset);
            if (!part.empty() && part != ".") {
                if (absolute || !clean.empty())
                    clean += '/';
                clean += part;
            }
            i = end + 1;
        }
        if (clean.empty())
            clean.push_back(absolute ? '/' : '.');
        return qs::platform::DecodeFileName(clean);
    }

    std::unique_ptr<TDirNode> ReadTree()
    {
        FIn.Expect('[', "'[' (the top folder)");
        TInfo info;
        ReadInfo(info);
        RequireName(info);
        std::unique_ptr<TDirNode> root;
        const bool allDrives = info.name == "(All Drives)";
        if (allDrives) {
            root = TDirNode::MakeFolder(QString());
            root->SetName(AllDrivesRootName());
            root->TotalDirs = 0;
        } else {
            root = TDirNode::MakeFolder(RootPath(info, true));
            KeepFolderInfo(*root, info, true);
        }

        // The open folders from the top down; nullptr for one that is skipped
        // (excluded) together with everything in it. Beside them, the device
        // each one is on: a folder's "dev" holds below it until another says.
        std::vector<std::unique_ptr<TDirNode>> open;
        open.push_back(std::move(root));
        std::vector<quint64> devices{info.hasDev ? info.dev : 0};
        for (;;) {
            int c = FIn.SkipSpace();
            if (c == ']') {
                FIn.Advance();
                std::unique_ptr<TDirNode> done = std::move(open.back());
                open.pop_back();
                devices.pop_back();
                if (open.empty()) {
                    // Which name of each hard-linked file carries its bytes, now
                    // that every name is in; totals already added to `into` (the
                    // drives of an "(All Drives)" top) are mended with the rest.
                    CountHardLinksOnce(FLinked, true);
                    if (!FInto)
                        return done;
                    if (!allDrives)
                        FInto->AddChild(std::move(done));
                    return nullptr;
                }
                if (done && open.back())
                    (FInto && allDrives && open.size() == 1 ? FInto : open.back().get())
                        ->AddChild(std::move(done));
                continue;
            }
            if (c != ',')
                FIn.FailExpected("',' or ']'");
            FIn.Advance();
            TDirNode *parent = open.back().get();
            const bool underAllDrives = allDrives && open.size() == 1;
            c = FIn.SkipSpace();
            if (c == '[') {
                if (open.size() >= static_cast<size_t>(kMaxFolderDepth))
                    FIn.Fail(QStringLiteral("folders nested deeper than %1 levels")
                                 .arg(kMaxFolderDepth));
                FIn.Advance();
                ReadInfo(info);
                std::unique_ptr<TDirNode> node;
                if (underAllDrives) {
                    const QString path = RootPath(info, false);
                    if (parent && !info.excluded)
                        node = TDirNode::MakeFolder(path);
                } else {
                    CheckName(info);
                    if (parent && !info.excluded)
                        node = TDirNode::MakeChildFolder(qs::platform::DecodeFileName(info.name));
                    else if (parent)
                        parent->AddSkippedEntry(info.excludedAs, info.name);
                }
                if (node) {
                    ++FFolders;
                    CountEntry();
                    KeepFolderInfo(*node, info, underAllDrives);
                }
                open.push_back(std::move(node));
                devices.push_back(info.hasDev ? info.dev : devices.back());
            } else if (c == '{') {
                ReadInfo(info);
                if (underAllDrives) {
                    RequireName(info);
                    JsonFail(QStringLiteral("a file directly under \"(All Drives)\""), info.start);
                }
                CheckName(info);
                if (parent)
                    AddFile(*parent, info, devices.back());
            } else {
                FIn.FailExpected("a folder ('[') or an entry ('{')");
            }
        }
    }

    // A folder's own sizes, whether it was read, and the device of a top.
    static void KeepFolderInfo(TDirNode &node, const TInfo &info, bool top)
    {
        node.SetOwnSizes(info.asize, info.dsize);
        if (info.readError)
            node.SetReadFailed();
        if (top && info.hasDev)
            node.SetDevice(info.dev);
    }

    // An entry that is not a folder goes into the tree as the disk scanner
    // would have taken it; what the scanner leaves out is kept aside as a
    // skipped entry. "notreg" marks links, devices, pipes and sockets alike;
    // only links are left out by the scanner, and only "mode" can tell them
    // apart.
    static std::optional<TSkippedKind> SkippedAs(const TInfo &info)
    {
        if (info.excluded)
            return info.excludedAs;
        if (info.readError)
            return TSkippedKind::Unreadable;
        // Without a file type (no "mode", or one whose type bits are 0) it is
        // only known not to be a regular file.
        if (info.notreg && (!info.hasMode || (info.mode & kModeTypeMask) == 0))
            return TSkippedKind::Special;
        if (info.notreg && (info.mode & kModeTypeMask) == kModeLink)
            return TSkippedKind::Link;
        return std::nullopt;
    }

    static FILETIME FileTimeOf(const TInfo &info)
    {
        // Times that FILETIME cannot hold (before 1601, or absurdly far ahead)
        // are kept as "no date".
        constexpr qint64 kMaxSeconds =
            qint64(std::numeric_limits<quint64>::max() / kTicksPerSecond) - kSecondsFrom1601To1970;
        if (!info.hasMtime || info.mtime < -kSecondsFrom1601To1970 || info.mtime > kMaxSeconds)
            return 0;
        return static_cast<quint64>(info.mtime + kSecondsFrom1601To1970) * kTicksPerSecond;
    }

    void AddFile(TDirNode &parent, const TInfo &info, quint64 device)
    {
        if (const auto skipped = SkippedAs(info)) {
            const bool sized = *skipped == TSkippedKind::Link || *skipped == TSkippedKind::Special;
            parent.AddSkippedEntry(*skipped, info.name, sized ? info.asize : 0,
                                   sized ? info.dsize : 0);
            return;
        }
        TFileDetails details;
        details.Size = info.asize;
        details.DiskSize = info.dsize;
        if (info.notreg)
            details.Type = quint32(info.mode & kModeTypeMask);
        // A hard link is known by its inode; without one it cannot be matched
        // with its other names and counts as a file of its own. Marked names
        // without "nlink" are the form gdu writes: only the names after the
        // first are marked, and the first carries the bytes.
        if ((info.hlnkc || info.nlink > 1) && info.hasIno) {
            details.Links = std::max<quint64>(info.nlink, 2);
            details.Device = info.hasDev ? info.dev : device;
            details.Inode = info.ino;
            details.AtAnotherName = info.nlink == 0;
        }
        if (info.asize > std::numeric_limits<qint64>::max() - FTotalBytes)
            JsonFail(QStringLiteral("the file sizes add up to more than 2^63 - 1 bytes"),
                     info.start);
        FTotalBytes += info.asize;
        ++FFiles;
        CountEntry();
        const std::string_view name(info.name);
        const size_t dot = name.rfind('.');
        const std::string_view raw =
            dot == std::string_view::npos ? std::string_view() : name.substr(dot);
        auto it = FExts.find(raw);
        if (it == FExts.end()) {
            const QString ext = qs::platform::LocaleLower(qs::platform::DecodeFileName(raw));
            it = FExts.emplace(std::string(raw), InternExt(ext)).first;
        }
        try {
            parent.AddLeafBytes(name, details, FileTimeOf(info), it->second);
            if (details.Links > 1 && !details.AtAnotherName)
                FLinked.push_back({&parent, quint32(parent.Leaves.size() - 1)});
        } catch (const std::length_error &) {
            JsonFail(QStringLiteral("too many file names in one folder"), info.start);
        } catch (const std::invalid_argument &) {
            JsonFail(QStringLiteral("a file name with a 0 byte"), info.start);
        }
    }

    // Every so many entries, whether the memory left still holds what the
    // entries read so far will need.
    void CountEntry()
    {
        if (++FSinceCheck < kEntriesBetweenChecks)
            return;
        FSinceCheck = 0;
        const qint64 left = qs::platform::AvailableMemoryBytes();
        if (left >= 0 && left < SaturatingAdd(FBudget.ReserveBytes,
                                              SaturatingMul(Entries(), FBudget.BytesPerEntry)))
            throw ESavedScanTooLarge(Entries());
    }

    // About a megabyte of model between two looks at the memory left.
    static constexpr int kEntriesBetweenChecks = 1 << 15;

    TDirNode *FInto;
    TJsonInput FIn;
    TMemoryBudget FBudget;
    int FSinceCheck = 0;
    std::string FKey;
    std::string FReason;
    std::vector<TLeafRef> FLinked; // files with more than one name
    qint64 FTotalBytes = 0;
    qint64 FFiles = 0;
    qint64 FFolders = 1;
    // Raw extension bytes -> the id of the lower-cased extension.
    std::unordered_map<std::string, TExtId, TStringHash, std::equal_to<>> FExts;
};

} // namespace

ESavedScanError::ESavedScanError(const QString &message, qint64 offset, TKind kind,
                                 const QString &detail)
    : std::runtime_error(
          (offset >= 0 ? QStringLiteral("%1 (at byte %2)").arg(message).arg(offset) : message)
              .toStdString()),
      FMessage(message), FOffset(offset), FKind(kind), FDetail(detail)
{
}

QString ESavedScanError::Text() const
{
    return QString::fromStdString(what());
}

ESavedScanTooLarge::ESavedScanTooLarge(qint64 entries)
    : ESavedScanError(QStringLiteral("not enough memory to show more than %1 entries").arg(entries),
                      -1),
      FEntries(entries)
{
}

TSavedScan ReadSavedScan(TByteSource &source, const TReadProgress &progress,
                         const TMemoryBudget &budget)
{
    qint64 entries = 0;
    try {
        TExportReader reader(source, progress, budget);
        try {
            return reader.Read();
        } catch (const std::bad_alloc &) {
            entries = reader.Entries();
        }
    } catch (const TCancelled &) {
        return {};
    } catch (const std::bad_alloc &) {
    }
    // Out here the tree read so far is freed, so the error can be made.
    throw ESavedScanTooLarge(entries);
}

TSavedScan ReadSavedScan(const QString &path, const TReadProgress &progress,
                         const TMemoryBudget &budget)
{
    TDecodingSource source(OpenRawFile(path));
    return ReadSavedScan(source, progress, budget);
}

TSavedScanSet ReadSavedScans(const QStringList &paths, const TReadProgress &progress,
                             const TMemoryBudget &budget)
{
    TSavedScanSet set;
    if (paths.size() == 1) {
        TSavedScan scan = ReadSavedScan(paths.front(), progress, budget);
        set.Root = std::move(scan.Root);
        set.Infos.push_back(scan.Info);
        return set;
    }
    auto root = TDirNode::MakeFolder(QString());
    root->SetName(AllDrivesRootName());
    root->TotalDirs = 0;
    // Progress over all the files: bytes against the sum of their sizes, files
    // and folders counted on from those read before.
    std::vector<std::unique_ptr<TRawInput>> inputs;
    qint64 total = 0;
    for (const QString &path : paths) {
        try {
            inputs.push_back(OpenRawFile(path));
        } catch (const ESavedScanError &e) {
            throw ESavedScanError(QStringLiteral("%1: %2").arg(path, e.Message()), e.Offset());
        }
        const qint64 size = inputs.back()->Total();
        total = total < 0 || size < 0 ? -1 : total + size;
    }
    qint64 doneBefore = 0, filesBefore = 0, foldersBefore = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        TDecodingSource source(std::move(inputs[size_t(i)]));
        const TReadProgress each = [&](qint64 done, qint64, qint64 files, qint64 folders) {
            return !progress ||
                   progress(doneBefore + done, total, filesBefore + files, foldersBefore + folders);
        };
        try {
            TSavedScan scan = TExportReader(source, each, budget, root.get()).Read();
            set.Infos.push_back(scan.Info);
        } catch (const TCancelled &) {
            return {};
        } catch (const ESavedScanTooLarge &) {
            throw;
        } catch (const ESavedScanError &e) {
            throw ESavedScanError(QStringLiteral("%1: %2").arg(paths[i], e.Message()), e.Offset());
        } catch (const std::bad_alloc &) {
            const qint64 entries = root->TotalFiles + root->TotalDirs;
            root.reset(); // freed before the error is made
            throw ESavedScanTooLarge(entries);
        }
        doneBefore += source.Consumed();
        filesBefore = root->TotalFiles;
        foldersBefore = root->TotalDirs;
    }
    set.Root = std::move(root);
    return set;
}

TSavedScan ReadSavedScanFromMemory(std::string_view data)
{
    TDecodingSource source(RawMemory(data));
    return ReadSavedScan(source);
}

} // namespace qs::savedscan
