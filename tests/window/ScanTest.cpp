// Scans through the window as a user runs them: the status line and the progress
// bar on the way, the checks and their message boxes, Stop while scanning and
// while the results are built, closing the window during a scan; and other
// result sources, one of them blocked for good.
#include "ScanFixture.h"
#include "scan/ResultSource.h"
#include "treemap/Treemap.h"
#include "widgets/ElidedLabel.h"
#include "widgets/TreemapCanvas.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using qs::test::TempTree;

namespace {

// Three files of 1000, 3000 and 2048 bytes in two folders.
void SmallTree(const TempTree &t)
{
    t.File("a/x.txt", 1000);
    t.File("a/b/y.bin", 3000);
    t.File("z.dat", 2048);
}

} // namespace

TEST_F(ScanFixture, ScanOfAFolderEndsWithTheTotalsAndEveryResult)
{
    TempTree t;
    SmallTree(t);
    // Blanks around the typed path are not part of it.
    ScanFolder("  " + t.Path() + "  ");

    EXPECT_EQ(Status(), "Done. Total files: 3   Total size: 5.9 KB");
    EXPECT_TRUE(boxes.messageTexts.isEmpty());
    EXPECT_FALSE(Marquee());
    EXPECT_EQ(frame->pb->value(), 0);
    EXPECT_TRUE(frame->gbFilters->isEnabled());
    EXPECT_TRUE(frame->Scan1->isEnabled());
    EXPECT_FALSE(frame->Stop1->isEnabled());

    const TScanResult &s = frame->Result();
    ASSERT_NE(s.FRoot, nullptr);
    EXPECT_EQ(s.FRoot->FullPath(), t.Path());
    ASSERT_EQ(s.FAllFiles.size(), 3u);
    EXPECT_EQ(s.FAllFiles[0]->Size, 3000);
    EXPECT_EQ(s.FAllFiles[1]->Size, 2048);
    EXPECT_EQ(s.FAllFiles[2]->Size, 1000);
    EXPECT_EQ(s.FAllTotalBytes, 6048);
    EXPECT_EQ(s.FDisplayFiles, s.FAllFiles);
    EXPECT_EQ(s.FDisplayTotalBytes, 6048);
    ASSERT_EQ(s.FRoot->Children.size(), 1u);
    EXPECT_EQ(OnlyFolders().FSelectedFolder, s.FRoot->Children[0].get());

    // The canvases laid their treemaps out; the folders one marks the selected folder.
    EXPECT_EQ(OnlyFiles().Layout().Items().size(), 3u);
    EXPECT_FALSE(FilesInFolders().Layout().Items().empty());
    EXPECT_FALSE(OnlyFolders().Layout().Items().empty());
    EXPECT_EQ(OnlyFolders().Layout().SelectedNode(), OnlyFolders().FSelectedFolder);
}

TEST_F(ScanFixture, ScanWithoutFilesAndAFiveThousandFileCap)
{
    TempTree empty;
    empty.Dir("only/folders");
    ScanFolder(empty.Path());
    EXPECT_EQ(Status(), "Done. Total files: 0   Total size: 0 B");
    EXPECT_TRUE(frame->Result().FAllFiles.empty());
    EXPECT_EQ(OnlyFolders().FSelectedFolder, frame->Result().FRoot->Children[0].get());

    // 5001 files of 1 ... 5001 bytes: the display list holds the 5000 largest.
    TempTree many;
    for (int i = 1; i <= 5001; ++i)
        many.File(QByteArray("d") + QByteArray::number(i % 50) + "/f" + QByteArray::number(i), i);
    ScanFolder(many.Path());
    const TScanResult &s = frame->Result();
    ASSERT_EQ(s.FAllFiles.size(), 5001u);
    ASSERT_EQ(s.FDisplayFiles.size(), 5000u);
    EXPECT_EQ(s.FDisplayFiles.back()->Size, 2);
    EXPECT_EQ(s.FAllTotalBytes, qint64(5001) * 5002 / 2);
    EXPECT_EQ(s.FDisplayTotalBytes, qint64(5001) * 5002 / 2 - 1);
    EXPECT_TRUE(std::is_sorted(s.FAllFiles.begin(), s.FAllFiles.end(),
                               [](auto *a, auto *b) { return a->Size > b->Size; }));
}

