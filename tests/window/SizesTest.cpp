// The View > Sizes menu as the user drives it: a file with three names counted
// once, the size on disk beside the apparent size, every name counted when the
// user asks for it, the choice kept for the next start, and the lists that show
// each name of a hard-linked file with its own size and a note.
#include "ScanFixture.h"
#include "widgets/Formatting.h"

#include <QMenu>
#include <QTabBar>
#include <QTreeWidget>
#include <sys/stat.h>
#include <unistd.h>

using qs::test::TempTree;

namespace {

qint64 DiskSizeOf(const QByteArray &path)
{
    struct stat st = {};
    return ::lstat(path.constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

class SizesFixture : public ScanFixture
{
protected:
    // Three names of one file across two folders (a/drv.so carries it, first in
    // path order), a copy under the same name in a third, and a sparse file.
    void MakeTree()
    {
        t.FilledFile("a/drv.so", 20000);
        t.Dir("b");
        ASSERT_EQ(::link(t.Bytes("a/drv.so").constData(), t.Bytes("a/zlink.so").constData()), 0);
        ASSERT_EQ(::link(t.Bytes("a/drv.so").constData(), t.Bytes("b/drv.so").constData()), 0);
        t.FilledFile("c/drv.so", 20000);
        t.File("sparse.img", 1 << 20);
        linkedDisk = DiskSizeOf(t.Bytes("a/drv.so"));
        copyDisk = DiskSizeOf(t.Bytes("c/drv.so"));
        sparseDisk = DiskSizeOf(t.Bytes("sparse.img"));
    }
    void Choose(QAction *entry)
    {
        ASSERT_TRUE(entry->isEnabled() && frame->Sizes1->isEnabled());
        entry->trigger();
        ASSERT_TRUE(WaitIdle());
    }
    QString DoneText(qint64 total) const
    {
        return "Done. Total files: 5   Total size: " + FormatBytes(total);
    }
    // The rows of the largest-files list by their full paths.
    QTreeWidgetItem *FileRow(const QByteArray &rel) const
    {
        QTreeWidget *list = OnlyFiles().lvFiles;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(TOnlyFilesMode::colFullPath) == t.Path() + '/' + rel)
                return list->topLevelItem(i);
        return nullptr;
    }

    TempTree t;
    qint64 linkedDisk = 0, copyDisk = 0, sparseDisk = 0;
};

TEST_F(SizesFixture, AFileWithSeveralNamesWeighsOnceInBothSizes)
{
    MakeTree();
    const qint64 apparent = 20000 + 20000 + (1 << 20);
    const qint64 onDisk = linkedDisk + copyDisk + sparseDisk;
    ASSERT_GT(onDisk, 0);
    ASSERT_NE(onDisk, apparent);

    ScanFolder(t.Path());
    EXPECT_TRUE(frame->ApparentSize1->isChecked());
    EXPECT_FALSE(frame->CountHardLinks1->isChecked());
    EXPECT_EQ(frame->lblSizes->text(), "Apparent size");
    EXPECT_EQ(Status(), DoneText(apparent));
    EXPECT_EQ(frame->Result().FAllTotalBytes, apparent);
    EXPECT_EQ(frame->Result().FRoot->TotalSize, apparent);

    // Every name is listed with the file's size; the names that do not carry
    // its bytes say so and weigh nothing in the percentages.
    for (const QByteArray rel : {"a/drv.so", "a/zlink.so", "b/drv.so"}) {
        SCOPED_TRACE(rel.constData());
        const QTreeWidgetItem *row = FileRow(rel);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(TOnlyFilesMode::colSize), FormatBytes(20000));
        const QString tip = row->data(TOnlyFilesMode::colName, Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.startsWith("Hard link: one of 3 names of the same file"));
        EXPECT_EQ(tip.contains("counted at another name"), rel != "a/drv.so");
        EXPECT_EQ(row->text(TOnlyFilesMode::colPercent) == FormatPercent(0, apparent),
                  rel != "a/drv.so");
    }
    EXPECT_TRUE(FileRow("c/drv.so")->data(TOnlyFilesMode::colName, Qt::ToolTipRole).isNull());

    // The duplicates of drv.so are the file and its copy, never two names of one file.
    const QTreeWidget *groups = Duplicates().tvDuplicateFiles;
    ASSERT_EQ(groups->topLevelItemCount(), 1);
    QStringList members;
    for (int i = 0; i < groups->topLevelItem(0)->childCount(); ++i)
        members << groups->topLevelItem(0)->child(i)->text(0);
    members.sort();
    EXPECT_EQ(members, (QStringList{t.Path() + "/a/drv.so", t.Path() + "/c/drv.so"}));

    Choose(frame->SizeOnDisk1);
    EXPECT_EQ(frame->lblSizes->text(), "Size on disk");
    EXPECT_EQ(Status(), DoneText(onDisk));
    EXPECT_EQ(frame->Result().FAllTotalBytes, onDisk);
    EXPECT_EQ(frame->Result().FRoot->TotalSize, onDisk);
    EXPECT_EQ(FileRow("b/drv.so")->text(TOnlyFilesMode::colSize), FormatBytes(linkedDisk));
    EXPECT_EQ(FileRow("sparse.img")->text(TOnlyFilesMode::colSize), FormatBytes(sparseDisk));

    // Counting every name, as a tool that knows no hard links does.
    Choose(frame->CountHardLinks1);
    EXPECT_EQ(frame->Result().FAllTotalBytes, onDisk + 2 * linkedDisk);
    EXPECT_EQ(Status(), DoneText(onDisk + 2 * linkedDisk));
    EXPECT_FALSE(FileRow("b/drv.so")
                     ->data(TOnlyFilesMode::colName, Qt::ToolTipRole)
                     .toString()
                     .contains("counted at another name"));
    EXPECT_EQ(Duplicates().tvDuplicateFiles->topLevelItemCount(), 1);

    Choose(frame->ApparentSize1);
    EXPECT_EQ(frame->Result().FAllTotalBytes, apparent + 40000);
    Choose(frame->CountHardLinks1);
    EXPECT_EQ(frame->Result().FAllTotalBytes, apparent);
    EXPECT_EQ(Status(), DoneText(apparent));
}

TEST_F(SizesFixture, TheChoiceIsKeptForTheNextStartAndStaysWithASavedScansOrigin)
{
    MakeTree();
    ScanFolder(t.Path());
    Choose(frame->SizeOnDisk1);
    Start();
    EXPECT_TRUE(frame->SizeOnDisk1->isChecked());
    EXPECT_FALSE(frame->ApparentSize1->isChecked());
    EXPECT_EQ(frame->lblSizes->text(), "Size on disk");
    frame->chPattern->setChecked(false);
    ScanFolder(t.Path());
    EXPECT_EQ(frame->Result().FAllTotalBytes, linkedDisk + copyDisk + sparseDisk);

    // A saved scan switched to the other size is still the saved scan.
    const QString saved = dir.filePath("tree.json");
    frame->SetFilePicker([&](QWidget *, const QString &, const QString &, bool) { return saved; });
    frame->SaveScanAs1->trigger();
    EXPECT_FALSE(frame->Sizes1->isEnabled()); // the writer reads the sizes meanwhile
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "Saved to " + saved; }, 10000));
    EXPECT_TRUE(frame->Sizes1->isEnabled());
    ASSERT_TRUE(frame->OpenSavedScan(saved));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(frame->Result().FAllTotalBytes, linkedDisk + copyDisk + sparseDisk);
    Choose(frame->ApparentSize1);
    EXPECT_TRUE(frame->ResultFromSavedScan());
    EXPECT_TRUE(frame->windowTitle().contains("tree.json"));
    EXPECT_EQ(frame->Result().FAllTotalBytes, 20000 + 20000 + (1 << 20));
}

} // namespace
