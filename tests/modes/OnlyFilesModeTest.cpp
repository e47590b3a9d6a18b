// The "Only Files" page driven as a user drives it: the two lists after a scan,
// rows selecting rectangles, extensions selecting files (also beyond the listed
// 5000), rectangles selecting their rows, and the status line on the way.
#include "modes/OnlyFilesMode.h"
#include "ModesFixture.h"
#include "treemap/Treemap.h"

#include <QDateTime>

using qs::test::TempTree;

namespace {

constexpr int kFullPath = TOnlyFilesMode::colFullPath;
constexpr int kSize = TOnlyFilesMode::colSize;

// Five files of four extension keys; ".TXT" and ".txt" share one.
void FiveFiles(const TempTree &t)
{
    const qint64 march5 = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30)).toSecsSinceEpoch();
    t.File("docs/big.pdf", 9000, march5);
    t.File("docs/Notes.TXT", 7000);
    t.File("a.txt", 5000);
    t.File("music/song.mp3", 3000);
    t.File("README", 1000);
}

} // namespace

class OnlyFilesMode : public ModesFixture
{
protected:
    void ScanFiveFiles()
    {
        FiveFiles(tree);
        ScanFolder(tree.Path());
        ModeEntry(*frame, "OnlyFiles1")->trigger();
        QCoreApplication::processEvents();
    }
    QString P(const QString &rel) const { return tree.Path() + u'/' + rel; }
    const TTreemapItem *Rect(const QString &rel) const
    {
        return OnlyFiles().Layout().GetItemByPath(P(rel));
    }
    bool RectSelected(const QString &rel) const
    {
        return OnlyFiles().Layout().IsSelected(OnlyFiles().Layout().GetItemByPath(P(rel)));
    }

    TempTree tree;
};

TEST_F(OnlyFilesMode, ListsShowTheLargestFilesAndEveryExtension)
{
    ScanFiveFiles();
    QTreeWidget *files = OnlyFiles().lvFiles;
    EXPECT_EQ(Column(files, 0),
              QStringList({"big.pdf", "Notes.TXT", "a.txt", "song.mp3", "README"}));
    EXPECT_EQ(Column(files, 1),
              QStringList({P("docs"), P("docs"), tree.Path(), P("music"), tree.Path()}));
    EXPECT_EQ(Column(files, 2), QStringList({"8.8 KB", "6.8 KB", "4.9 KB", "2.9 KB", "1000 B"}));
    EXPECT_EQ(Column(files, 3), QStringList({"36.00%", "28.00%", "20.00%", "12.00%", "4.00%"}));
    EXPECT_EQ(files->topLevelItem(0)->text(4), "2024-03-05 14:07");
    EXPECT_EQ(Column(files, kFullPath).front(), P("docs/big.pdf"));
    EXPECT_TRUE(files->isColumnHidden(kFullPath));
    EXPECT_FALSE(files->topLevelItem(0)->icon(0).isNull());

    QTreeWidget *ext = OnlyFiles().lvExt;
    EXPECT_EQ(Column(ext, 0), QStringList({".txt", ".pdf", ".mp3", "(none)"}));
    EXPECT_EQ(Column(ext, 2), QStringList({"11.7 KB", "8.8 KB", "2.9 KB", "1000 B"}));
    EXPECT_EQ(Column(ext, 3), QStringList({"48.00%", "36.00%", "12.00%", "4.00%"}));
    EXPECT_EQ(Column(ext, 4), QStringList({"2", "1", "1", "1"}));
    for (int row = 0; row < ext->topLevelItemCount(); ++row)
        EXPECT_FALSE(ext->topLevelItem(row)->icon(0).isNull()) << row;

    // The swatch in the "Color" cell has the treemap's colour of the extension.
    ext->scrollToItem(ext->topLevelItem(1));
    const QRect cell = ext->visualItemRect(ext->topLevelItem(1));
    const int x = ext->header()->sectionViewportPosition(1) + ext->header()->sectionSize(1) / 2;
    const QImage shown = ext->viewport()->grab().toImage();
    const TColor pdf = TTreemapLayout::ColorForExt(".pdf");
    EXPECT_EQ(shown.pixelColor(x, cell.center().y()),
              QColor(pdf & 0xFF, (pdf >> 8) & 0xFF, (pdf >> 16) & 0xFF));
    // The outline is black, 8 pixels in from the cell's left edge.
    const int left = ext->header()->sectionViewportPosition(1) + 8;
    EXPECT_EQ(shown.pixelColor(left, cell.center().y()), QColor(Qt::black));
}

