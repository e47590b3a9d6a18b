// The treemap canvases of the modes as the user sees them: the empty-state text,
// the painted treemaps, tooltips on hover, the click rule, rebuilding on resize,
// the status line of a selection, and a row clicked while a layout is built.
#include "ScanFixture.h"
#include "modes/CanvasBehaviours.h"
#include "treemap/Treemap.h"
#include "widgets/TreeNodes.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <array>
#include <atomic>
#include <thread>

using qs::test::TempTree;

namespace {

// Distinct colours of the canvas's buffer.
QSet<QRgb> Colours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return colours;
}

QPoint Centre(const TRect &r)
{
    return QPoint(int((qint64(r.Left) + r.Right) / 2), int((qint64(r.Top) + r.Bottom) / 2));
}

// Shows page `index` and waits until its canvas has painted.
void ShowPage(TfrmMain &f, int index, TTreemapCanvas *canvas)
{
    f.PageControl1->setCurrentIndex(index);
    canvas->repaint();
    QTest::qWait(20);
}

} // namespace

TEST_F(ScanFixture, CanvasesShowTheEmptyStateUntilAResultArrives)
{
    TTreemapCanvas *const canvases[] = {FilesInFolders().PaintBox3, OnlyFiles().PaintBox1,
                                        OnlyFolders().PaintBox2, Duplicates().PaintBox4};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        ShowPage(*frame, page, canvases[page]);
        const QImage &buf = canvases[page]->Buffer();
        ASSERT_EQ(buf.size(), canvases[page]->size());
        EXPECT_FALSE(canvases[page]->IsDirty());
        // The window face at the corners, grey text in the middle.
        const QRgb face = frame->palette().window().color().rgb();
        EXPECT_EQ(buf.pixel(0, 0), face);
        EXPECT_EQ(buf.pixel(buf.width() - 1, buf.height() - 1), face);
        EXPECT_GT(Colours(buf).size(), 1);
    }

    TempTree t;
    t.File("a/x.txt", 1000);
    t.File("b/y.bin", 3000);
    ScanFolder(t.Path());
    for (int page = 0; page < 3; ++page) {
        ShowPage(*frame, page, canvases[page]);
        // A treemap: many colours, no longer the face at the corner.
        EXPECT_GT(Colours(canvases[page]->Buffer()).size(), 2) << page;
    }
    // No duplicate groups: the duplicates canvas keeps the empty state.
    ShowPage(*frame, 3, canvases[3]);
    EXPECT_EQ(canvases[3]->Buffer().pixel(0, 0), frame->palette().window().color().rgb());

    // A scan without files: empty state on "Only Files", the folders canvas paints.
    TempTree empty;
    empty.Dir("x");
    ScanFolder(empty.Path());
    ShowPage(*frame, 1, OnlyFiles().PaintBox1);
    EXPECT_EQ(OnlyFiles().PaintBox1->Buffer().pixel(0, 0), frame->palette().window().color().rgb());
    EXPECT_FALSE(OnlyFiles().PaintBox1->Behaviour()->HasData());
    EXPECT_TRUE(OnlyFolders().PaintBox2->Behaviour()->HasData());
    EXPECT_TRUE(FilesInFolders().PaintBox3->Behaviour()->HasData());
}

TEST_F(ScanFixture, HoverShowsPathAndSizeAndClicksSelect)
{
    TempTree t;
    t.File("x.txt", 1000);
    t.File("y.bin", 3000);
    t.File("z.dat", 2048);
    ScanFolder(t.Path());
    ShowPage(*frame, 1, OnlyFiles().PaintBox1);
    TTreemapCanvas *canvas = OnlyFiles().PaintBox1;
    const auto &items = OnlyFiles().Layout().Items();
    ASSERT_EQ(items.size(), 3u);
    const TTreemapItem *big = OnlyFiles().Layout().GetItemByPath(t.Path() + "/y.bin");
    const TTreemapItem *mid = OnlyFiles().Layout().GetItemByPath(t.Path() + "/z.dat");
    ASSERT_TRUE(big && mid);

    QTest::mouseMove(canvas, Centre(big->Rect));
    EXPECT_EQ(canvas->Hover(), big);
    EXPECT_EQ(canvas->toolTip(), t.Path() + "/y.bin\n2.9 KB");
    // Within the same rectangle nothing changes.
    canvas->setToolTip("kept");
    QTest::mouseMove(canvas, Centre(big->Rect) + QPoint(1, 1));
    EXPECT_EQ(canvas->toolTip(), "kept");
    QTest::mouseMove(canvas, Centre(mid->Rect));
    EXPECT_EQ(canvas->toolTip(), t.Path() + "/z.dat\n2.0 KB");

    // A click selects one item, Ctrl adds, a right click selects like a left one.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(big->Rect));
    EXPECT_TRUE(OnlyFiles().Layout().IsSelected(big));
    EXPECT_TRUE(canvas->IsDirty() || canvas->Buffer().size() == canvas->size());
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, Centre(mid->Rect));
    EXPECT_TRUE(OnlyFiles().Layout().IsSelected(big));
    EXPECT_TRUE(OnlyFiles().Layout().IsSelected(mid));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, Centre(mid->Rect));
    EXPECT_FALSE(OnlyFiles().Layout().IsSelected(mid));
    QTest::mouseClick(canvas, Qt::RightButton, {}, Centre(mid->Rect));
    EXPECT_TRUE(OnlyFiles().Layout().IsSelected(mid));
    EXPECT_FALSE(OnlyFiles().Layout().IsSelected(big));

    // After the selection changed the mode brings its list to the clicked file.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, Centre(big->Rect));
    const QTreeWidgetItem *row = OnlyFiles().lvFiles->currentItem();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(TOnlyFilesMode::colFullPath), t.Path() + "/y.bin");
    EXPECT_TRUE(row->isSelected());
    EXPECT_TRUE(OnlyFiles().Layout().IsSelected(big));
}

