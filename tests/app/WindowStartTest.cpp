// The window side of the command line: the module loads and exports its entry,
// "quiltspan FOLDER" scans the folder in the window (or, when the folder does not
// exist, opens with the message), and "quiltspan -" shows the saved scan on the
// standard input.
#include "app/WindowLauncher.h"
#include "platform/Process.h"
#include "savedscan/SavedScan.h"
#include "window/MainForm.h"
#include "window/StartRequest.h"

#include "ModalWatcher.h"
#include "TempTree.h"

#include <QComboBox>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

TEST(WindowModule, LoadsWithItsEntry)
{
    QString error;
    EXPECT_NE(qs::platform::LoadModuleFunction(QStringLiteral(QS_WINDOW_MODULE),
                                               qs::app::kWindowEntryName, error),
              nullptr)
        << error.toStdString();
}

TEST(WindowStart, AFolderOnTheCommandLineIsScanned)
{
    qs::test::TempTree t;
    t.File("a/b.txt", 1234);
    TfrmMain window;
    window.show();
    ScanFolderOnStart(window, t.Path());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.Result().FRoot != nullptr && !window.ScanRunning(); }, 30000));
    EXPECT_EQ(window.Result().FRoot->FullPath(), t.Path());
    EXPECT_EQ(window.Result().FRoot->TotalSize, 1234);
}

TEST(WindowStart, ASavedScanOnTheCommandLineIsOpened)
{
    qs::test::TempTree t;
    const QString file = t.Path() + QStringLiteral("/server.json");
    auto root = TDirNode::MakeFolder(QStringLiteral("/srv/data"));
    root->AddLeaf(QStringLiteral("big.iso"), 4321);
    qs::savedscan::WriteSavedScan(*root, file, {});
    TfrmMain window;
    window.show();
    OpenSavedScanOnStart(window, file);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.Result().FRoot != nullptr && window.btnScan->isEnabled(); }, 30000));
    EXPECT_TRUE(window.ResultFromSavedScan());
    EXPECT_EQ(window.Result().FRoot->FullPath(), QStringLiteral("/srv/data"));
    EXPECT_EQ(window.Result().FRoot->TotalSize, 4321);
}

namespace {

// Puts `fd` in place of the standard input for the life of the object.
class StandardInputFrom
{
public:
    explicit StandardInputFrom(int fd) : FSaved(::dup(STDIN_FILENO))
    {
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    ~StandardInputFrom()
    {
        ::dup2(FSaved, STDIN_FILENO);
        ::close(FSaved);
    }
    StandardInputFrom(const StandardInputFrom &) = delete;
    StandardInputFrom &operator=(const StandardInputFrom &) = delete;

private:
    int FSaved;
};

} // namespace

// As "ssh server quiltspan --export - /srv | quiltspan -" and "quiltspan - < scan.json.gz"
// hand it over: a plain saved scan through a pipe, a compressed one from a file.
TEST(WindowStart, TheStandardInputIsOpenedAsASavedScan)
{
    auto root = TDirNode::MakeFolder(QStringLiteral("/srv/data"));
    root->AddLeaf(QStringLiteral("big.iso"), 4321);
    root->AddLeaf(QStringLiteral("small.txt"), 9);
    const qs::savedscan::TSavedScanInfo info{{}, {}, 1797138465};
    const std::string plain = qs::savedscan::WriteSavedScanToMemory(*root, info);
    qs::test::TempTree t;
    const QString gzipped = t.Path() + QStringLiteral("/scan.json.gz");
    qs::savedscan::WriteSavedScan(*root, gzipped, info);

    for (const bool throughAPipe : {true, false}) {
        SCOPED_TRACE(throughAPipe ? "a plain scan through a pipe" : "a compressed scan in a file");
        int fd = -1;
        std::thread writer;
        if (throughAPipe) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            fd = ends[0];
            writer = std::thread([&plain, in = ends[1]] {
                // In pieces, as a network would deliver it.
                for (size_t at = 0; at < plain.size(); at += 7)
                    if (::write(in, plain.data() + at, std::min<size_t>(7, plain.size() - at)) < 0)
                        break;
                ::close(in);
            });
        } else {
            fd = ::open(gzipped.toLocal8Bit().constData(), O_RDONLY);
            ASSERT_GE(fd, 0);
        }
        const StandardInputFrom input(fd);
        TfrmMain window;
        window.show();
        OpenSavedScanOnStart(window, QStringLiteral("-"));
        const bool shown = QTest::qWaitFor(
            [&] { return window.Result().FRoot != nullptr && window.btnScan->isEnabled(); }, 30000);
        if (writer.joinable())
            writer.join();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(window.ResultFromSavedScan());
        EXPECT_EQ(window.Result().FRoot->FullPath(), QStringLiteral("/srv/data"));
        EXPECT_EQ(window.Result().FRoot->TotalSize, 4330);
        EXPECT_EQ(window.Result().FRoot->TotalFiles, 2);
        EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("saved scan (standard input)")))
            << window.windowTitle().toStdString();
    }
}

TEST(WindowStart, AMissingFolderOpensTheWindowWithTheMessage)
{
    const QString missing = QStringLiteral("/nonexistent-quiltspan-folder");
    // The program: its line on stderr, and a window that stays open.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QS_PROGRAM), {missing});
    ASSERT_TRUE(program.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.readAllStandardError().contains("cannot open " + missing.toUtf8()); },
        20000));
    EXPECT_FALSE(program.waitForFinished(1500))
        << "the program ended instead of showing the window";
    program.kill();
    program.waitForFinished();

    // The window it opens: the folder under "Path:" and the message.
    ModalWatcher boxes;
    TfrmMain window;
    window.show();
    ScanFolderOnStart(window, missing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.messageTexts.isEmpty(); }, 10000));
    EXPECT_EQ(boxes.messageTexts, QStringList{QStringLiteral("Folder does not exist.")});
    EXPECT_EQ(window.cmbCustomPath->currentText(), missing);
    EXPECT_EQ(window.Result().FRoot, nullptr);
}