TEST_F(OnlyFilesMode, RowsSelectTheirRectanglesAndTheUpperRowIsPrimary)
{
    ScanFiveFiles();
    QTreeWidget *files = OnlyFiles().lvFiles;
    ClickRow(files, files->topLevelItem(1));
    EXPECT_TRUE(RectSelected("docs/Notes.TXT"));
    EXPECT_FALSE(RectSelected("docs/big.pdf"));
    EXPECT_EQ(OnlyFiles().Layout().Primary(), Rect("docs/Notes.TXT"));
    EXPECT_EQ(Status(), P("docs/Notes.TXT") + "  6.8 KB");

    ClickRow(files, files->topLevelItem(3), Qt::ControlModifier);
    EXPECT_TRUE(RectSelected("docs/Notes.TXT"));
    EXPECT_TRUE(RectSelected("music/song.mp3"));
    EXPECT_FALSE(RectSelected("a.txt"));
    EXPECT_EQ(OnlyFiles().Layout().Primary(), Rect("docs/Notes.TXT"));
    EXPECT_EQ(Status(), P("docs/Notes.TXT") + "  6.8 KB  (2 selected)");

    ClickRow(files, files->topLevelItem(4), Qt::ControlModifier);
    EXPECT_EQ(Status(), P("docs/Notes.TXT") + "  6.8 KB  (3 selected)");

    // Taking a row out of the selection leaves the treemap as it was.
    ClickRow(files, files->topLevelItem(1), Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(files), QList<int>({3, 4}));
    EXPECT_TRUE(RectSelected("docs/Notes.TXT"));

    // A plain click makes one row and one rectangle the selection again.
    ClickRow(files, files->topLevelItem(0));
    EXPECT_TRUE(RectSelected("docs/big.pdf"));
    EXPECT_FALSE(RectSelected("music/song.mp3"));
    EXPECT_EQ(Status(), P("docs/big.pdf") + "  8.8 KB");
}

TEST_F(OnlyFilesMode, ExtensionRowsSelectTheirFilesInBothViews)
{
    ScanFiveFiles();
    ClickRow(OnlyFiles().lvExt, OnlyFiles().lvExt->topLevelItem(0)); // ".txt"
    EXPECT_EQ(SelectedRows(OnlyFiles().lvFiles), QList<int>({1, 2}));
    EXPECT_TRUE(RectSelected("docs/Notes.TXT"));
    EXPECT_TRUE(RectSelected("a.txt"));
    EXPECT_FALSE(RectSelected("docs/big.pdf"));

    ClickRow(OnlyFiles().lvExt, OnlyFiles().lvExt->topLevelItem(3),
             Qt::ControlModifier); // "(none)"
    EXPECT_EQ(SelectedRows(OnlyFiles().lvFiles), QList<int>({1, 2, 4}));
    EXPECT_TRUE(RectSelected("README"));

    // No extension row selected: no file row and no rectangle either.
    ClickRow(OnlyFiles().lvExt, OnlyFiles().lvExt->topLevelItem(0), Qt::ControlModifier);
    ClickRow(OnlyFiles().lvExt, OnlyFiles().lvExt->topLevelItem(3), Qt::ControlModifier);
    EXPECT_TRUE(SelectedRows(OnlyFiles().lvExt).isEmpty());
    EXPECT_TRUE(SelectedRows(OnlyFiles().lvFiles).isEmpty());
    EXPECT_FALSE(OnlyFiles().Layout().HasSelection());
}

TEST_F(OnlyFilesMode, RectangleClicksSelectAndShowTheirRows)
{
    ScanFiveFiles();
    QTreeWidget *files = OnlyFiles().lvFiles;
    ClickCanvas(OnlyFiles().PaintBox1, Rect("music/song.mp3")->Rect);
    EXPECT_EQ(SelectedRows(files), QList<int>({3}));
    EXPECT_EQ(files->currentItem(), files->topLevelItem(3));
    EXPECT_TRUE(RectSelected("music/song.mp3"));
    EXPECT_EQ(Status(), P("music/song.mp3") + "  2.9 KB");

    // With Ctrl the row joins the selection.
    ClickCanvas(OnlyFiles().PaintBox1, Rect("docs/big.pdf")->Rect, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(files), QList<int>({0, 3}));
    EXPECT_EQ(files->currentItem(), files->topLevelItem(0));
    EXPECT_TRUE(RectSelected("music/song.mp3"));
    EXPECT_TRUE(RectSelected("docs/big.pdf"));

    // Without Ctrl the other rows go.
    ClickCanvas(OnlyFiles().PaintBox1, Rect("a.txt")->Rect);
    EXPECT_EQ(SelectedRows(files), QList<int>({2}));
    EXPECT_FALSE(RectSelected("docs/big.pdf"));
}