TEST_F(ScanFixture, FailedChecksShowTheirBoxAndKeepThePreviousResult)
{
    TempTree t;
    SmallTree(t);
    ScanFolder(t.Path());
    const TDirNode *previous = frame->Result().FRoot.get();
    const QString done = Status();

    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        QString box; // empty: no box at all
    };
    const Case cases[] = {
        {"blank path", [&] { TypePath("   "); }, {}},
        {"missing folder", [&] { TypePath(t.Path() + "/missing"); }, "Folder does not exist."},
        {"no drives",
         [&] {
             frame->SetDriveLister([] { return QStringList(); });
             QTest::mouseClick(frame->rbAllDrives, Qt::LeftButton);
         },
         "No drives found."},
        {"size not a number",
         [&] {
             TypePath(t.Path());
             frame->chLessThan->setChecked(true);
             frame->edtLessThan->setText("abc");
         },
         "Invalid \"Less than\" value."},
        {"negative size", [&] { frame->edtLessThan->setText("-1"); },
         "Invalid \"Less than\" value."},
        {"empty size", [&] { frame->edtLessThan->setText(""); }, "Invalid \"Less than\" value."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        boxes.messageTexts.clear();
        PressScan();
        QTest::qWait(50);
        if (c.box.isEmpty())
            EXPECT_TRUE(boxes.messageTexts.isEmpty());
        else
            EXPECT_EQ(boxes.messageTexts, QStringList{c.box});
        EXPECT_TRUE(Idle());
        EXPECT_EQ(frame->Result().FRoot.get(), previous);
        EXPECT_EQ(frame->Result().FAllFiles.size(), 3u);
        EXPECT_EQ(Status(), done);
    }
}

TEST_F(ScanFixture, MalformedMaskFailsTheScanWithTheErrorsTypeAndMessage)
{
    TempTree t;
    SmallTree(t);
    frame->chPattern->setChecked(true);
    frame->edtPattern->setText(" *.tmp ;  ; [abc ");
    ScanFolder(t.Path());

    ASSERT_EQ(boxes.messageTexts.size(), 1);
    EXPECT_TRUE(boxes.messageTexts[0].startsWith("Scan failed: \nEMaskException: "))
        << boxes.messageTexts[0].toStdString();
    EXPECT_EQ(Status(), "Ready");
    EXPECT_EQ(frame->Result().FRoot, nullptr);
    EXPECT_TRUE(frame->Result().FAllFiles.empty());
    // The pattern text was split into its trimmed masks.
    EXPECT_EQ(frame->State().FContext->PatternMasks, (QStringList{"*.tmp", "[abc"}));
    EXPECT_EQ(frame->State().FContext->Pattern, "*.tmp ;  ; [abc");
}

TEST_F(ScanFixture, FiltersReachTheScan)
{
    TempTree t;
    t.File("small.txt", 100);
    t.File("big.txt", 3 * 1024 * 1024);
    t.File("skip.log", 5000);
    frame->chLessThan->setChecked(true);
    frame->edtLessThan->setText("2");
    frame->cbSizeUnits->setCurrentIndex(2); // MB
    frame->chPattern->setChecked(true);
    frame->edtPattern->setText("*.log");
    ScanFolder(t.Path());

    const TScanResult &s = frame->Result();
    EXPECT_EQ(frame->State().FContext->LessThanBytes, 2097152);
    ASSERT_EQ(s.FAllFiles.size(), 1u);
    EXPECT_EQ(s.FAllFiles[0]->Name(), "big.txt");
    EXPECT_EQ(frame->State().FContext->ModifiedBefore > 0, true);
    EXPECT_FALSE(frame->State().FContext->ExcludeModifiedBefore);
}

TEST_F(ScanFixture, StopWhileScanningReportsTheCancelAndLeavesNoResult)
{
    TempTree previous;
    SmallTree(previous);
    ScanFolder(previous.Path());

    TempTree t;
    SmallTree(t);
    HoldTaskAt(1);
    TypePath(t.Path());
    PressScan();
    ASSERT_TRUE(WaitHeld());
    // Busy: the bar runs as a marquee for a path, the previous result is gone.
    EXPECT_EQ(Status(), "Scanning...");
    EXPECT_TRUE(Marquee());
    EXPECT_FALSE(frame->btnScan->isEnabled());
    EXPECT_TRUE(frame->Stop1->isEnabled());
    EXPECT_FALSE(frame->gbFilters->isEnabled());
    EXPECT_EQ(frame->Result().FRoot, nullptr);
    EXPECT_TRUE(frame->Result().FAllFiles.empty());

    PressStop();
    EXPECT_EQ(Status(), "Cancelling...");
    QTest::qWait(300); // timer ticks keep "Cancelling..."
    EXPECT_EQ(Status(), "Cancelling...");
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(boxes.messageTexts, QStringList{"Scan failed: \nCancelled by user"});
    EXPECT_EQ(Status(), "Ready");
    EXPECT_EQ(frame->Result().FRoot, nullptr);
    EXPECT_TRUE(OnlyFiles().Layout().Items().empty());
}