// The visible tooltip window, or null.
QWidget *ShownToolTip()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    }
    return nullptr;
}

TEST_F(ScanFixture, TooltipShowsOncePerItemFitsTheScreenAndGoesWithThePointer)
{
    // A path far longer than the screen is wide, and a short one.
    TempTree t;
    QByteArray deep;
    for (int level = 0; level < 12; ++level)
        deep += "level-" + QByteArray::number(level) + '-' + QByteArray(180, 'd') + '/';
    t.File(deep + "far.bin", 5000);
    t.File("near\nline.txt", 3000);
    ScanFolder(t.Path());
    ShowPage(*frame, 1, OnlyFiles().PaintBox1);
    TTreemapCanvas *canvas = OnlyFiles().PaintBox1;
    const TTreemapItem *far = OnlyFiles().Layout().GetItemByPath(t.Path() + '/' + deep + "far.bin");
    const TTreemapItem *near = OnlyFiles().Layout().GetItemByPath(t.Path() + "/near\nline.txt");
    ASSERT_TRUE(far && near);

    QTest::mouseMove(canvas, Centre(far->Rect));
    QWidget *tip = ShownToolTip();
    ASSERT_NE(tip, nullptr);
    const QRect screen = canvas->screen()->availableGeometry();
    const QPoint pointer = canvas->mapToGlobal(Centre(far->Rect));
    EXPECT_LE(tip->width(), screen.width() / 2 + 40);
    EXPECT_LE(tip->height(), 3 * QFontMetrics(QToolTip::font()).height() + 20);
    EXPECT_FALSE(tip->geometry().contains(pointer));
    // The path's start and its file name, the size on the second line.
    const QString shown = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
    const QStringList lines = shown.split(u'\n');
    ASSERT_EQ(lines.size(), 2) << shown.toStdString();
    EXPECT_TRUE(lines[0].startsWith(t.Path() + "/level-0-")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("/far.bin"));
    EXPECT_TRUE(lines[0].contains(QChar(0x2026)));
    EXPECT_EQ(lines[1], "4.9 KB");

    // Qt's time-out hides it; its hover request after a rest does not bring it back,
    // nor does a move inside the same rectangle.
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return ShownToolTip() == nullptr; }, 2000));
    QHelpEvent rest(QEvent::ToolTip, Centre(far->Rect), pointer);
    QApplication::sendEvent(canvas, &rest);
    QTest::mouseMove(canvas, Centre(far->Rect) + QPoint(1, 1));
    EXPECT_EQ(ShownToolTip(), nullptr);

    // Another item: its own tooltip, the line feed of its name shown as its escape.
    QTest::mouseMove(canvas, Centre(near->Rect));
    ASSERT_NE(ShownToolTip(), nullptr);
    EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(),
              t.Path() + QStringLiteral("/near\\nline.txt\n2.9 KB"));

    // The pointer leaves the canvas: the tooltip goes with it.
    QTest::mouseMove(frame->lblStatus);
    EXPECT_TRUE(QTest::qWaitFor([] { return ShownToolTip() == nullptr; }, 2000));
}

