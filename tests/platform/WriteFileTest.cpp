// Saving a file: what lies at the target's name is never written through, a
// replaced file keeps its permissions and owner, and an interrupted save leaves
// nothing behind.
#include "platform/StreamFiles.h"

#include "TempTree.h"

#include <QDir>
#include <csignal>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using qs::platform::TWriteFile;
using qs::test::TempTree;

namespace {

QByteArray ReadAll(const QByteArray &path)
{
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QByteArray &path, const QByteArray &data, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::fchmod(fd, mode);
    ::close(fd);
}

// Saves `data` at `path`; the reason when it fails.
QString Save(const QByteArray &path, const QByteArray &data)
{
    TWriteFile file;
    QString error;
    if (!file.Open(QString::fromLocal8Bit(path), error))
        return error.isEmpty() ? QStringLiteral("failed without a reason") : error;
    if (!file.Write(data.constData(), size_t(data.size()), error) || !file.Commit(error))
        return error;
    return {};
}

struct stat Lstat(const QByteArray &path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::lstat(path.constData(), &st), 0) << path.constData();
    return st;
}

// The folder's names, sorted, joined by spaces.
std::string Names(const TempTree &t)
{
    return QDir(t.Path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .join(u' ')
        .toStdString();
}

// An unprivileged user to own the victims when the test runs as root.
std::optional<std::pair<uid_t, gid_t>> Nobody()
{
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd *pw = ::getpwnam("nobody");
    if (!pw)
        return std::nullopt;
    return std::make_pair(pw->pw_uid, pw->pw_gid);
}

} // namespace

TEST(WriteFile, ALinkAtTheTargetIsReplacedNeverFollowed)
{
    TempTree t, elsewhere;
    const QByteArray victim = elsewhere.Bytes("victim");
    WriteAll(victim, "someone else's data", 0644);
    const auto nobody = Nobody();
    if (nobody) {
        ASSERT_EQ(::chown(victim.constData(), nobody->first, nobody->second), 0);
    }
    const struct stat before = Lstat(victim);
    t.Link(victim, "scan.json");       // a link to a file
    t.Link("victim", "dangling.json"); // a link to nothing yet

    for (const char *name : {"scan.json", "dangling.json"}) {
        ASSERT_EQ(Save(t.Bytes(name), "new"), QString()) << name;
        const struct stat now = Lstat(t.Bytes(name));
        EXPECT_TRUE(S_ISREG(now.st_mode)) << name << ": the link is still there";
        EXPECT_EQ(now.st_uid, ::geteuid()) << name;
        EXPECT_EQ(ReadAll(t.Bytes(name)), "new") << name;
    }
    EXPECT_EQ(ReadAll(victim), "someone else's data");
    const struct stat after = Lstat(victim);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_FALSE(QFile::exists(t.Path() + QStringLiteral("/victim")));
    EXPECT_EQ(Names(t), "dangling.json scan.json");
}

TEST(WriteFile, ATargetThatIsNotARegularFileIsRefused)
{
    TempTree t;
    t.Dir("folder");
    ASSERT_EQ(::mkfifo(t.Bytes("fifo").constData(), 0644), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = t.Bytes("socket");
    ASSERT_LT(size_t(sockPath.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    const std::string before = Names(t);

    const struct
    {
        QByteArray path;
        const char *reason;
    } cases[] = {
        {t.Bytes("folder"), "directory"},
        {t.Bytes("folder/"), "directory"},
        {t.Bytes("fifo"), "pipe (FIFO), not a regular file"},
        {t.Bytes("socket"), "socket, not a regular file"},
        {"/dev/null", "device, not a regular file"},
        {t.Bytes("no/such/folder/x.json"), "No such file"},
    };
    for (const auto &c : cases) {
        const QString error = Save(c.path, "data");
        EXPECT_TRUE(error.contains(QLatin1String(c.reason)))
            << c.path.constData() << ": " << error.toStdString();
    }
    ::close(sock);
    EXPECT_EQ(Names(t), before); // no temporary file left beside them
    EXPECT_TRUE(S_ISFIFO(Lstat(t.Bytes("fifo")).st_mode));
    EXPECT_TRUE(S_ISCHR(Lstat("/dev/null").st_mode));
}

TEST(WriteFile, AReplacedFileKeepsItsPermissionsAndOwnerANewOneFollowsTheUmask)
{
    TempTree t;
    const QByteArray secret = t.Bytes("secret.json");
    const QByteArray shared = t.Bytes("shared.json");
    WriteAll(secret, "old", 0600);
    WriteAll(shared, "old", 0640);
    const auto nobody = Nobody();
    if (nobody) {
        ASSERT_EQ(::chown(shared.constData(), nobody->first, nobody->second), 0);
    }

    const mode_t oldMask = ::umask(027);
    EXPECT_EQ(Save(secret, "new"), QString());
    EXPECT_EQ(Save(shared, "new"), QString());
    EXPECT_EQ(Save(t.Bytes("fresh.json"), "new"), QString());
    ::umask(oldMask);

    EXPECT_EQ(Lstat(secret).st_mode & 07777, 0600u);
    EXPECT_EQ(Lstat(shared).st_mode & 07777, 0640u);
    EXPECT_EQ(Lstat(t.Bytes("fresh.json")).st_mode & 07777, 0640u);
    if (nobody) {
        EXPECT_EQ(Lstat(shared).st_uid, nobody->first);
        EXPECT_EQ(Lstat(shared).st_gid, nobody->second);
    }
    EXPECT_EQ(ReadAll(secret), "new");
    EXPECT_EQ(ReadAll(shared), "new");
}

// A save interrupted by SIGINT or SIGTERM (in a child process, which the signal
// ends) removes its temporary file and leaves the old file as it was; the
// program still ends by the signal, as its caller expects.
TEST(WriteFile, SigintAndSigtermLeaveNoTemporaryFile)
{
    for (const int sig : {SIGINT, SIGTERM}) {
        TempTree t;
        const QByteArray target = t.Bytes("scan.json");
        WriteAll(target, "old");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TWriteFile file;
            QString error;
            if (!file.Open(QString::fromLocal8Bit(target), error) || !file.Write("half", 4, error))
                ::_exit(3);
            ::raise(sig);
            ::_exit(4); // not reached: the signal ends the child
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << "signal " << sig << ", status " << status;
        EXPECT_EQ(Names(t), "scan.json") << "signal " << sig;
        EXPECT_EQ(ReadAll(target), "old");
    }
}