TEST_F(ScanFixture, AllDrivesHangsTheDrivesUnderOneRootAndShowsProgress)
{
    TempTree c;
    c.File("one/a.bin", 10);
    c.File("b.bin", 20);
    TempTree d;
    d.File("c.bin", 30);
    frame->SetDriveLister([&] { return QStringList{c.Path(), d.Path()}; });
    QTest::mouseClick(frame->rbAllDrives, Qt::LeftButton);
    // Held after the first drive: the timer shows that drive and its counters.
    HoldTaskAt(2);
    PressScan();
    ASSERT_TRUE(WaitHeld());
    const QString expected = c.Path() + "  (files: 2, dirs: 2)";
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == "Scanning: " + expected; }, 2000))
        << Status().toStdString();
    // The drives' used bytes are known: a normal bar of 0 ... 1000.
    EXPECT_EQ(frame->pb->maximum(), 1000);
    // Beside the counts: the time the scan has taken and its files a second.
    EXPECT_TRUE(frame->lblScanRate->isVisible());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^0:0\\d, \\d+ files/s$"))
                    .match(frame->lblScanRate->text())
                    .hasMatch())
        << frame->lblScanRate->text().toStdString();
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(frame->lblScanRate->isVisible());

    const TScanResult &s = frame->Result();
    ASSERT_NE(s.FRoot, nullptr);
    EXPECT_EQ(s.FRoot->Name(), "(All Drives)");
    ASSERT_EQ(s.FRoot->Children.size(), 2u);
    EXPECT_EQ(s.FRoot->Children[0]->FullPath(), c.Path());
    EXPECT_EQ(s.FRoot->Children[1]->FullPath(), d.Path());
    EXPECT_EQ(s.FRoot->TotalFiles, 3);
    EXPECT_EQ(s.FRoot->TotalSize, 60);
    EXPECT_EQ(Status(), "Done. Total files: 3   Total size: 60 B");
}

TEST_F(ScanFixture, AllDrivesBarMeasuresAllocatedBytesEachFileOnce)
{
    // The first drive's files claim far more than they take: a sparse file and
    // a written one with three names. The second takes as much as the first.
    TempTree c;
    c.File("sparse.img", qint64(1) << 30);
    c.Written("data.bin", 512 * 1024);
    c.Dir("more");
    ASSERT_EQ(::link(c.Bytes("data.bin").constData(), c.Bytes("more/data2.bin").constData()), 0);
    ASSERT_EQ(::link(c.Bytes("data.bin").constData(), c.Bytes("data3.bin").constData()), 0);
    TempTree d;
    d.Written("other.bin", 512 * 1024);
    // What each drive's walk meets on disk, as du counts it: folders too, a
    // file of several names once. Walked here, not by running du: a child
    // process started from this test would stop the thread-checked build.
    const auto du = [](const TempTree &t) {
        qint64 total = 0;
        std::set<std::pair<dev_t, ino_t>> seen;
        std::error_code ec;
        const auto add = [&](const std::filesystem::path &path) {
            struct stat st
            {
            };
            if (::lstat(path.c_str(), &st) == 0 && seen.insert({st.st_dev, st.st_ino}).second)
                total += qint64(st.st_blocks) * 512;
        };
        add(t.Bytes().constData());
        for (const auto &entry :
             std::filesystem::recursive_directory_iterator(t.Bytes().constData(), ec))
            add(entry.path());
        return total;
    };
    const qint64 cUsed = du(c);
    const qint64 used = cUsed + du(d);
    ASSERT_GT(used, 0);
    frame->SetDriveLister(
        [&] {
            return QStringList{c.Path(), d.Path()};
        },
        [&](const QString &drive) {
            // Both drives' bytes, as one drive's used bytes.
            return drive == c.Path() ? used : 0;
        });
    QTest::mouseClick(frame->rbAllDrives, Qt::LeftButton);
    HoldTaskAt(2);
    PressScan();
    EXPECT_EQ(frame->pb->value(), 0);
    ASSERT_TRUE(WaitHeld());
    // Held after the first drive: half way, not full.
    const int half = int(1000 * cUsed / used);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->pb->value() > 0; }, 2000));
    EXPECT_NEAR(frame->pb->value(), half, 2);
    EXPECT_LT(frame->pb->value(), 700);
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    // The file of three names counts once.
    EXPECT_EQ(frame->Result().FRoot->TotalSize, (qint64(1) << 30) + 2 * 512 * 1024);
}

