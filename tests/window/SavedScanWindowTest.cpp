// Saved scans in the window, driven as a user does: File > Open Saved Scan and
// File > Save Scan As with the file picker answered, every mode looked at, and
// the file commands on a result that may describe another machine.
#include "ScanFixture.h"

#include "RecordingDesktop.h"
#include "modes/Mode.h"
#include "platform/Desktop.h"
#include "savedscan/SavedScan.h"
#include "scan/DiskScanner.h"

#include <QDateTime>
#include <QFile>
#include <QTabBar>
#include <QTreeWidget>
#include <optional>

namespace {

class SavedScanWindow : public ScanFixture
{
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        qs::platform::SetDesktopForTesting(&desktop);
        // a/one.txt and b/one.TXT share name and size: one duplicate group.
        tree.File("a/one.txt", 100);
        tree.File("a/two.bin", 2000);
        tree.File("b/one.TXT", 100);
        tree.File("b/sub/three.dat", 300);
        frame->SetFilePicker([this](QWidget *, const QString &, const QString &, bool save) {
            pickedForSave.append(save);
            return answer;
        });
    }
    void TearDown() override
    {
        qs::platform::SetDesktopForTesting(nullptr);
        ScanFixture::TearDown();
    }

    // Scans the tree here and writes it as a saved scan, as another machine would.
    QString SaveTreeElsewhere(qint64 scannedAt)
    {
        TScanContext context;
        TDiskScanner scanner(&context);
        const auto root = scanner.Scan(tree.Path());
        const QString file = files.Path() + QStringLiteral("/server.json.gz");
        qs::savedscan::WriteSavedScan(*root, file, {{}, {}, scannedAt});
        return file;
    }
    void Trigger(QAction *entry)
    {
        ASSERT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
        entry->trigger();
    }
    void ShowPage(TModeId id)
    {
        QTabWidget *tabs = frame->PageControl1;
        const int index = tabs->indexOf(Page(id));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(index).center());
        ASSERT_EQ(tabs->currentWidget(), Page(id));
    }
    // Selects the Only Files row of a file, as a click on it does.
    void SelectFile(const QString &path)
    {
        ShowPage(TModeId::OnlyFiles);
        QTreeWidget *list = OnlyFiles().lvFiles;
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = list->topLevelItem(i);
            if (row->text(TOnlyFilesMode::colFullPath) == path)
                list->setCurrentItem(row);
        }
        ASSERT_EQ(frame->GetSelectedPaths(), QStringList{path});
    }

    qs::test::TempTree tree, files;
    RecordingDesktop desktop;
    QString answer;
    QList<bool> pickedForSave;
};

} // namespace

TEST_F(SavedScanWindow, OpensASavedScanInEveryModeAndRefusesTrashAndDelete)
{
    const qint64 scannedAt = 1700000000;
    answer = SaveTreeElsewhere(scannedAt);
    Trigger(frame->OpenSavedScan1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(pickedForSave, QList<bool>{false});

    // Where the result came from and when it was scanned.
    const QString when =
        QDateTime::fromSecsSinceEpoch(scannedAt).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    EXPECT_TRUE(frame->windowTitle().endsWith(" - saved scan server.json.gz, scanned " + when))
        << frame->windowTitle().toStdString();
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Done. Total files: 4")))
        << Status().toStdString();
    ASSERT_TRUE(frame->Result().FRoot);
    EXPECT_EQ(frame->Result().FRoot->FullPath(), tree.Path());

    // Every mode shows the tree.
    ShowPage(TModeId::FilesInFolders);
    ASSERT_EQ(FilesInFolders().tvFoldersAndFiles->topLevelItemCount(), 1);
    EXPECT_GT(FilesInFolders().tvFileExtensions->topLevelItemCount(), 0);
    ShowPage(TModeId::OnlyFiles);
    EXPECT_EQ(OnlyFiles().lvFiles->topLevelItemCount(), 4);
    ShowPage(TModeId::OnlyFolders);
    EXPECT_EQ(OnlyFolders().tvFolders->topLevelItemCount(), 2); // a and b
    ShowPage(TModeId::Duplicates);
    EXPECT_EQ(Duplicates().lvDuplicateGroupsColors->topLevelItemCount(), 1);

    // Trash and Delete are off, and refused with the reason if asked anyway; the
    // file stays and nothing reaches the desktop.
    const QString file = tree.Path() + QStringLiteral("/a/two.bin");
    SelectFile(file);
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(frame->btnRemoveToRecycleBin),
                                    static_cast<QAbstractButton *>(frame->btnRemove)})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(frame->RemovetoRecycleBin1->isEnabled());
    EXPECT_FALSE(frame->RemoveCompletely1->isEnabled());
    boxes.answers = {QMessageBox::Yes, QMessageBox::Yes};
    frame->btnRemoveToRecycleBinClick();
    frame->btnRemoveClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.messageTexts.size() == 2; }, 5000));
    for (const QString &text : boxes.messageTexts)
        EXPECT_TRUE(text.startsWith(QStringLiteral("This result was opened from a saved scan")))
            << text.toStdString();
    EXPECT_TRUE(desktop.trashed.isEmpty());
    EXPECT_TRUE(desktop.deleted.isEmpty());
    EXPECT_TRUE(QFile::exists(file));

    // Open and Reveal act on what exists here, and only on that.
    QTest::mouseClick(frame->btnOpen, Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QStringList{file});
    ASSERT_TRUE(QFile::remove(file));
    QTest::mouseClick(frame->btnOpen, Qt::LeftButton);
    QTest::mouseClick(frame->btnOpenExplorer, Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QStringList{file});
    EXPECT_TRUE(desktop.revealed.isEmpty());

    // A scan of this machine makes Trash and Delete available again.
    ScanFolder(tree.Path());
    EXPECT_TRUE(frame->btnRemove->isEnabled());
    EXPECT_TRUE(frame->RemovetoRecycleBin1->isEnabled());
    EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral("saved scan")));
}

