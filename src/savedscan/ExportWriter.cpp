// Writing a saved scan: format 1.2 with the extended "mtime" of each file, in
// the layout ncdu itself writes (one entry per line), so ncdu and gdu read it
// and count what they count of their own scans.
//
// Files carry "asize" and "dsize" (both sizes, whichever the tree shows), and
// for a file with several names "ino", "nlink" and "hlnkc", so that each inode
// counts once ("nlink" left out where no name in the tree carries the bytes,
// the form gdu writes); the top folder carries its "dev". Folders carry their
// own sizes and "read_error" when they could not be read. The entries the tree does not
// show follow a folder's files: symbolic links and entries of unknown kind as
// "notreg" entries with their sizes, what the scan left out as "excluded"
// ("pattern", "otherfs", ...), and entries that could not be examined with
// "read_error". A file that is not regular has "notreg" and the file-type bits
// of its "mode" (the permission bits are not kept). A file without a date, or
// with one before 1970 (which ncdu cannot read), has no "mtime". Names are
// written as their bytes, with only the characters that JSON requires escaped,
// as ncdu does.
#include "ByteStreams.h"
#include "SavedScan.h"
#include "platform/FileNames.h"

#include <QStringList>
#include <charconv>
#include <set>
#include <utility>

#ifndef QS_VERSION
#define QS_VERSION "0"
#endif

namespace qs::savedscan {

namespace {

constexpr size_t kFlushAt = 256 * 1024;
constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;
constexpr quint64 kTicksPerSecond = 10000000ULL;

// The name of a top folder (or of a drive under "(All Drives)"): its path
// without doubled slashes, "." or ".." (resolved by name), the form every reader
// takes. A scan of this machine always has an absolute top; a relative one can
// only come from a saved scan that named it so, and is written back as it was
// read, so that saving what was opened keeps its top folder.
QByteArray TopName(const TDirNode &node)
{
    const QString path = node.FullPath();
    if (!node.Parent() && path == AllDrivesRootName())
        return path.toUtf8();
    if (!path.startsWith(u'/'))
        return qs::platform::EncodeFileName(path);
    QStringList parts;
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (part != QStringLiteral("."))
            parts << part;
    }
    return qs::platform::EncodeFileName(u'/' + parts.join(u'/'));
}

class TExportWriter
{
public:
    explicit TExportWriter(TByteSink &sink) : FSink(sink) { FBuf.reserve(kFlushAt + 4096); }

    void Write(const TDirNode &root, const TSavedScanInfo &info)
    {
        Raw("[1,2,{\"progname\":\"quiltspan\",\"progver\":\"" QS_VERSION "\"");
        if (info.Timestamp > 0) {
            Raw(",\"timestamp\":");
            Number(info.Timestamp);
        }
        Raw("},\n");
        FindCarriedInodes(root);

        // Depth-first without recursion: each open folder and its next child.
        struct Frame
        {
            const TDirNode *node;
            size_t next;
        };
        std::vector<Frame> open;
        OpenFolder(root, true);
        open.push_back({&root, 0});
        while (!open.empty()) {
            Frame &f = open.back();
            if (f.next < f.node->Children.size()) {
                const TDirNode &child = *f.node->Children[f.next++];
                Raw(",\n");
                OpenFolder(child, false);
                open.push_back({&child, 0});
            } else {
                Raw("]");
                open.pop_back();
                FDevices.pop_back();
            }
        }
        Raw("]\n");
        FSink.Write(FBuf.data(), FBuf.size());
        FBuf.clear();
        FSink.Finish();
    }

private:
    void Raw(std::string_view text)
    {
        FBuf.append(text);
        if (FBuf.size() >= kFlushAt) {
            FSink.Write(FBuf.data(), FBuf.size());
            FBuf.clear();
        }
    }

    template <typename T> void Number(T value)
    {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        FBuf.append(digits, static_cast<size_t>(r.ptr - digits));
    }