TEST_F(ScanFixture, CancelDuringTheSecondDriveDropsBothDrives)
{
    TempTree c;
    c.File("a.bin", 10);
    TempTree d;
    d.File("b.bin", 20);
    frame->SetDriveLister([&] { return QStringList{c.Path(), d.Path()}; });
    QTest::mouseClick(frame->rbAllDrives, Qt::LeftButton);
    HoldTaskAt(2);
    PressScan();
    ASSERT_TRUE(WaitHeld());
    PressStop();
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(boxes.messageTexts, QStringList{"Scan failed: \nCancelled by user"});
    EXPECT_EQ(frame->Result().FRoot, nullptr);
}

TEST_F(ScanFixture, StopDuringAStageClearsEveryResult)
{
    TempTree t;
    SmallTree(t);
    for (const char *stage : {"Building Largest Files list...", "Populating folders UI...",
                              "Populating extensions...", "Building duplicates..."}) {
        SCOPED_TRACE(stage);
        // Stop is pressed while the stage text shows (the pipeline lets messages run).
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (Status() == stage && frame->btnStop->isEnabled())
                PressStop();
        });
        watch.start(0);
        ScanFolder(t.Path());
        watch.stop();
        EXPECT_EQ(Status(), "Cancelled");
        EXPECT_TRUE(boxes.messageTexts.isEmpty());
        const TScanResult &s = frame->Result();
        EXPECT_EQ(s.FRoot, nullptr);
        EXPECT_TRUE(s.FAllFiles.empty());
        EXPECT_TRUE(s.FDisplayFiles.empty());
        EXPECT_EQ(OnlyFolders().FSelectedFolder, nullptr);
        EXPECT_TRUE(OnlyFiles().Layout().Items().empty());
        EXPECT_TRUE(OnlyFolders().Layout().Items().empty());
        EXPECT_TRUE(FilesInFolders().Layout().Items().empty());
        EXPECT_FALSE(Marquee());
    }
}

TEST_F(ScanFixture, TheStagesShowTheirTextsInTheirOrder)
{
    TempTree t;
    SmallTree(t);
    // The result pipeline's stage texts as the status line shows them, in their
    // order; the progress texts that stages write between them are left out.
    const QStringList stages{"Building file list...",          "Building Largest Files list...",
                             "Populating Largest Files UI...", "Building folders tree...",
                             "Building duplicates...",         "Populating folders UI...",
                             "Building folders/files tree...", "Populating extensions..."};
    QStringList shown;
    frame->SetStatusObserver([&](const QString &text) {
        if (stages.contains(text) || text.startsWith("Done."))
            shown.append(text);
    });
    ScanFolder(t.Path());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.back().startsWith("Done.")) << shown.back().toStdString();
    shown.removeLast();
    EXPECT_EQ(shown, stages);
}

TEST_F(ScanFixture, ClosingDuringAScanWaitsAtMostTwoSecondsAndNeverTouchesTheWindowAgain)
{
    // A few thousand small files on each of two "drives"; the task is held after
    // the first drive, longer than the window waits.
    TempTree c;
    TempTree d;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray rel = "d" + QByteArray::number(i % 40) + "/f" + QByteArray::number(i);
        c.File(rel, i);
        d.File(rel, i);
    }
    frame->SetDriveLister([&] { return QStringList{c.Path(), d.Path()}; });
    QTest::mouseClick(frame->rbAllDrives, Qt::LeftButton);
    HoldTaskAt(2);
    PressScan();
    ASSERT_TRUE(WaitHeld());

    frame->close();
    QElapsedTimer clock;
    clock.start();
    frame.reset();
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 1900);
    EXPECT_LT(waited, 3500);
    EXPECT_EQ(TScanTask::Running(), 1);

    // The task goes on after the window is gone, ends, and queues nothing.
    gate->Open();
    EXPECT_TRUE(QTest::qWaitFor([] { return TScanTask::Running() == 0; }, 10000));
    QTest::qWait(100);
    EXPECT_TRUE(boxes.messageTexts.isEmpty());
}