TEST_F(SavedScanWindow, SavesTheShownScanAndReadsItBack)
{
    EXPECT_FALSE(frame->SaveScanAs1->isEnabled()); // nothing to save yet
    ScanFolder(tree.Path());
    const qint64 total = frame->Result().FRoot->TotalSize;
    answer = files.Path() + QStringLiteral("/mine.json");
    Trigger(frame->SaveScanAs1);
    EXPECT_EQ(pickedForSave, QList<bool>{true});
    // The file is written on a worker: until it is done, the window says so and
    // nothing that would change or free the tree can start.
    EXPECT_EQ(Status(), "Saving " + answer + "...");
    for (const QAction *entry : {frame->Scan1, frame->OpenSavedScan1, frame->SaveScanAs1,
                                 frame->RemovetoRecycleBin1, frame->RemoveCompletely1})
        EXPECT_FALSE(entry->isEnabled()) << entry->objectName().toStdString();
    EXPECT_FALSE(frame->btnRemove->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "Saved to " + answer; }, 10000))
        << Status().toStdString();
    for (const QAction *entry : {frame->Scan1, frame->OpenSavedScan1, frame->SaveScanAs1,
                                 frame->RemovetoRecycleBin1, frame->RemoveCompletely1})
        EXPECT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();

    const qs::savedscan::TSavedScan read = qs::savedscan::ReadSavedScan(answer);
    ASSERT_TRUE(read.Root);
    EXPECT_EQ(read.Root->TotalSize, total);
    EXPECT_EQ(read.Root->TotalFiles, 4);
    EXPECT_GT(read.Info.Timestamp, 0); // when the scan ran

    // A file that cannot be written: a box says why, the result stays.
    answer = files.Path() + QStringLiteral("/missing/mine.json");
    Trigger(frame->SaveScanAs1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.messageTexts.isEmpty(); }, 5000));
    EXPECT_TRUE(boxes.messageTexts.last().startsWith("Cannot save the scan to " + answer))
        << boxes.messageTexts.last().toStdString();
    EXPECT_TRUE(frame->Result().FRoot);
}

TEST_F(SavedScanWindow, ClosingTheWindowWhileSavingLetsTheFileFinish)
{
    ScanFolder(tree.Path());
    answer = files.Path() + QStringLiteral("/closing.json");
    Trigger(frame->SaveScanAs1);
    frame->close();
    frame.reset(); // the tree goes with the window, after the writer
    const qs::savedscan::TSavedScan read = qs::savedscan::ReadSavedScan(answer);
    ASSERT_TRUE(read.Root);
    EXPECT_EQ(read.Root->TotalFiles, 4);
}

TEST_F(SavedScanWindow, AFileThatCannotBeOpenedIsNamedWithTheReasonInWords)
{
    const struct
    {
        const char *label;
        std::optional<QByteArray> bytes; // nothing: the file does not exist
        const char *reason;
    } cases[] = {
        {"damaged", R"([1,2,{},[{"name":"/x"},{"name":"a","asize":-3}]])",
         "the data is damaged at byte 43: \"asize\" is out of range"},
        {"truncated", R"([1,2,{},[{"name":"/x"},{"name":"a")",
         "the data ends early at byte 34 (is the file truncated?)"},
        {"not a saved scan", "PK\x03\x04", "it is not a saved scan"},
        {"empty", "", "it is empty"},
        {"a later format", R"([2,0,{},[{"name":"/"}]])",
         "it is written in format version 2, which this program cannot read"},
        {"missing", std::nullopt, "the file cannot be opened (No such file or directory)"},
    };
    for (const auto &c : cases) {
        answer = files.Path() + QStringLiteral("/broken.json");
        QFile::remove(answer);
        if (c.bytes) {
            QFile broken(answer);
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
            broken.write(*c.bytes);
        }
        boxes.messageTexts.clear();
        boxes.messageTitles.clear();
        Trigger(frame->OpenSavedScan1);
        ASSERT_TRUE(WaitIdle()) << c.label;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.messageTexts.isEmpty(); }, 5000))
            << c.label;
        EXPECT_EQ(boxes.messageTexts.last(), QStringLiteral("Cannot open the saved scan %1: %2")
                                                 .arg(answer, QString::fromUtf8(c.reason)));
        EXPECT_EQ(boxes.messageTitles.last(), QStringLiteral("Quiltspan - broken.json")) << c.label;
        EXPECT_EQ(boxes.icons.last(), QMessageBox::Critical) << c.label;
        EXPECT_FALSE(frame->Result().FRoot) << c.label;
        EXPECT_FALSE(frame->ResultFromSavedScan()) << c.label;
        EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral("saved scan"))) << c.label;
    }

    // In the chosen language.
    QFile::copy(QStringLiteral(QS_SOURCE_DIR "/transl.dt"), tablePath);
    SaveLanguage(QStringLiteral("de"));
    Start();
    frame->SetFilePicker(
        [this](QWidget *, const QString &, const QString &, bool) { return answer; });
    QFile truncated(answer);
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write("[1,2,{},[");
    truncated.close();
    boxes.messageTexts.clear();
    Trigger(frame->OpenSavedScan1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.messageTexts.isEmpty(); }, 5000));
    EXPECT_EQ(boxes.messageTexts.last(),
              QStringLiteral("Der gespeicherte Scan %1 kann nicht geöffnet werden: die Daten enden "
                             "vorzeitig bei Byte 9 (ist die Datei abgeschnitten?)")
                  .arg(answer));
}
