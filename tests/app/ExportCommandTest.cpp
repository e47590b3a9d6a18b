// quiltspan --export run as a user runs it: the real executable, no display.
#include "savedscan/SavedScan.h"

#include "ProgramRun.h"
#include "TempTree.h"
#include "TreeListing.h"
#include "UnreadableFolders.h"
#include "scan/DiskScanner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qs::test::RunProgram;
using qs::test::RunResult;
using qs::test::TempTree;
using qs::test::TreeListing;

namespace {

void MakeTree(const TempTree &t)
{
    t.File("keep.txt", 5000, 1700000000);
    t.File("small.txt", 10, 1700000000);
    t.File("old.txt", 5000, 900000000);
    t.File("drop.sys", 5000, 1700000000);
    t.File("cache/x.bin", 9000, 1700000000);
    t.File("bad\xff/name", 4096, 1700000000);
}

// An unreadable file gives an empty array, so comparing it with the expected bytes fails instead
// of throwing.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What `script` shows of a command run under a terminal.
QByteArray RunUnderTerminal(const QStringList &args)
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    // The whole command is built as one shell string, with the program and each argument inside
    // single quotes.
    QString command = QStringLiteral("'%1'").arg(QStringLiteral(QS_PROGRAM));
    for (const QString &arg : args)
        command += QStringLiteral(" '%1'").arg(arg);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DISPLAY is removed so the program runs with no display, as in a plain terminal.
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    // For script, -q keeps it quiet, -e returns the child's exit status, -c gives the command, and
    // /dev/null takes the typescript so that only the output read here remains.
    p.start(script, {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    // Gives up after 120 seconds and then returns an empty result.
    if (!p.waitForFinished(120000))
        return {};
    return p.readAll();
}

} // namespace

TEST(ExportCommand, ScansWithTheFiltersAndLoadsNoGuiLibrary)
{
    TempTree t, out;
    MakeTree(t);
    const QString file = out.Path() + QStringLiteral("/scan.json.gz");
    QProcessEnvironment debug;
    // LD_DEBUG=files makes the dynamic loader log every object it loads on standard error, which
    // r.err then holds.
    debug.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const RunResult r = RunProgram(
        {QStringLiteral("--export"), file, QStringLiteral("--smaller-than"), QStringLiteral("1K"),
         QStringLiteral("--modified-before"), QStringLiteral("2001-01-01"),
         QStringLiteral("--exclude-pattern"), QStringLiteral("*.sys;*/cache/*"), t.Path()},
        debug);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The dynamic loader lists every object it loads: nothing of Qt's GUI side.
    EXPECT_TRUE(r.err.contains("libQt6Core")) << "LD_DEBUG gave no list";
    for (const char *gui : {"libQt6Gui", "libQt6Widgets", "quiltspan-window", "libGL"})
        EXPECT_FALSE(r.err.contains(gui)) << gui;

    // The same scan made here with the same filters.
    TScanContext context;
    context.ExcludeLessThan = true;
    context.LessThanBytes = 1024;
    context.ExcludeModifiedBefore = true;
    qs::platform::EncodeDateTime(2001, 1, 1, 0, 0, 0, 0, context.ModifiedBefore);
    context.ExcludePattern = true;
    context.PatternMasks = {QStringLiteral("*.sys"), QStringLiteral("*/cache/*")};
    TDiskScanner scanner(&context);
    scanner.ResetCounters();
    const auto scanned = scanner.Scan(t.Path());
    ASSERT_TRUE(scanned);
    // small.txt is under 1024 bytes, old.txt is older than the cutoff, drop.sys and cache/x.bin
    // match the masks, and only the other two files remain.
    ASSERT_EQ(scanned->TotalFiles, 2); // keep.txt and bad\xff/name

    const qs::savedscan::TSavedScan read = qs::savedscan::ReadSavedScan(file);
    ASSERT_TRUE(read.Root);
    // The root is stored by its canonical path, so it matches even when the temporary folder lies
    // behind a symbolic link.
    EXPECT_EQ(read.Root->FullPath(), QDir(t.Path()).canonicalPath());
    EXPECT_EQ(TreeListing(*read.Root), TreeListing(*scanned));
    // The saved timestamp is later than the files' modification times, so it records when the scan
    // ran.
    EXPECT_GT(read.Info.Timestamp, 1700000000);
    // Standard error is a pipe here, so it may hold the loader's list but no carriage-return
    // progress line.
    EXPECT_TRUE(r.err.isEmpty() || !r.err.contains("\r")); // no progress line into a pipe
}

TEST(ExportCommand, FoldersThatCannotBeReadAreCountedOnStderrAndMarkedInTheFile)
{
    TempTree t, out;
    t.File("open/a.txt", 10);
    t.File("locked1/x", 10);
    t.File("open/locked2/y", 10);
    // Mode 0 takes away every permission from the two folders.
    for (const char *locked : {"locked1", "open/locked2"})
        ASSERT_EQ(::chmod(t.Bytes(locked).constData(), 0), 0);
    const QString file = out.Path() + QStringLiteral("/scan.json");
    // Run so that it cannot read them, also as root.
    const QStringList command = qs::test::WithoutAccessOverride(
        QStringLiteral(QS_PROGRAM), {QStringLiteral("--export"), file, t.Path()});
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(command.first(), command.mid(1));
    ASSERT_TRUE(p.waitForFinished(120000));
    // Permissions are restored before any expectation, so the tree can still be removed when a
    // check fails.
    for (const char *locked : {"locked1", "open/locked2"})
        ::chmod(t.Bytes(locked).constData(), 0755);

    // The export itself succeeded; the count comes at the end, the marks in the file.
    EXPECT_EQ(p.exitCode(), 0);
    // Compared in full, so nothing else may be written to standard error.
    EXPECT_EQ(p.readAllStandardError(), "quiltspan: 2 folders could not be read\n");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // One read_error mark for each of the two unreadable folders.
    EXPECT_EQ(written.readAll().count("\"read_error\":true"), 2);
}

TEST(ExportCommand, DashWritesToTheStandardOutput)
{
    TempTree t;
    MakeTree(t);
    // With "-" as FILE the saved scan goes to standard output, and standard error must stay empty.
    const RunResult r = RunProgram({QStringLiteral("--export"), QStringLiteral("-"), t.Path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // The bytes from standard output are parsed as a saved scan without writing them to a file.
    const auto read = qs::savedscan::ReadSavedScanFromMemory(
        std::string_view(r.out.constData(), static_cast<size_t>(r.out.size())));
    ASSERT_TRUE(read.Root);
    // No filters are given, so all six files of MakeTree are counted.
    EXPECT_EQ(read.Root->TotalFiles, 6);
}

TEST(ExportCommand, AProgressLineOnATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed to run under a terminal";
    TempTree t, out;
    MakeTree(t);
    const QString file = out.Path() + QStringLiteral("/scan.json");
    const QByteArray shown = RunUnderTerminal({QStringLiteral("--export"), file, t.Path()});
    EXPECT_TRUE(QFile::exists(file));
    // On a terminal the progress line starts with a carriage return so that it is rewritten in
    // place.
    EXPECT_TRUE(shown.contains("\rScanning ")) << shown.toStdString();
    // Only cache and the folder with the odd name sit below the root, so a count of 3 folders
    // includes the scanned folder itself.
    EXPECT_TRUE(shown.contains("6 files, 3 folders")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("written to")) << shown.toStdString();
}

// A name that holds a terminal's control sequence (ESC ] 0 ; sets the window
// title) reaches the progress and summary lines as visible symbols.
TEST(ExportCommand, ControlCharactersInNamesNeverReachTheTerminalRaw)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed to run under a terminal";
    TempTree t;
    // The literal is split so that the hex escape \x9b is not followed by the digit 2, which C++
    // would otherwise read into the same escape.
    const QByteArray name = "x\x1b]0;owned\x07\xc2\x9b"
                            "2Jy";
    t.File(name + "/f.txt", 10);
    const QString folder = t.Path() + u'/' + QString::fromUtf8(name);
    // The output file's name holds control characters too, so the "written to" line must be
    // escaped as well.
    const QString file = t.Path() + QString::fromUtf8("/\x1b]0;owned\x07.json");
    const QByteArray shown = RunUnderTerminal({QStringLiteral("--export"), file, folder});
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(shown.contains("written to")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("\x1b]")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("\x07")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("\xc2\x9b")) << shown.toStdString();
    // ESC and BEL as their symbols, the C1 control as the escapes of its bytes.
    EXPECT_TRUE(shown.contains("x\u241b]0;owned\u2407\\xc2\\x9b2Jy")) << shown.toStdString();
}

// A symbolic link at FILE is replaced by the saved scan, never written through:
// the device it points to keeps every byte (run as root, which can write it).
TEST(ExportCommand, ALinkToADeviceIsReplacedNotWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to attach a loop device";
    // losetup is also searched in /usr/sbin and /sbin.
    const QString losetup = QStandardPaths::findExecutable(
        QStringLiteral("losetup"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (losetup.isEmpty())
        GTEST_SKIP() << "losetup (util-linux) is needed to attach a loop device";
    TempTree t, out;
    // 200 small files give the saved scan a known file count to check at the end.
    for (int i = 0; i < 200; ++i)
        t.File("file" + QByteArray::number(i) + ".txt", 10);
    const QString image = out.Path() + QStringLiteral("/disk.img");
    QByteArray pattern;
    // 1 MiB of bytes that change from one position to the next, so any write to the device shows
    // up as a difference.
    for (int i = 0; i < 1 << 20; ++i)
        pattern.append(char(i * 7 + 1));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pattern);
    }
    QProcess attach;
    attach.start(losetup, {QStringLiteral("-f"), QStringLiteral("--show"), image});
    ASSERT_TRUE(attach.waitForFinished(30000));
    const QString device = QString::fromLocal8Bit(attach.readAllStandardOutput()).trimmed();
    // Without a loop device the test is skipped rather than failed.
    if (attach.exitCode() != 0 || !device.startsWith(QStringLiteral("/dev/loop")))
        GTEST_SKIP() << "no loop device could be attached: "
                     << attach.readAllStandardError().toStdString();

    const QString file = out.Path() + QStringLiteral("/scan.json");
    // FILE is a symbolic link to the device before the export starts.
    ASSERT_EQ(::symlink(device.toLocal8Bit().constData(), file.toLocal8Bit().constData()), 0);
    const RunResult r = RunProgram({QStringLiteral("--export"), file, t.Path()});
    // The device is read while it is still attached, and it is detached before the checks so a
    // failure does not leave it attached.
    const QByteArray onDevice = ReadFile(device);
    QProcess::execute(losetup, {QStringLiteral("-d"), device});

    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(onDevice == pattern) << "the device was written";
    EXPECT_TRUE(ReadFile(image) == pattern) << "the device was written";
    struct stat st
    {
    };
    // lstat examines the path itself: a regular file there means the link was replaced by the
    // saved scan.
    ASSERT_EQ(::lstat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link is still there";
    // The replacement holds the scan of all 200 files.
    EXPECT_EQ(qs::savedscan::ReadSavedScan(file).Root->TotalFiles, 200);
}

// SIGINT or SIGTERM while --export runs: no temporary file is left beside FILE,
// the older FILE is as it was, and the program ends by the signal. The file is
// opened before the scan, so the signal is sent when its temporary file appears.
TEST(ExportCommand, AnInterruptedExportLeavesNoTemporaryFile)
{
    TempTree t;
    // 5000 files in 50 folders make the scan last long enough for the signal to arrive while it
    // runs.
    for (int i = 0; i < 5000; ++i)
        t.File("d" + QByteArray::number(i % 50) + "/f" + QByteArray::number(i), 10);
    for (const int sig : {SIGINT, SIGTERM}) {
        TempTree out;
        const QString file = out.Path() + QStringLiteral("/scan.json");
        {
            // An older FILE whose contents must survive the interrupted export.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The watch reports entries created in the output folder; scan.json already exists, so the
        // first event comes from the temporary file.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, out.Path().toLocal8Bit().constData(), IN_CREATE), 0);
        const QByteArray program = QS_PROGRAM;
        const QByteArray fileBytes = file.toLocal8Bit(), folderBytes = t.Path().toLocal8Bit();
        // fork and execl instead of QProcess, so the child can set the signal's default action
        // before it runs the program.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(sig, SIG_DFL); // as a shell starts a command in the foreground
            ::execl(program.constData(), program.constData(), "--export", fileBytes.constData(),
                    folderBytes.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        // Room for one event with the longest possible name, aligned as inotify_event requires.
        alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
        // Blocks until the program has created its temporary file.
        ASSERT_GT(::read(watch, event, sizeof event), 0); // the temporary file is made
        ::kill(child, sig);
        ::close(watch);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must end by the signal itself, not by an exit status.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << "signal " << sig << ", status " << status;
        // Hidden files are listed too, so a leftover temporary file with a dot name would show up
        // here.
        EXPECT_EQ(QDir(out.Path()).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
                  "scan.json")
            << "signal " << sig;
        EXPECT_EQ(ReadFile(file), "old");
    }
}

// Each failing command line must end with status 1 for a failure while running or 2 for a wrong
// command line, put the "quiltspan: " prefix and the reason on standard error, and write nothing
// to standard output.
TEST(ExportCommand, FailuresExitNonZeroWithAClearMessage)
{
    TempTree t;
    MakeTree(t);
    const QString folder = t.Path();
    // A regular file from MakeTree, used as the folder to scan.
    const QString file = t.Path() + QStringLiteral("/keep.txt");
    const struct
    {
        QStringList args;
        int status;
        const char *message;
    } cases[] = {
        {{"--export", "/tmp/x.json", folder + "/missing"}, 1, "No such file or directory"},
        {{"--export", "/tmp/x.json", file}, 1, "it is not a folder"},
        {{"--export", folder + "/no/such/dir/x.json", folder}, 1, "cannot write"},
        {{"--export", "/dev/null", folder}, 1, "device, not a regular file"},
        {{"--export", "/tmp/x.json", "--exclude-pattern", "[a", folder}, 2, "invalid mask"},
        {{"--export", "/tmp/x.json", "--smaller-than", "lots", folder}, 2, "is not a size"},
        {{"--export", "/tmp/x.json"}, 2, "needs the folder to scan"},
        {{"--frobnicate"}, 2, "unknown option --frobnicate"},
        {{folder + "/missing"}, 1, "cannot open"},
    };
    for (const auto &c : cases) {
        const RunResult r = RunProgram(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_TRUE(r.err.startsWith("quiltspan: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString() << " / " << c.message;
        EXPECT_TRUE(r.out.isEmpty());
    }
    // None of the failing cases may leave /tmp/x.json behind.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/x.json")));
}

TEST(ExportCommand, HelpAndVersion)
{
    const RunResult help = RunProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    // The help text must name each option in the form shown here, including the report options.
    for (const char *part : {"--export FILE FOLDER", "--exclude-pattern MASKS",
                             "--smaller-than SIZE", "--modified-before DATE",
                             "--compare OLD NEW --report", "--report=json", "--top N", "--version"})
        EXPECT_TRUE(help.out.contains(part)) << part;
    const RunResult version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("quiltspan ")) << version.out.toStdString();
}

// The command line as a user types it, with no display: the short options are
// answered before Qt could see them, and a mistake gets the hint.
TEST(ProgramCommandLine, AnswersWithoutADisplay)
{
    const QByteArray hint = "Try \"quiltspan --help\".";
    const QByteArray usage = "Usage: quiltspan";
    // The expected version line is built from QS_VERSION, a value fixed when the test is built.
    const QByteArray version = "quiltspan " QS_VERSION "\n";
    // The cases include "-help", which must be refused as an unknown option and not read as -h.
    const struct
    {
        QStringList args;
        int status;
        QByteArray out; // standard output starts with this
        QByteArray err; // standard error holds this (empty: standard error is empty)
    } cases[] = {
        {{"-h"}, 0, usage, {}},
        {{"--help"}, 0, usage, {}},
        {{"-V"}, 0, version, {}},
        {{"-v"}, 0, version, {}},
        {{"--version"}, 0, version, {}},
        {{"-x"}, 2, {}, "quiltspan: unknown option -x\n" + hint},
        {{"--frobnicate", "/srv"}, 2, {}, "quiltspan: unknown option --frobnicate\n" + hint},
        {{"-help"}, 2, {}, "unknown option -help"},
    };
    for (const auto &c : cases) {
        const RunResult r = RunProgram(c.args);
        const std::string label = c.args.join(u' ').toStdString();
        EXPECT_EQ(r.status, c.status) << label << ": " << r.err.toStdString();
        EXPECT_TRUE(c.out.isEmpty() ? r.out.isEmpty() : r.out.startsWith(c.out))
            << label << ": " << r.out.toStdString();
        EXPECT_TRUE(c.err.isEmpty() ? r.err.isEmpty() : r.err.contains(c.err))
            << label << ": " << r.err.toStdString();
    }
}

// With "-" and a terminal as standard input, the program must refuse with status 2 and a message
// instead of waiting for input.
TEST(ProgramCommandLine, DashWillNotWaitForATerminal)
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        GTEST_SKIP() << "script (util-linux) is needed to run under a terminal";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the command run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(script,
            {QStringLiteral("-qec"), QStringLiteral("'%1' -").arg(QStringLiteral(QS_PROGRAM)),
             QStringLiteral("/dev/null")});
    // Closing the write side leaves the terminal that script opens with no input from this
    // process.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAll().contains("the standard input, which is a terminal"));
}

// A window module cut short (an interrupted copy or install) or not a module at
// all: one line on the standard error and status 1, never a crash. The program
// and the damaged module are copied side by side as the build lays them out.
TEST(WindowCommand, ADamagedWindowModuleGivesOneLineAndStatusOne)
{
#ifndef QS_WINDOW_MODULE
    GTEST_SKIP() << "built without the window";
#else
    const QByteArray module = ReadFile(QStringLiteral(QS_WINDOW_MODULE));
    // The module must be over 1 MiB so that its cut copies below are large enough to be
    // meaningful.
    ASSERT_GT(module.size(), 1 << 20);
    TempTree t;
    t.Dir("lib/quiltspan");
    const QString program = t.Path() + QStringLiteral("/quiltspan");
    ASSERT_TRUE(QFile::copy(QStringLiteral(QS_PROGRAM), program));
    const QString copy = t.Path() + QStringLiteral("/lib/quiltspan/quiltspan-window.so");
    const struct
    {
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {module.left(module.size() / 40), "damaged"}, // inside the mapped code: SIGBUS before
        {module.left(module.size() - 100), "damaged"},
        {QByteArray(4096, 'x'), "not a shared module"},
    };
    for (const auto &c : cases) {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // A new environment that holds only QT_QPA_PLATFORM, so nothing else from this process's
        // environment reaches the program.
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        // A normal exit means the program was not ended by a signal such as SIGBUS.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.reason;
        EXPECT_EQ(p.exitCode(), 1) << c.reason;
        EXPECT_TRUE(err.startsWith("quiltspan: cannot start the window: ")) << err.toStdString();
        EXPECT_TRUE(err.contains(c.reason)) << err.toStdString();
        // Exactly one line on standard error.
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
#endif
}