TEST_F(ScanFixture, ClosingDuringAnUnheldScanEndsItAtOnce)
{
    TempTree t;
    for (int i = 0; i < 3000; ++i)
        t.File("d" + QByteArray::number(i % 60) + "/f" + QByteArray::number(i), 1);
    TypePath(t.Path());
    PressScan();
    frame->close();
    QElapsedTimer clock;
    clock.start();
    frame.reset();
    EXPECT_LT(clock.elapsed(), 1900);
    EXPECT_TRUE(QTest::qWaitFor([] { return TScanTask::Running() == 0; }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(boxes.messageTexts.isEmpty());
}

namespace {

// A result source as a saved-scan reader or the disk scanner is one: it reports
// one progress step, then makes `tree`, or raises `error`. With a gate it first
// waits there without looking at the cancel flag, as a scan blocked in the kernel
// by a mount that does not answer.
class StubSource final : public IResultSource
{
public:
    explicit StubSource(std::unique_ptr<TDirNode> tree, TaskGate *gate = nullptr)
        : FTree(std::move(tree)), FGate(gate)
    {
    }
    QString error;

    std::unique_ptr<TDirNode> Produce(TScanContext &, IScanProgress &progress,
                                      qs::platform::ScanRoots &roots) override
    {
        if (FGate)
            FGate->Hook();
        progress.ProgressNow(QStringLiteral("/saved"), 2, 1, 30);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        roots.append(qs::platform::RecordScanRoot(QStringLiteral("/nonexistent/saved")));
        return std::move(FTree);
    }

private:
    std::unique_ptr<TDirNode> FTree;
    TaskGate *FGate;
};

// A tree made in memory: /saved with a.bin (10) and b.bin (20).
std::unique_ptr<TDirNode> SavedTree()
{
    auto root = TDirNode::MakeFolder(QStringLiteral("/saved"));
    root->AddLeaf(QStringLiteral("a.bin"), 10);
    root->AddLeaf(QStringLiteral("b.bin"), 20);
    return root;
}

} // namespace

TEST_F(ScanFixture, AnotherSourceIsShownAsAScanIsAndItsErrorsAsAScansAre)
{
    ASSERT_TRUE(frame->ScanFrom(std::make_unique<StubSource>(SavedTree())));
    EXPECT_FALSE(frame->btnScan->isEnabled());
    // A second source, or a finished tree, waits for no one: both are refused.
    EXPECT_FALSE(frame->ScanFrom(std::make_unique<StubSource>(SavedTree())));
    EXPECT_FALSE(frame->ShowResult(SavedTree(), {}));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(), "Done. Total files: 2   Total size: 30 B");
    ASSERT_NE(frame->Result().FRoot, nullptr);
    EXPECT_EQ(frame->Result().FRoot->FullPath(), "/saved");
    EXPECT_EQ(frame->Result().FAllFiles.front()->Name(), "b.bin");
    ASSERT_EQ(frame->Result().FScanRoots.size(), 1);
    EXPECT_EQ(frame->Result().FScanRoots[0].Path, "/nonexistent/saved");
    EXPECT_TRUE(boxes.messageTexts.isEmpty());

    auto failing = std::make_unique<StubSource>(SavedTree());
    failing->error = "not a saved scan";
    ASSERT_TRUE(frame->ScanFrom(std::move(failing)));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(boxes.messageTexts,
              QStringList{"Scan failed: \nstd::runtime_error: not a saved scan"});
    EXPECT_EQ(Status(), "Ready");
    EXPECT_EQ(frame->Result().FRoot, nullptr);

    // A finished tree goes through the pipeline at once.
    ASSERT_TRUE(frame->ShowResult(SavedTree(), {}));
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Status(), "Done. Total files: 2   Total size: 30 B");
    EXPECT_EQ(OnlyFiles().lvFiles->topLevelItemCount(), 2);
}

