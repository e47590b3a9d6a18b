// Shared pieces of the file actions (open, reveal, properties, copy, trash,
// delete) that need no GUI: the clipboard text, file URLs that keep a name's raw
// bytes, the existence test, and descriptor helpers that reach a path's parent
// folder so that every later call works relative to it (no symbolic link in the
// item's own name is ever followed).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>

namespace qs::platform {

// The line break between clipboard lines: LF, the platform's own.
inline constexpr QStringView kClipboardLineBreak = u"\n";

// One path per line, the platform's line break between lines and none after the last.
QString JoinPathsForClipboard(const QStringList &paths);

// The clipboard's text/uri-list of the paths: one "file://" URL a line
// (LocalFileUrl), each line ended by CR LF as the format requires.
QByteArray UriListForClipboard(const QStringList &paths);

// Percent-encodes raw path bytes as a URI path does: letters, digits, "-._~" and
// "/" stay, every other byte becomes %XX. Decoding gives back the exact bytes.
QByteArray PercentEncodePath(const QByteArray &bytes);

// "file://" URL of a local path, built from the name's bytes, so that a name
// that is not valid UTF-8 survives the trip to the file manager or xdg-open.
QUrl LocalFileUrl(const QString &path);

// True when the path names an existing file (symbolic links followed) or folder.
// A relative path names no item: the only ones come from a saved scan whose top
// folder was written relative to a folder of the machine that scanned, and
// taking them against this program's working folder would act on other files.
bool ItemExists(const QString &path);

// The folder that holds the item: "/a/b" -> "/a", "/a" -> "/", "a" -> ".".
QString ParentFolder(const QString &path);

// Owns a file descriptor and closes it.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : FFd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd &&other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.FFd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    void Reset(int fd = -1);

private:
    int FFd = -1;
};

// Opens a folder by path (symbolic links in it are followed, as for any path the
// user gives). Paths longer than PATH_MAX are opened component by component.
UniqueFd OpenFolderPath(const QByteArray &path);

// An item reached through its parent folder: the descriptor of the parent and
// the item's own name (raw bytes, no '/').
struct ItemInParent
{
    UniqueFd Parent;
    QByteArray ParentPath; // raw bytes as given, "." for a bare name
    QByteArray Name;
};

// Splits the encoded path into parent and name and opens the parent. Trailing
// '/' are ignored. Fails (Parent invalid) for "/", ".", ".." and empty names.
ItemInParent OpenItemParent(const QString &path);

} // namespace qs::platform
