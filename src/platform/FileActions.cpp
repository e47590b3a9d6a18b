/*
 * Builds the clipboard forms of paths, file URLs from a name's raw bytes, and folder descriptors
 * reached by path. LocalFileUrl chains EncodeFileName and PercentEncodePath so names that are not
 * UTF-8 survive. OpenItemParent splits an encoded path and opens its parent through
 * OpenFolderPath.
 */
#include "FileActions.h"

#include "FileNames.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qs::platform {

QString JoinPathsForClipboard(const QStringList &paths)
{
    return paths.join(kClipboardLineBreak);
}

QByteArray UriListForClipboard(const QStringList &paths)
{
    QByteArray list;
    for (const QString &path : paths)
        list += LocalFileUrl(path).toEncoded() + "\r\n";
    return list;
}

QByteArray PercentEncodePath(const QByteArray &bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    // Each byte grows at most to three ("%XX"), so this reserve covers the worst case.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Example: a space (0x20) becomes "%20" and byte 0xE9 becomes "%E9"; "/" stays so
        // separators survive.
        const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                          (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' || b == '~' ||
                          b == '/';
        if (keep) {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

QUrl LocalFileUrl(const QString &path)
{
    // The text is already fully escaped, so StrictMode parses it as given.
    return QUrl::fromEncoded("file://" + PercentEncodePath(EncodeFileName(path)), QUrl::StrictMode);
}

bool ItemExists(const QString &path)
{
    if (!path.startsWith(u'/'))
        return false;
    struct stat st
    {
    };
    return ::stat(EncodeFileName(path).constData(), &st) == 0;
}

QString ParentFolder(const QString &path)
{
    QStringView p(path);
    // Trailing slashes go first, so "/a/b/" gives "/a"; a path of only slashes keeps one and
    // yields "/".
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash).toString();
}

void UniqueFd::Reset(int fd)
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = fd;
}

UniqueFd OpenFolderPath(const QByteArray &path)
{
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    UniqueFd fd(::open(path.constData(), kFlags));
    // Success, or any failure other than ENAMETOOLONG, is returned as is.
    if (fd.Valid() || errno != ENAMETOOLONG)
        return fd;
    // Too long for one call: walk it a component at a time.
    fd = UniqueFd(::open(path.startsWith('/') ? "/" : ".", kFlags));
    // Empty parts from doubled or leading slashes are skipped; after one openat fails, the rest
    // are skipped and the invalid descriptor is returned.
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || !fd.Valid())
            continue;
        fd = UniqueFd(::openat(fd.Get(), part.constData(), kFlags));
    }
    return fd;
}

ItemInParent OpenItemParent(const QString &path)
{
    ItemInParent item;
    QByteArray bytes = EncodeFileName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    const qsizetype slash = bytes.lastIndexOf('/');
    item.Name = bytes.mid(slash + 1);
    item.ParentPath = slash < 0    ? QByteArray(".")
                      : slash == 0 ? QByteArray("/")
                                   : bytes.left(slash);
    // These names leave Parent invalid while ParentPath and Name are still filled.
    if (item.Name.isEmpty() || item.Name == "." || item.Name == ".." || item.Name.contains('\0'))
        return item;
    item.Parent = OpenFolderPath(item.ParentPath);
    return item;
}

} // namespace qs::platform