TEST_F(ScanFixture, StopAbandonsAScanBlockedInTheKernelAndDropsItsResultWhenItReturns)
{
    gate = std::make_unique<TaskGate>(1);
    ASSERT_TRUE(frame->ScanFrom(std::make_unique<StubSource>(SavedTree(), gate.get())));
    ASSERT_TRUE(WaitHeld());
    PressStop();
    EXPECT_EQ(Status(), "Cancelling...");
    // The task does not end: the window gives up on it and is idle again.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(boxes.messageTexts, QStringList{"Scan failed: \nCancelled by user"});
    EXPECT_EQ(Status(), "Ready");
    EXPECT_FALSE(Marquee());
    EXPECT_EQ(frame->Result().FRoot, nullptr);
    EXPECT_FALSE(frame->ScanRunning());
    EXPECT_EQ(TScanTask::Running(), 1);

    // The user scans another folder meanwhile.
    TempTree t;
    SmallTree(t);
    ScanFolder(t.Path());
    EXPECT_EQ(Status(), "Done. Total files: 3   Total size: 5.9 KB");
    const TDirNode *shown = frame->Result().FRoot.get();

    // The blocked task returns at last: its tree goes with it, unseen.
    gate->Open();
    ASSERT_TRUE(QTest::qWaitFor([] { return TScanTask::Running() == 0; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(frame->Result().FRoot.get(), shown);
    EXPECT_EQ(Status(), "Done. Total files: 3   Total size: 5.9 KB");
    EXPECT_EQ(boxes.messageTexts.size(), 1);
}

TEST_F(ScanFixture, EveryListStartsAtItsTopAfterANewResult)
{
    // Forty duplicate pairs in eighty folders, forty extensions: every list scrolls.
    TempTree t;
    for (int i = 0; i < 40; ++i) {
        const QByteArray name = "/f" + QByteArray::number(i) + ".e" + QByteArray::number(i);
        t.File("a" + QByteArray::number(i) + name, 1000 + i);
        t.File("b" + QByteArray::number(i) + name, 1000 + i);
    }
    ScanFolder(t.Path());
    // The user scrolls every list of every page to its end, and looks at the first page.
    QTabBar *tabs = frame->PageControl1->tabBar();
    std::vector<QTreeWidget *> lists;
    for (int page = 3; page >= 0; --page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QApplication::processEvents();
        for (QTreeWidget *list :
             {Page(TModeId(page))->MainView(), Page(TModeId(page))->SideList()}) {
            list->expandAll();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
            EXPECT_GT(list->verticalScrollBar()->value(), 0) << list->objectName().toStdString();
            lists.push_back(list);
        }
    }
    ScanFolder(t.Path());
    for (int page = 0; page < 4; ++page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QApplication::processEvents();
    }
    for (QTreeWidget *list : lists) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_GT(list->topLevelItemCount(), 0);
        EXPECT_EQ(list->verticalScrollBar()->value(), 0);
        // The first row is the first one the user sees.
        EXPECT_EQ(list->itemAt(QPoint(5, 2)), list->topLevelItem(0));
    }
}

TEST_F(ScanFixture, NamesWithControlCharactersAndLongPathsKeepToOneLine)
{
    TempTree t;
    QByteArray deep;
    for (int level = 0; level < 6; ++level)
        deep += "folder-" + QByteArray::number(level) + '-' + QByteArray(60, 'f') + '/';
    t.File(deep + "big.dat", 5000);
    t.File("odd/new\nline.txt", 3000);
    t.File("odd/tab\there.bin", 2000);
    t.File("plain.txt", 1000);
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1024, 600);
    ScanFolder(t.Path());
    QTabBar *tabs = frame->PageControl1->tabBar();

    // What every list and tree shows: no cell holds a control character.
    int symbols = 0;
    for (int page = 0; page < 4; ++page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QApplication::processEvents();
        for (QTreeWidget *view :
             {Page(TModeId(page))->MainView(), Page(TModeId(page))->SideList()}) {
            view->expandAll();
            for (QTreeWidgetItemIterator it(view); *it; ++it) {
                for (int column = 0; column < view->columnCount(); ++column) {
                    const QModelIndex index = view->model()->index(
                        view->indexFromItem(*it).row(), column, view->indexFromItem(*it).parent());
                    const auto *delegate =
                        qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index));
                    ASSERT_NE(delegate, nullptr);
                    const QString shown = delegate->displayText(index.data(), QLocale());
                    for (QChar c : shown) {
                        EXPECT_TRUE(c.unicode() >= 0x20 && c != QChar::LineSeparator &&
                                    c != QChar::ParagraphSeparator)
                            << view->objectName().toStdString();
                    }
                    symbols += shown.contains(u"\\n") || shown.contains(u"\\t");
                }
            }
        }
    }
    EXPECT_GE(symbols, 4);

    // "Only Files": the odd row is one line high like the others.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QApplication::processEvents();
    QTreeWidget *files = OnlyFiles().lvFiles;
    QTreeWidgetItem *odd = nullptr;
    QTreeWidgetItem *big = nullptr;
    for (int row = 0; row < files->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = files->topLevelItem(row);
        if (item->text(0).startsWith(u"new"))
            odd = item;
        if (item->text(0) == u"big.dat")
            big = item;
    }
    ASSERT_TRUE(odd && big);
    EXPECT_EQ(files->visualItemRect(odd).height(), files->visualItemRect(big).height());

    // The status line: the escape of the line feed, and a long path elided in its
    // middle so that the size and the count stay in view.
    const auto *status = qobject_cast<TElidedLabel *>(frame->lblStatus);
    ASSERT_NE(status, nullptr);
    int clicks = 0; // each click at another place: two at one place make a double click
    const auto click = [&](QTreeWidgetItem *row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = files->visualItemRect(row);
        QTest::mouseClick(files->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rect.left() + 5 + 20 * clicks++, rect.center().y()));
    };
    click(odd, {});
    EXPECT_EQ(Status(), t.Path() + "/odd/new\nline.txt  2.9 KB");
    EXPECT_EQ(status->ShownText(), t.Path() + QStringLiteral("/odd/new\\nline.txt  2.9 KB"));
    files->clearSelection();
    click(big, {});
    click(odd, Qt::ControlModifier);
    const QString full = t.Path() + '/' + deep + "big.dat  4.9 KB  (2 selected)";
    ASSERT_EQ(Status(), full);
    const QString shown = status->ShownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(t.Path().left(8))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("big.dat  4.9 KB  (2 selected)")) << shown.toStdString();
    EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->contentsRect().width());
    EXPECT_GT(status->fontMetrics().horizontalAdvance(full), status->contentsRect().width());
}