TEST_F(ScanFixture, ResizeLaysOutAgainAndDropsSelectionsButTheSelectedFolder)
{
    TempTree t;
    t.File("a/x.txt", 1000);
    t.File("b/y.bin", 3000);
    ScanFolder(t.Path());
    ShowPage(*frame, 1, OnlyFiles().PaintBox1);
    const TTreemapItem *first = &OnlyFiles().Layout().Items().front();
    QTest::mouseClick(OnlyFiles().PaintBox1, Qt::LeftButton, {}, Centre(first->Rect));
    ASSERT_TRUE(OnlyFiles().Layout().HasSelection());
    TDirNode *selected = OnlyFolders().FSelectedFolder;
    ASSERT_NE(selected, nullptr);

    frame->showNormal();
    frame->resize(frame->width() - 100, frame->height() - 80);
    QTest::qWait(50);
    ShowPage(*frame, 1, OnlyFiles().PaintBox1);
    EXPECT_FALSE(OnlyFiles().Layout().HasSelection());
    EXPECT_EQ(OnlyFiles().PaintBox1->Buffer().size(), OnlyFiles().PaintBox1->size());
    const TRect &r = OnlyFiles().Layout().Items().front().Rect;
    EXPECT_LE(r.Right, OnlyFiles().PaintBox1->width());
    EXPECT_LE(r.Bottom, OnlyFiles().PaintBox1->height());
    EXPECT_EQ(OnlyFolders().Layout().SelectedNode(), selected);

    // A click on the folders canvas selects that folder.
    ShowPage(*frame, 2, OnlyFolders().PaintBox2);
    const TFolderMapItem *other = nullptr;
    for (const TFolderMapItem &it : OnlyFolders().Layout().Items())
        if (it.Node != selected && it.Depth == 1)
            other = &it;
    ASSERT_NE(other, nullptr);
    TDirNode *otherNode = other->Node;
    QTest::mouseMove(OnlyFolders().PaintBox2, Centre(other->Rect));
    EXPECT_EQ(OnlyFolders().Layout().HoverNode(), otherNode);
    EXPECT_EQ(OnlyFolders().PaintBox2->toolTip(), otherNode->FullPath() + "\n1000 B");
    QTest::mouseClick(OnlyFolders().PaintBox2, Qt::LeftButton, {}, Centre(other->Rect));
    EXPECT_EQ(OnlyFolders().FSelectedFolder, otherNode);
    EXPECT_EQ(OnlyFolders().Layout().SelectedNode(), otherNode);
}

TEST_F(ScanFixture, SelectionStatusFollowsTheActiveModesSelection)
{
    frame->PageControl1->setCurrentIndex(1);
    frame->UpdateSelectionStatus();
    EXPECT_EQ(Status(), "Ready");

    TempTree t;
    t.File("a.iso", 3000);
    t.File("b.bin", 2000);
    t.File("c.txt", 1000);
    ScanFolder(t.Path());
    // "Only Files": one row, then three.
    QTreeWidget *files = OnlyFiles().lvFiles;
    files->setCurrentItem(files->topLevelItem(0));
    EXPECT_EQ(Status(), t.Path() + "/a.iso  2.9 KB");
    files->selectAll();
    EXPECT_EQ(Status(), t.Path() + "/a.iso  2.9 KB  (3 selected)");
    // "Files in Folders" describes its own selection, the scanned folder.
    frame->PageControl1->setCurrentIndex(0);
    frame->UpdateSelectionStatus();
    EXPECT_EQ(Status(), t.Path() + "  5.9 KB");
    // Nothing selected there: "Ready".
    FilesInFolders().tvFoldersAndFiles->clearSelection();
    frame->UpdateSelectionStatus();
    EXPECT_EQ(Status(), "Ready");
    frame->PageControl1->setCurrentIndex(1);
    frame->UpdateSelectionStatus();
    EXPECT_EQ(Status(), t.Path() + "/a.iso  2.9 KB  (3 selected)");
}

namespace {

// The paths of the rectangles a layout shows selected, sorted.
template <class Layout> QStringList SelectedPaths(const Layout &layout)
{
    QStringList paths;
    for (const auto &item : layout.Items())
        if (layout.IsSelected(&item))
            paths << item.FullPath();
    paths.sort();
    return paths;
}

} // namespace

