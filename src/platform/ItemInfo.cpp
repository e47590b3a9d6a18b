/*
 * Builds the property sheet of one item. OpenItemParent gives a descriptor of the parent folder
 * and the item's name, and every later call (fstatat, readlinkat, the open of a regular file for
 * its first bytes) goes through that descriptor without following the item's link. The stat result
 * then feeds the permission text, the MIME type and its description in the requested language, and
 * the owner and group names. Each of these falls back to a number or to the type's name when
 * nothing better is found.
 */
#include "ItemInfo.h"

#include "FileActions.h"
#include "FileNames.h"

#include <QMimeDatabase>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qs::platform {

namespace {

// getpwuid_r fills `pw` from the caller's buffer. When no user is found, the call fails, or it
// needs more than 16384 bytes, `found` stays null or the result is nonzero, and the uid is shown
// as a number.
QString UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        return DecodeFileName(found->pw_name);
    return QString::number(uid);
}

QString GroupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    group gr{};
    group *found = nullptr;
    if (::getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &found) == 0 && found)
        return DecodeFileName(found->gr_name);
    return QString::number(gid);
}

QMimeType MimeTypeOf(int parentFd, const QByteArray &name, const QString &displayName,
                     const struct stat &st)
{
    QMimeDatabase db;
    // Every type except a regular file is named from st_mode alone by its inode/ MIME name,
    // without reading anything.
    const char *inode = S_ISDIR(st.st_mode)    ? "inode/directory"
                        : S_ISLNK(st.st_mode)  ? "inode/symlink"
                        : S_ISFIFO(st.st_mode) ? "inode/fifo"
                        : S_ISSOCK(st.st_mode) ? "inode/socket"
                        : S_ISCHR(st.st_mode)  ? "inode/chardevice"
                        : S_ISBLK(st.st_mode)  ? "inode/blockdevice"
                                               : nullptr;
    if (inode)
        return db.mimeTypeForName(QLatin1String(inode));
    // A regular file: its name and its first bytes decide.
    QByteArray head;
    const int fd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // When the file cannot be opened or read, `head` stays empty and only the name decides.
    if (fd >= 0) {
        head.resize(512);
        const ssize_t n = ::read(fd, head.data(), size_t(head.size()));
        head.resize(n > 0 ? qsizetype(n) : 0);
        ::close(fd);
    }
    return db.mimeTypeForFileNameAndData(displayName, head);
}

// QMimeType::comment reads the default locale's languages and takes no other:
// the default is set for the call and put back.
QString CommentIn(const QMimeType &mime, const QLocale &language)
{
    // A default-constructed QLocale copies the current default, so this is the locale that gets
    // put back.
    const QLocale saved;
    QLocale::setDefault(language);
    QString comment = mime.comment();
    QLocale::setDefault(saved);
    return comment;
}

} // namespace

QString PermissionText(uint mode)
{
    QString text(10, u'-');
    text[0] = S_ISDIR(mode)    ? u'd'
              : S_ISLNK(mode)  ? u'l'
              : S_ISFIFO(mode) ? u'p'
              : S_ISSOCK(mode) ? u's'
              : S_ISCHR(mode)  ? u'c'
              : S_ISBLK(mode)  ? u'b'
                               : u'-';
    static constexpr char kLetters[] = "rwxrwxrwx";
    for (int i = 0; i < 9; ++i) {
        if (mode & (0400u >> i))
            text[i + 1] = QLatin1Char(kLetters[i]);
    }
    // Example: mode 04755 gives "-rwxr-xr-x" from the nine bits, then the set-user-id bit turns
    // position 3, an 'x', into 's'. 01644 turns position 9, a '-', into 'T'.
    auto special = [&](int pos, uint bit, char16_t withX, char16_t withoutX) {
        if (mode & bit)
            text[pos] = text[pos] == u'x' ? withX : withoutX;
    };
    special(3, S_ISUID, u's', u'S');
    special(6, S_ISGID, u's', u'S');
    special(9, S_ISVTX, u't', u'T');
    return text;
}

ItemProperties GatherItemProperties(const QString &path, const QLocale &language)
{
    ItemProperties p;
    const ItemInParent item = OpenItemParent(path);
    // Name and Location are filled before the stat, so a missing item still shows them, with
    // Exists false.
    p.Name = DecodeFileName(item.Name.toStdString());
    p.Location = ParentFolder(path);
    struct stat st
    {
    };
    if (!item.Parent.Valid() ||
        ::fstatat(item.Parent.Get(), item.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return p;
    p.Exists = true;
    p.IsFolder = S_ISDIR(st.st_mode);
    p.IsLink = S_ISLNK(st.st_mode);
    if (p.IsLink) {
        // readlinkat adds no terminator, so only the n bytes it returns are decoded. 4096 is used
        // when st_size is 0.
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlinkat(item.Parent.Get(), item.Name.constData(), target.data(),
                                       size_t(target.size()));
        if (n >= 0)
            p.LinkTarget = DecodeFileName(std::string_view(target.constData(), size_t(n)));
    }
    const QMimeType mime = MimeTypeOf(item.Parent.Get(), item.Name, p.Name, st);
    p.MimeType = mime.name();
    const QString comment = CommentIn(mime, language);
    p.Kind = comment.isEmpty() ? mime.name() : comment;
    p.Size = p.IsFolder ? -1 : qint64(st.st_size);
    // Example: 10 s and 999999999 ns give 10999 ms; anything below a millisecond is dropped.
    p.Modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 +
                                                st.st_mtim.tv_nsec / 1000000);
    p.Owner = UserName(st.st_uid);
    p.Group = GroupName(st.st_gid);
    p.Permissions = PermissionText(st.st_mode);
    // Keeps the permission, set-id and sticky bits and drops the type bits: 0100644 gives 0644.
    p.Mode = st.st_mode & 07777;
    return p;
}

} // namespace qs::platform