TEST_F(OnlyFilesMode, BeyondTheListedFiveThousand)
{
    // 4,998 of the 5,000 files of 100 bytes are listed after the two large PDFs;
    // the two small PDFs and two of the 100-byte files are not.
    for (int i = 0; i < 5000; ++i)
        tree.File("f/" + QByteArray::number(i) + ".dat", 100);
    tree.File("big/p1.pdf", 1000);
    tree.File("big/p2.pdf", 1000);
    tree.File("small/s1.pdf", 10);
    tree.File("small/s2.pdf", 10);
    // A window of a common screen's size.
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1366, 768);
    RecordStatusTexts();
    ScanFolder(tree.Path());
    ModeEntry(*frame, "OnlyFiles1")->trigger();
    QCoreApplication::processEvents();

    QTreeWidget *files = OnlyFiles().lvFiles;
    ASSERT_EQ(files->topLevelItemCount(), 5000);
    // Progress every 250 rows: 1, 251, 501, ... and the last.
    QStringList progress;
    for (const QString &text : statusTexts) {
        if (text.startsWith("Building file list... "))
            progress.append(text.mid(22));
    }
    ASSERT_GE(progress.size(), 22);
    EXPECT_EQ(progress.mid(0, 4),
              QStringList({"0 / 5000", "1 / 5000", "251 / 5000", "501 / 5000"}));
    EXPECT_EQ(progress.back(), "5000 / 5000");
    EXPECT_EQ(progress.size(), 1 + 21);

    // ".pdf" selects the two listed rows and all four rectangles.
    ClickRow(OnlyFiles().lvExt, OnlyFiles().lvExt->findItems(".pdf", Qt::MatchExactly).value(0));
    EXPECT_EQ(SelectedRows(files), QList<int>({0, 1}));
    for (const char *rel : {"big/p1.pdf", "big/p2.pdf", "small/s1.pdf", "small/s2.pdf"})
        EXPECT_TRUE(RectSelected(rel)) << rel;
    EXPECT_FALSE(RectSelected("f/1.dat"));

    // A rectangle of a file that is not listed: no row stays selected. The
    // treemap orders files of equal size as the list does, so the unlisted ones
    // lie in its last rows, which rounding can push below the canvas: the window
    // grows until one of them has a cell that can be clicked.
    const TTreemapItem *unlisted = nullptr;
    const auto &all = frame->Result().FAllFiles;
    for (int height = 768; height <= 2400 && !unlisted; height += 16) {
        frame->resize(1366, height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !OnlyFiles().PaintBox1->IsBuilding(); }));
        for (size_t i = 5000; i < all.size() && !unlisted; ++i) {
            const TTreemapItem *item = OnlyFiles().Layout().GetItemByPath(all[i]->FullPath());
            if (item && item->Rect.Width() > 2 && item->Rect.Height() > 2)
                unlisted = item;
        }
    }
    ASSERT_NE(unlisted, nullptr);
    ClickCanvas(OnlyFiles().PaintBox1, unlisted->Rect);
    EXPECT_TRUE(SelectedRows(files).isEmpty());
    EXPECT_TRUE(OnlyFiles().Layout().IsSelected(unlisted));
    EXPECT_EQ(Status(), unlisted->FullPath() + "  100 B");
}

TEST_F(OnlyFilesMode, StatusLineNamesTheFirstSelectedRowAndTheCount)
{
    ScanFiveFiles();
    QTreeWidget *files = OnlyFiles().lvFiles;
    ClickRow(files, files->topLevelItem(2));
    ClickRow(files, files->topLevelItem(4), Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(files), QList<int>({2, 3, 4}));
    EXPECT_EQ(Status(), files->topLevelItem(2)->text(kFullPath) + "  " +
                            files->topLevelItem(2)->text(kSize) + "  (3 selected)");
    EXPECT_TRUE(RectSelected("a.txt") && RectSelected("music/song.mp3") && RectSelected("README"));
    EXPECT_EQ(OnlyFiles().Layout().Primary(), Rect("a.txt"));
}