TEST_F(ScanFixture, TheWindowOpensAgainWithTheChoicesOfTheLastRun)
{
    TempTree t;
    SmallTree(t);
    TempTree other;
    ScanFolder(other.Path());
    ScanFolder(t.Path());
    QTest::mouseClick(frame->chLessThan, Qt::LeftButton);
    frame->edtLessThan->setText(QStringLiteral("5"));
    frame->cbSizeUnits->setCurrentIndex(2);
    QTest::mouseClick(frame->chPattern, Qt::LeftButton);
    frame->edtPattern->setText(QStringLiteral("*.tmp"));
    frame->ShowMode(TModeId::OnlyFolders);
    frame->setWindowState(Qt::WindowNoState);
    frame->setGeometry(40, 50, 900, 640);
    QTest::qWait(50);
    frame->close();

    Start();
    EXPECT_TRUE(frame->rbCustomPath->isChecked());
    EXPECT_TRUE(frame->cmbCustomPath->isEnabled());
    EXPECT_EQ(frame->cmbCustomPath->currentText(), t.Path());
    // The folders scanned last head the Path box's list, the latest first.
    ASSERT_GE(frame->cmbCustomPath->count(), 2);
    EXPECT_EQ(frame->cmbCustomPath->itemText(0), t.Path());
    EXPECT_EQ(frame->cmbCustomPath->itemText(1), other.Path());
    EXPECT_TRUE(frame->chLessThan->isChecked());
    EXPECT_TRUE(frame->edtLessThan->isEnabled());
    EXPECT_EQ(frame->edtLessThan->text(), "5");
    EXPECT_EQ(frame->cbSizeUnits->currentIndex(), 2);
    EXPECT_TRUE(frame->chPattern->isChecked());
    EXPECT_EQ(frame->edtPattern->text(), "*.tmp");
    EXPECT_EQ(frame->PageControl1->currentWidget(), Page(TModeId::OnlyFolders));
    EXPECT_FALSE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->size(), QSize(900, 640));
    // And a scan from there scans that folder with those filters.
    PressScan();
    ASSERT_TRUE(WaitIdle());
    ASSERT_NE(frame->Result().FRoot, nullptr);
    EXPECT_EQ(frame->Result().FRoot->FullPath(), t.Path());
    EXPECT_EQ(frame->Result().FRoot->TotalFiles, 0); // all under 5 MB
}