TEST_F(ScanFixture, ARowClickedWhileTheCanvasBuildsReachesTheNewLayout)
{
    TempTree t;
    t.File("p/one.jpg", 3000);
    t.File("p/q/two.JPG", 2000);
    t.File("three.jpg", 1000);
    t.File("x/three.jpg", 1000);
    t.File("notes.txt", 4000);
    t.File("README", 500);
    const auto P = [&](const char *rel) { return t.Path() + u'/' + QString::fromUtf8(rel); };
    const QStringList jpgs{P("p/one.jpg"), P("p/q/two.JPG"), P("three.jpg"), P("x/three.jpg")};

    struct Case
    {
        TModeId mode;
        TTreemapCanvas *canvas;
        QTreeWidget *list;                  // the list the user clicks in
        QString row;                        // the text of the clicked row
        std::function<QStringList()> shown; // what the canvas then shows selected
        QStringList expected;
    };
    const Case cases[] = {
        {TModeId::FilesInFolders, FilesInFolders().PaintBox3, FilesInFolders().tvFileExtensions,
         ".jpg", [&] { return SelectedPaths(FilesInFolders().Layout()); }, jpgs},
        {TModeId::OnlyFiles, OnlyFiles().PaintBox1, OnlyFiles().lvExt, ".jpg",
         [&] { return SelectedPaths(OnlyFiles().Layout()); }, jpgs},
        {TModeId::OnlyFolders,
         OnlyFolders().PaintBox2,
         OnlyFolders().lvFilesOfSelectedFolder,
         "x",
         [&] {
             const TDirNode *node = OnlyFolders().Layout().SelectedNode();
             return node ? QStringList{node->FullPath()} : QStringList();
         },
         {P("x")}},
        {TModeId::Duplicates,
         Duplicates().PaintBox4,
         Duplicates().lvDuplicateGroupsColors,
         "three.jpg",
         [&] { return SelectedPaths(Duplicates().Layout()); },
         {P("three.jpg"), P("x/three.jpg")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        frame->ShowMode(c.mode);
        // Showing the page may lay out its canvas again for the last result; that
        // build ends before the hook is set, so the one held is the new result's.
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.canvas->IsBuilding(); }, 5000));
        // The build of this mode's canvas on the pipeline's worker waits at its start.
        TaskGate latch(1);
        c.canvas->SetBuildHook([&latch] {
            if (QThread::currentThread() != QCoreApplication::instance()->thread())
                latch.Hook();
        });
        bool clicked = false;
        bool rowSelected = false;
        bool pictureKept = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // The build may start before the pipeline fills the list: the click
            // waits for its row, the build for the click.
            if (clicked || !latch.Held())
                return;
            const QList<QTreeWidgetItem *> rows = c.list->findItems(c.row, Qt::MatchExactly, 0);
            if (rows.isEmpty())
                return;
            clicked = true;
            const QImage before = c.canvas->grab().toImage();
            if (rows.size() == 1) {
                c.list->scrollToItem(rows[0]);
                const QRect r = c.list->visualItemRect(rows[0]);
                QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {},
                                  QPoint(r.left() + 20, r.center().y()));
                rowSelected = rows[0]->isSelected();
            }
            pictureKept = c.canvas->grab().toImage() == before;
            latch.Open();
        });
        watch.start(0);
        ScanFolder(t.Path());
        watch.stop();
        c.canvas->SetBuildHook(nullptr);

        ASSERT_TRUE(clicked);
        // Meanwhile the row was selected and the canvas kept its picture.
        EXPECT_TRUE(rowSelected);
        EXPECT_TRUE(pictureKept);
        // Once built, the canvas shows the row's choice.
        EXPECT_EQ(c.shown(), c.expected);
        EXPECT_TRUE(Status().startsWith("Done.")) << Status().toStdString();
    }
}

TEST_F(ScanFixture, EveryCanvasIsBuiltOnceAtTheSizeItIsShownAt)
{
    TempTree t;
    t.File("p/one.jpg", 3000);
    t.File("p/q/two.jpg", 2000);
    t.File("three.jpg", 1000);
    t.File("x/three.jpg", 1000);
    // Every canvas counts its builds from the scan on.
    std::array<std::atomic<int>, kModeCount> builds{};
    for (const TModeSpec &spec : ModeTable())
        frame->Page(spec.Id).Canvas()->SetBuildHook(
            [&builds, id = spec.Id] { ++builds[size_t(id)]; });
    ScanFolder(t.Path());
    for (const TModeSpec &spec : ModeTable()) {
        SCOPED_TRACE(int(spec.Id));
        EXPECT_EQ(builds[size_t(spec.Id)], 1);
        builds[size_t(spec.Id)] = 0;
    }
    // Showing each page for the first time builds nothing again: the pages
    // behind the shown one were given their real size before the pipeline.
    for (const TModeSpec &spec : ModeTable()) {
        SCOPED_TRACE(int(spec.Id));
        frame->ShowMode(spec.Id);
        QTest::qWait(20);
        TTreemapCanvas *canvas = frame->Page(spec.Id).Canvas();
        EXPECT_FALSE(canvas->IsBuilding());
        EXPECT_EQ(builds[size_t(spec.Id)], 0);
        EXPECT_FALSE(canvas->grab().toImage().isNull());
        EXPECT_EQ(builds[size_t(spec.Id)], 0);
        canvas->SetBuildHook(nullptr);
    }
}
