/*
 * Turns the text of /proc/self/mountinfo into MountEntry records and picks out the mount points
 * under a folder. ReadMountInfo reads the file in chunks and ParseMountInfo cuts the text into
 * lines. ParseLine splits each line at spaces, finds the "-" that ends the optional fields, and
 * decodes the path fields with DecodeMountInfoEscapes. MountPointsBelow then filters the records
 * by path prefix alone.
 */
#include "MountInfo.h"

#include "FileActions.h"
#include "FileNames.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace qs::platform {

namespace {

// The table of a machine with thousands of mounts is a few megabytes; anything
// far beyond that is not a mount table.
constexpr qsizetype kMaxMountInfoBytes = 64 * 1024 * 1024;

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// Succeeds only when the whole view is a number that fits T; empty text, trailing bytes or
// overflow fail.
template <typename T> bool ParseNumber(QByteArrayView text, T &out)
{
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.isEmpty();
}

bool ParseDevice(QByteArrayView text, dev_t &out)
{
    // Example: "98:0" gives major 98 and minor 0, which makedev joins.
    const qsizetype colon = text.indexOf(':');
    unsigned int major = 0;
    unsigned int minor = 0;
    if (colon < 0 || !ParseNumber(text.first(colon), major) ||
        !ParseNumber(text.sliced(colon + 1), minor))
        return false;
    out = makedev(major, minor);
    return true;
}

// Splits a line at each space (the kernel escapes spaces inside fields, and a
// mount's source may be empty, which leaves two spaces in a row).
std::vector<QByteArrayView> Fields(QByteArrayView line)
{
    // Example: "a  b" gives "a", "" and "b", so field positions stay fixed when a source is empty.
    std::vector<QByteArrayView> fields;
    qsizetype start = 0;
    while (true) {
        const qsizetype space = line.indexOf(' ', start);
        if (space < 0) {
            fields.push_back(line.sliced(start));
            return fields;
        }
        fields.push_back(line.sliced(start, space - start));
        start = space + 1;
    }
}

bool ParseLine(QByteArrayView line, MountEntry &entry)
{
    const std::vector<QByteArrayView> f = Fields(line);
    // Six fixed fields, optional fields up to "-", then type, source and options.
    if (f.size() < 9)
        return false;
    // The optional fields start at index 6 and are skipped up to "-". Type and source must both
    // follow it, otherwise the line is rejected.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-")
        ++dash;
    if (dash + 2 >= f.size())
        return false;
    if (!ParseNumber(f[0], entry.MountId) || !ParseNumber(f[1], entry.ParentId) ||
        !ParseDevice(f[2], entry.Device))
        return false;
    entry.Root = DecodeMountInfoEscapes(f[3]);
    entry.MountPoint = DecodeMountInfoEscapes(f[4]);
    entry.FsType = DecodeMountInfoEscapes(f[dash + 1]);
    entry.Source = DecodeMountInfoEscapes(f[dash + 2]);
    // A line whose mount point is not an absolute path is dropped.
    return entry.MountPoint.startsWith('/');
}

} // namespace

QString MountEntry::MountPointPath() const
{
    return DecodeFileName(std::string_view(MountPoint.constData(), size_t(MountPoint.size())));
}

QByteArray DecodeMountInfoEscapes(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // Three octal digits can reach 0777. For a value above 0xFF the backslash is copied as it
        // is. Example: "\040" becomes a space, and i skips the three digits.
        if (c == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xFF) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::vector<MountEntry> ParseMountInfo(QByteArrayView text)
{
    std::vector<MountEntry> mounts;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        MountEntry entry;
        if (ParseLine(text.sliced(start, end - start), entry))
            mounts.push_back(std::move(entry));
        // A last line without a newline ends at the end of the text. An empty line has fewer than
        // nine fields and is skipped.
        start = end + 1;
    }
    return mounts;
}

std::vector<MountEntry> ReadMountInfo()
{
    const UniqueFd fd(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return {};
    QByteArray text;
    char buffer[65536];
    // Reading stops at 64 MiB and what was read is parsed. An interrupted read is retried; any
    // other read error gives an empty table.
    while (text.size() < kMaxMountInfoBytes) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    return ParseMountInfo(text);
}

std::vector<QByteArray> MountPointsBelow(const std::vector<MountEntry> &mounts,
                                         QByteArrayView folder)
{
    QByteArray prefix = folder.toByteArray();
    // Example: "/home/" becomes "/home" and then "/home/" again, while "/" stays "/". The trailing
    // slash keeps "/homework" out, and the size test keeps "/home" itself out.
    while (prefix.size() > 1 && prefix.endsWith('/'))
        prefix.chop(1);
    if (!prefix.endsWith('/'))
        prefix += '/';
    std::vector<QByteArray> below;
    for (const MountEntry &m : mounts)
        if (m.MountPoint.size() > prefix.size() && m.MountPoint.startsWith(prefix))
            below.push_back(m.MountPoint);
    return below;
}

} // namespace qs::platform