    void String(std::string_view bytes)
    {
        static const char kHex[] = "0123456789abcdef";
        FBuf.push_back('"');
        size_t run = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b >= 0x20 && b != '"' && b != '\\')
                continue;
            FBuf.append(bytes.data() + run, i - run);
            run = i + 1;
            switch (b) {
            case '"':
                FBuf.append("\\\"");
                break;
            case '\\':
                FBuf.append("\\\\");
                break;
            case '\b':
                FBuf.append("\\b");
                break;
            case '\f':
                FBuf.append("\\f");
                break;
            case '\n':
                FBuf.append("\\n");
                break;
            case '\r':
                FBuf.append("\\r");
                break;
            case '\t':
                FBuf.append("\\t");
                break;
            default: {
                const char esc[6] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 15]};
                FBuf.append(esc, 6);
            }
            }
        }
        FBuf.append(bytes.data() + run, bytes.size() - run);
        FBuf.push_back('"');
    }

    // The hard-linked files of which one name in the tree carries the bytes. A
    // tree read from gdu's form has none for its marked names: its first name
    // is not marked at all, and the marked ones are written back that way.
    void FindCarriedInodes(const TDirNode &root)
    {
        std::vector<const TDirNode *> stack{&root};
        while (!stack.empty()) {
            const TDirNode *node = stack.back();
            stack.pop_back();
            for (const TFileLeaf &leaf : node->Leaves) {
                const TFileDetails details = leaf.Details();
                if (details.Links > 1 && !leaf.CountedAtAnotherName())
                    FCarried.emplace(details.Device, details.Inode);
            }
            for (const auto &child : node->Children)
                stack.push_back(child.get());
        }
    }

    void OpenFolder(const TDirNode &node, bool top)
    {
        // The top folder is named by its full path; so is a folder whose path is
        // not its parent's plus its name (a drive under "(All Drives)").
        const QByteArray name =
            top || node.HasOwnPath() ? TopName(node) : qs::platform::EncodeFileName(node.Name());
        Raw("[{\"name\":");
        String(std::string_view(name.constData(), static_cast<size_t>(name.size())));
        Sizes(node.OwnSize(), node.OwnDiskSize());
        // A folder's device holds for what is below it, as readers take it.
        quint64 device = FDevices.empty() ? 0 : FDevices.back();
        if ((top || node.HasOwnPath()) && node.Device() != 0 && node.Device() != device) {
            device = node.Device();
            FBuf.append(",\"dev\":");
            Number(device);
        }
        FDevices.push_back(device);
        if (node.ReadFailed())
            FBuf.append(",\"read_error\":true");
        Raw("}");
        for (const TFileLeaf &leaf : node.Leaves) {
            const TFileDetails details = leaf.Details();
            Raw(",\n{\"name\":");
            String(leaf.NameBytes());
            Sizes(details.Size, details.DiskSize);
            if (!details.IsRegular()) {
                FBuf.append(",\"notreg\":true");
                if (details.Type != 0) {
                    FBuf.append(",\"mode\":");
                    Number(details.Type);
                }
            }
            if (details.Links > 1) {
                if (details.Device != device) {
                    FBuf.append(",\"dev\":");
                    Number(details.Device);
                }
                FBuf.append(",\"ino\":");
                Number(details.Inode);
                FBuf.append(",\"hlnkc\":true");
                if (FCarried.count({details.Device, details.Inode}) != 0) {
                    FBuf.append(",\"nlink\":");
                    Number(details.Links);
                }
            }
            if (leaf.ModifiedFT != 0) {
                const qint64 seconds =
                    static_cast<qint64>(leaf.ModifiedFT / kTicksPerSecond) - kSecondsFrom1601To1970;
                if (seconds >= 0) {
                    FBuf.append(",\"mtime\":");
                    Number(seconds);
                }
            }
            FBuf.push_back('}');
        }
        if (node.HasSkippedEntries())
            SkippedEntries(node);
    }

    void Sizes(qint64 size, qint64 diskSize)
    {
        if (size > 0) {
            FBuf.append(",\"asize\":");
            Number(size);
        }
        if (diskSize > 0) {
            FBuf.append(",\"dsize\":");
            Number(diskSize);
        }
    }

    void SkippedEntries(const TDirNode &node)
    {
        static constexpr qint64 kLinkMode = 0120000;
        for (const TSkippedEntry &e : node.SkippedEntries()) {
            Raw(",\n{\"name\":");
            String(e.Name);
            switch (e.Kind) {
            case TSkippedKind::Link:
                Sizes(e.Size, e.DiskSize);
                FBuf.append(",\"notreg\":true,\"mode\":");
                Number(kLinkMode);
                break;
            case TSkippedKind::Special:
                Sizes(e.Size, e.DiskSize);
                FBuf.append(",\"notreg\":true");
                break;
            case TSkippedKind::Excluded:
                FBuf.append(",\"excluded\":\"pattern\"");
                break;
            case TSkippedKind::OtherFileSystem:
                FBuf.append(",\"excluded\":\"otherfs\"");
                break;
            case TSkippedKind::KernelFileSystem:
                FBuf.append(",\"excluded\":\"kernfs\"");
                break;
            case TSkippedKind::FirmLink:
                FBuf.append(",\"excluded\":\"frmlnk\"");
                break;
            case TSkippedKind::Unreadable:
                FBuf.append(",\"read_error\":true");
                break;
            }
            FBuf.push_back('}');
        }
    }

    TByteSink &FSink;
    std::string FBuf;
    std::vector<quint64> FDevices;                  // of the open folders
    std::set<std::pair<quint64, quint64>> FCarried; // device and inode
};

} // namespace

void WriteSavedScan(const TDirNode &root, TByteSink &sink, const TSavedScanInfo &info)
{
    TExportWriter(sink).Write(root, info);
}

std::unique_ptr<TByteSink> OpenSavedScanFile(const QString &path)
{
    const bool gzip = path != QStringLiteral("-") && path.endsWith(u".gz", Qt::CaseInsensitive);
    return std::make_unique<TFileSink>(path, gzip);
}

void WriteSavedScan(const TDirNode &root, const QString &path, const TSavedScanInfo &info)
{
    WriteSavedScan(root, *OpenSavedScanFile(path), info);
}

std::string WriteSavedScanToMemory(const TDirNode &root, const TSavedScanInfo &info)
{
    TStringSink sink;
    WriteSavedScan(root, sink, info);
    return std::move(sink.Data);
}

} // namespace qs::savedscan
