// The file actions as the user meets them: what each mode page gathers from its
// lists and trees, the six commands from the toolbar and the File menu, their
// confirmations and failure boxes, and the double-clicks on the canvases. Open,
// reveal and properties reach a recording desktop; trash and delete work on
// real files inside the test's own temporary folder.
#include "ActionsFixture.h"
#include "TestSupport.h"
#include "modes/CanvasBehaviours.h"
#include "modes/ItemActions.h"
#include "platform/FileActions.h"
#include "treemap/DupGroup.h"
#include "treemap/PathKeys.h"
#include "treemap/Treemap.h"
#include "widgets/ModePage.h"
#include "widgets/TreeNodes.h"
#include "window/PropertiesDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// A row of `lvFiles` as the "Only Files" view fills it: caption and four
// visible sub-items, the full path in the hidden fifth.
QTreeWidgetItem *AddFileRow(QTreeWidget *list, const QString &fullPath)
{
    // The six cells are name, folder, size, share, an empty cell and, at index 5, the full path
    // that the page gathers. An empty fullPath gives a row whose path cell is empty.
    const QFileInfo info(fullPath);
    return new QTreeWidgetItem(list, {info.fileName(), info.path(), "1 B", "1.00%", "", fullPath});
}

// A null parent puts the node at the top level of the tree.
QTreeWidgetItem *AddNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text)
{
    return parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
}

bool Exists(const QString &path)
{
    return qs::platform::ItemExists(path);
}

} // namespace

TEST_F(ActionsFixture, OnlyFilesTakesTheHiddenFullPathOfSelectedRowsInListOrder)
{
    // The page must be shown first: only the shown page gathers paths, as the end of this test
    // checks.
    ShowPage(Page(TModeId::OnlyFiles));
    QTreeWidget *list = OnlyFiles().lvFiles;
    QTreeWidgetItem *rows[] = {AddFileRow(list, P("a/two.bin")), AddFileRow(list, P("c/keep.txt")),
                               AddFileRow(list, P("a/one.txt")), AddFileRow(list, "")};
    auto *shortRow = new QTreeWidgetItem(list, {"short", "b", "1 B", "1%", ""}); // no path cell
    // The rows are selected out of list order, and the selection includes a row with an empty path
    // cell and one with no path cell at all.
    for (QTreeWidgetItem *row : {rows[2], shortRow, rows[3], rows[0]})
        row->setSelected(true);
    // Only the two rows with a path are gathered, in list order (two.bin before one.txt) rather
    // than in the order they were selected.
    EXPECT_EQ(frame->GetSelectedPaths(), QStringList({P("a/two.bin"), P("a/one.txt")}));

    list->clearSelection();
    EXPECT_TRUE(frame->GetSelectedPaths().isEmpty());
    // Another page gathers nothing from this list.
    rows[1]->setSelected(true);
    // The row still selected in the hidden "Only Files" list is not seen from "Files in Folders".
    ShowPage(Page(TModeId::FilesInFolders));
    EXPECT_TRUE(frame->GetSelectedPaths().isEmpty());
}

TEST_F(ActionsFixture, OnlyFoldersPrefersTheSelectedLegendRowsOverTheTree)
{
    ShowPage(Page(TModeId::OnlyFolders));
    // The tree holds folder b. The legend list holds folders a and c and one file row.
    QTreeWidgetItem *node = AddNode(OnlyFolders().tvFolders, nullptr, "b");
    SetFolderNode(node, Folder("b"));
    auto *legendA = new QTreeWidgetItem(OnlyFolders().lvFilesOfSelectedFolder, {"a"});
    SetFolderNode(legendA, Folder("a"));
    auto *legendC = new QTreeWidgetItem(OnlyFolders().lvFilesOfSelectedFolder, {"c"});
    SetFolderNode(legendC, Folder("c"));
    auto *other = new QTreeWidgetItem(OnlyFolders().lvFilesOfSelectedFolder, {"file"});
    SetFileNode(other, File("c/keep.txt")); // not a folder: skipped

    node->setSelected(true);
    legendC->setSelected(true);
    legendA->setSelected(true);
    other->setSelected(true);
    // The selected legend rows win over the selected tree node, and the file row is skipped. a
    // comes before c in list order, though c was selected first.
    EXPECT_EQ(frame->GetSelectedPaths(), QStringList({P("a"), P("c")}));

    OnlyFolders().lvFilesOfSelectedFolder->clearSelection();
    // Once nothing in the legend is selected, the selected tree node b is used.
    EXPECT_EQ(frame->GetSelectedPaths(), QStringList{P("b")});

    // A selected legend row without a folder still wins: nothing is gathered.
    other->setSelected(true);
    // With only the file row selected in the legend, the legend still takes precedence over the
    // tree, so b is not gathered.
    EXPECT_TRUE(frame->GetSelectedPaths().isEmpty());
}

TEST_F(ActionsFixture, FilesInFoldersTakesSelectedFilesAndFoldersElseTheCurrentNode)
{
    ShowPage(Page(TModeId::FilesInFolders));
    QTreeWidget *tree = FilesInFolders().tvFoldersAndFiles;
    QTreeWidgetItem *top = AddNode(tree, nullptr, "root");
    SetFolderNode(top, root);
    QTreeWidgetItem *a = AddNode(tree, top, "a");
    SetFolderNode(a, Folder("a"));
    QTreeWidgetItem *one = AddNode(tree, a, "one.txt");
    SetFileNode(one, File("a/one.txt"));
    QTreeWidgetItem *placeholder = AddNode(tree, top, "(loading)");
    // Tagged as a placeholder, with an object that is neither a scanned folder nor a file.
    SetNodeData(placeholder, &placeholder, TNodeKind::Placeholder);
    QTreeWidgetItem *bare = AddNode(tree, top, "no data");

    // A folder node, its file, a placeholder and a node without data are selected. Only the folder
    // and the file give paths.
    for (QTreeWidgetItem *node : {one, placeholder, bare, a})
        node->setSelected(true);
    QStringList paths = frame->GetSelectedPaths();
    // Sorted, because the test checks which paths are gathered and not their order.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, QStringList({P("a"), P("a/one.txt")}));

    tree->clearSelection();
    EXPECT_TRUE(frame->GetSelectedPaths().isEmpty());
    // NoUpdate makes one.txt current without selecting it. With nothing selected, the current node
    // is used.
    tree->setCurrentItem(one, 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(frame->GetSelectedPaths(), QStringList{P("a/one.txt")});
}

TEST_F(ActionsFixture, DuplicatesGathersGroupsFilesThenGroupRowsThenTheTreemapsPrimaryFile)
{
    ShowPage(Page(TModeId::Duplicates));
    // A group built by hand, whose file order (b first) differs from the order of the members in
    // the tree.
    TDupGroup group;
    group.FileName = "one.txt";
    group.Size = 100;
    group.Files = {File("b/one.TXT"), File("a/one.txt")};
    QTreeWidget *tree = Duplicates().tvDuplicateFiles;
    QTreeWidgetItem *groupNode = AddNode(tree, nullptr, "one.txt");
    SetDupGroupNode(groupNode, &group);
    QTreeWidgetItem *member = AddNode(tree, groupNode, "a");
    SetFileNode(member, File("a/one.txt"));
    QTreeWidgetItem *more = AddNode(tree, groupNode, "... 1 more files not shown");
    auto *groupRow = new QTreeWidgetItem(Duplicates().lvDuplicateGroupsColors, {"one.txt"});
    // The same group is also a row of the group list beside the tree.
    SetDupGroupNode(groupRow, &group);

    // The group gives every file in group order; the member selected as well
    // comes again.
    groupNode->setSelected(true);
    member->setSelected(true);
    more->setSelected(true);
    groupRow->setSelected(true);
    EXPECT_EQ(frame->GetSelectedPaths(),
              QStringList({P("b/one.TXT"), P("a/one.txt"), P("a/one.txt")}));

    // Only the "more files" node in the tree: the group rows of the list.
    tree->clearSelection();
    more->setSelected(true);
    // The "more" node alone gives the tree nothing, so the group row still selected in the list
    // supplies the group's two files.
    EXPECT_EQ(frame->GetSelectedPaths(), QStringList({P("b/one.TXT"), P("a/one.txt")}));

    // Nothing in the tree or the list: the duplicates treemap's primary item, a file.
    tree->clearSelection();
    Duplicates().lvDuplicateGroupsColors->clearSelection();
    // With neither view selected and nothing chosen on the treemap yet, nothing is gathered.
    EXPECT_TRUE(frame->GetSelectedPaths().isEmpty());
    const TDupItem *fileItem = Duplicates().Layout().GetItemByPath(P("b/one.TXT"));
    const TDupItem *folderItem = Duplicates().Layout().GetItemByPath(P("b"));
    ASSERT_TRUE(fileItem && folderItem);
    // The single selection becomes the layout's primary item, and it is gathered only when it is a
    // file.
    Duplicates().Layout().SetSingleSelected(fileItem);
    EXPECT_EQ(frame->GetSelectedPaths(), QStringList{P("b/one.TXT")});
    Duplicates().Layout().SetSingleSelected(folderItem); // a folder is no file: nothing
    EXPECT_TRUE(frame->GetSelectedPaths().isEmpty());
}

namespace {

// Puts nodes for the given items (relative to the fixture; a trailing "/" marks
// a folder) into "Files in Folders", selected, and shows that page.
class FilesInFoldersSelection
{
public:
    // Clears the tree, so only the nodes added through this helper are there.
    explicit FilesInFoldersSelection(QTreeWidget *tree) : FTree(tree) { tree->clear(); }
    void Add(TDirNode *folder) { SetFolderNode(Node(), folder); }
    void Add(TFileLeaf *file) { SetFileNode(Node(), file); }

private:
    QTreeWidgetItem *Node()
    {
        // Each node is named by the count before it is added, so the nodes read "0", "1", "2", and
        // each is selected as it is made.
        auto *node = new QTreeWidgetItem(FTree, {QString::number(FTree->topLevelItemCount())});
        node->setSelected(true);
        return node;
    }
    QTreeWidget *FTree;
};

} // namespace

TEST_F(ActionsFixture, OpenRevealAndPropertiesReachTheDesktopForItemsThatStillExist)
{
    ShowPage(Page(TModeId::FilesInFolders));
    FilesInFoldersSelection selection(FilesInFolders().tvFoldersAndFiles);
    selection.Add(File("a/one.txt"));
    selection.Add(File("c/keep.txt"));
    selection.Add(Folder("b"));
    // keep.txt stays selected but no longer exists on disk, so every command leaves it out.
    ASSERT_TRUE(QFile::remove(P("c/keep.txt"))); // removed outside the program
    const QStringList existing{P("a/one.txt"), P("b")};

    struct Command
    {
        const char *name;
        QToolButton *button;
        QAction *entry;
        // A pointer to the RecordingDesktop list that records this command's calls.
        QStringList RecordingDesktop::*calls;
    };
    const Command commands[] = {
        {"open", frame->btnOpen, frame->Open1, &RecordingDesktop::opened},
        {"reveal", frame->btnOpenExplorer, frame->OpeninExplorer1, &RecordingDesktop::revealed},
        {"properties", frame->btnShowProperties, frame->ShowProperties1,
         &RecordingDesktop::properties},
    };
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        Click(command.button);
        // The toolbar button passes the selected paths that still exist, in node order.
        EXPECT_EQ(desktop.*command.calls, existing);
        command.entry->trigger();
        // The File menu entry makes the same call again, so the list now holds the paths twice.
        EXPECT_EQ(desktop.*command.calls, existing + existing);
    }
    // Nothing else reached the desktop: no program, no clipboard, no removal.
    EXPECT_TRUE(desktop.openedUrls.isEmpty() && desktop.startedPrograms.isEmpty());
    EXPECT_TRUE(desktop.clipboard.isEmpty() && desktop.trashed.isEmpty() &&
                desktop.deleted.isEmpty());
    // While the recording desktop takes the properties call, no TPropertiesDialog is created.
    EXPECT_TRUE(frame->findChildren<TPropertiesDialog *>().isEmpty());

    // Nothing selected: no command reaches the desktop.
    FilesInFolders().tvFoldersAndFiles->clear();
    for (const Command &command : commands) {
        (desktop.*command.calls).clear();
        Click(command.button);
        EXPECT_TRUE((desktop.*command.calls).isEmpty()) << command.name;
    }
}

TEST_F(ActionsFixture, WithoutAFileManagerEachItemGetsQuiltspansOwnPropertySheet)
{
    // The desktop reports no file manager, so the properties command falls back to the program's
    // own sheets.
    desktop.fileManagerAnswers = false;
    ShowPage(Page(TModeId::FilesInFolders));
    FilesInFoldersSelection selection(FilesInFolders().tvFoldersAndFiles);
    selection.Add(File("a/two.bin"));
    selection.Add(Folder("b"));
    Click(frame->btnShowProperties);

    QList<TPropertiesDialog *> sheets = frame->findChildren<TPropertiesDialog *>();
    // One sheet for each selected item: two.bin and folder b.
    ASSERT_EQ(sheets.size(), 2);
    // Sorted by name so that sheet 0 is "b" and sheet 1 is "two.bin", whatever order findChildren
    // returns.
    std::sort(sheets.begin(), sheets.end(), [](auto *x, auto *y) {
        return x->Value(u"Name")->text() < y->Value(u"Name")->text();
    });
    struct Expected
    {
        const char *name, *location, *bytes, *type;
    };
    // The folder's size is the total the scan counted (100 + 300 bytes).
    const Expected expected[] = {{"b", "", "(400 bytes)", "d"},
                                 {"two.bin", "a", "(2000 bytes)", "-"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        TPropertiesDialog *sheet = sheets[i];
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->Value(u"Name")->text(), expected[i].name);
        EXPECT_EQ(sheet->Value(u"Location")->text(),
                  QDir::cleanPath(tree.Path() + u'/' + expected[i].location));
        EXPECT_TRUE(sheet->Value(u"Size")->text().endsWith(expected[i].bytes));
        // The permissions text starts with the entry type: "d" for the folder and "-" for the
        // file.
        EXPECT_TRUE(sheet->Value(u"Permissions")->text().startsWith(expected[i].type));
        EXPECT_FALSE(sheet->Value(u"Owner")->text().isEmpty());
        EXPECT_FALSE(sheet->Value(u"Kind")->text().isEmpty());
        EXPECT_FALSE(sheet->Value(u"Modified")->text().isEmpty());
        // No LinkTarget row exists for items that are not links.
        EXPECT_EQ(sheet->Value(u"LinkTarget"), nullptr);
        QTest::mouseClick(sheet->findChild<QAbstractButton *>("btnClose"), Qt::LeftButton);
    }
    // Polls until no sheet remains among the frame's children after the close clicks.
    EXPECT_TRUE(
        QTest::qWaitFor([this] { return frame->findChildren<TPropertiesDialog *>().isEmpty(); }));
}

TEST_F(ActionsFixture, CopyPutsTheSelectedPathsOnTheClipboardOnePerLine)
{
    ShowPage(Page(TModeId::OnlyFiles));
    QTreeWidget *list = OnlyFiles().lvFiles;
    const QStringList paths{P("a/two.bin"), P("b/sub/three.dat"), P("a/one.txt"), P("c/keep.txt")};
    // Rows are added in this order: two.bin, three.dat, one.txt, keep.txt.
    for (const QString &path : paths)
        AddFileRow(list, path);
    // The user picks three rows with Ctrl held.
    for (int i : {0, 1, 3}) {
        const QRect rect = list->visualItemRect(list->topLevelItem(i));
        // Five pixels in from the row's left edge lands on the name cell, and Ctrl adds each row
        // to the selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(rect.left() + 5, rect.center().y()));
    }
    Click(frame->btnCopyPath);
    // Rows 0, 1 and 3 are joined with newlines in list order, as one clipboard entry.
    const QString expected = paths[0] + u'\n' + paths[1] + u'\n' + paths[3];
    EXPECT_EQ(desktop.clipboard, QStringList{expected});
    frame->CopyPath1->trigger();
    // The File menu entry records a second, identical entry.
    EXPECT_EQ(desktop.clipboard, QStringList({expected, expected}));

    // Nothing selected: the clipboard is left alone.
    list->clearSelection();
    Click(frame->btnCopyPath);
    // With nothing selected no entry is added, so the count stays at two.
    EXPECT_EQ(desktop.clipboard.size(), 2);
}

namespace {

// The treemap selections that a successful removal clears: a file of
// "Only Files" and a file of "Files in Folders".
void SelectOnBothFileTreemaps(TfrmMain &f, std::vector<TFileLeaf *> &files, const QString &path)
{
    TTreemapLayout &largest = OnlyFiles(f).Layout();
    // The flat layout is built only from the given files, in a fixed 300 × 200 rectangle. The
    // hierarchical one is built from the whole scan result.
    largest.BuildFromFiles(files, TRect{0, 0, 300, 200});
    largest.SetSingleSelected(largest.GetItemByPath(path));
    THierTreemapLayout &hier = FilesInFolders(f).Layout();
    hier.BuildFromRootSquarified(f.Result().FRoot.get(), TRect{0, 0, 300, 200});
    hier.SetSingleSelected(hier.GetItemByPath(path));
}

} // namespace

TEST_F(ActionsFixture, TrashMovesTheSelectedItemsIntoTheTrashWithRestoreInformation)
{
    ShowPage(Page(TModeId::FilesInFolders));
    FilesInFoldersSelection selection(FilesInFolders().tvFoldersAndFiles);
    selection.Add(File("a/one.txt"));
    selection.Add(Folder("b"));
    std::vector<TFileLeaf *> files{File("a/one.txt"), File("a/two.bin")};
    // two.bin is selected on both treemaps although it is not removed, yet both selections are
    // expected to be cleared.
    SelectOnBothFileTreemaps(*frame, files, P("a/two.bin"));
    boxes.answers = {QMessageBox::Yes};

    Click(frame->btnRemoveToRecycleBin);

    // The count is of gathered paths: one.txt and folder b.
    EXPECT_EQ(boxes.messageTexts, QStringList{"Move 2 item(s) to Recycle Bin?"});
    EXPECT_EQ(boxes.icons, QList{QMessageBox::Question});
    // HOME and XDG_DATA_HOME point into the fixture, so the trash is created here.
    const QString trash = P("home/.local/share/Trash");
    for (const auto &[original, name] : {std::pair{"a/one.txt", "one.txt"}, {"b", "b"}}) {
        SCOPED_TRACE(original);
        EXPECT_FALSE(Exists(P(original)));
        EXPECT_TRUE(Exists(trash + "/files/" + name));
        QFile info(trash + "/info/" + name + ".trashinfo");
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        // The restore entry holds the original path, percent-encoded with its slashes kept, on a
        // line of its own.
        EXPECT_TRUE(info.readAll().contains("\nPath=" + QUrl::toPercentEncoding(P(original), "/")));
    }
    // The folder moves together with its contents.
    EXPECT_TRUE(Exists(trash + "/files/b/sub/three.dat"));
    // Nothing else moved.
    EXPECT_EQ(QDir(trash + "/files").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"b", "one.txt"}));
    for (const char *kept : {"a/two.bin", "c/keep.txt"})
        EXPECT_TRUE(Exists(P(kept))) << kept;
    // The treemap selections are cleared; the views keep the removed items.
    EXPECT_EQ(OnlyFiles().Layout().Primary(), nullptr);
    EXPECT_EQ(FilesInFolders().Layout().Primary(), nullptr);
    // The removed items' nodes stay in the tree and remain selected, so the same paths are still
    // gathered.
    EXPECT_EQ(FilesInFolders().tvFoldersAndFiles->topLevelItemCount(), 2);
    EXPECT_EQ(frame->GetSelectedPaths(), QStringList({P("a/one.txt"), P("b")}));
}

TEST_F(ActionsFixture, DeleteRemovesExactlyTheSelectedItemsCountingAPathGatheredTwice)
{
    ShowPage(Page(TModeId::Duplicates));
    TDupGroup group;
    // Here the group order is a, then b.
    group.Files = {File("a/one.txt"), File("b/one.TXT")};
    QTreeWidgetItem *groupNode = AddNode(Duplicates().tvDuplicateFiles, nullptr, "one.txt");
    SetDupGroupNode(groupNode, &group);
    QTreeWidgetItem *member = AddNode(Duplicates().tvDuplicateFiles, groupNode, "a");
    SetFileNode(member, File("a/one.txt"));
    groupNode->setSelected(true);
    member->setSelected(true);
    boxes.answers = {QMessageBox::Yes};

    // Triggered through the File menu entry instead of the toolbar.
    frame->RemoveCompletely1->trigger();

    EXPECT_EQ(boxes.messageTexts,
              QStringList{"Permanently delete 3 item(s)? (This cannot be undone)"});
    EXPECT_EQ(boxes.icons, QList{QMessageBox::Warning});
    EXPECT_FALSE(Exists(P("a/one.txt")));
    EXPECT_FALSE(Exists(P("b/one.TXT")));
    for (const char *kept : {"a/two.bin", "b/sub/three.dat", "c/keep.txt"})
        EXPECT_TRUE(Exists(P(kept))) << kept;
    // The desktop gets one call with each path once; the repeat of a/one.txt is dropped before
    // removal.
    EXPECT_EQ(desktop.deleted, QList<QStringList>{QStringList({P("a/one.txt"), P("b/one.TXT")})});
    // Permanent deletion creates no trash folder.
    EXPECT_FALSE(Exists(P("home/.local/share/Trash")));

    // A folder goes with everything in it.
    ShowPage(Page(TModeId::FilesInFolders));
    FilesInFoldersSelection selection(FilesInFolders().tvFoldersAndFiles);
    selection.Add(Folder("b"));
    boxes.answers = {QMessageBox::Yes};
    Click(frame->btnRemove);
    // The first deletion's confirmation and this one; a failure report would have made a third
    // box.
    EXPECT_EQ(boxes.messageTexts.size(), 2); // no failure box
    EXPECT_FALSE(Exists(P("b")));
    EXPECT_TRUE(Exists(P("a/two.bin")));
}

TEST_F(ActionsFixture, NoInTheConfirmationTouchesNothing)
{
    ShowPage(Page(TModeId::FilesInFolders));
    FilesInFoldersSelection selection(FilesInFolders().tvFoldersAndFiles);
    selection.Add(File("a/one.txt"));
    selection.Add(Folder("b"));
    std::vector<TFileLeaf *> files{File("a/one.txt")};
    SelectOnBothFileTreemaps(*frame, files, P("a/one.txt"));

    // One No for each of the two confirmations.
    boxes.answers = {QMessageBox::No, QMessageBox::No};
    Click(frame->btnRemoveToRecycleBin);
    Click(frame->btnRemove);

    // Both confirmations are shown, and each counts the two selected items.
    EXPECT_EQ(boxes.messageTexts,
              QStringList({"Move 2 item(s) to Recycle Bin?",
                           "Permanently delete 2 item(s)? (This cannot be undone)"}));
    EXPECT_TRUE(desktop.trashed.isEmpty() && desktop.deleted.isEmpty());
    for (const char *kept : {"a/one.txt", "b/one.TXT", "b/sub/three.dat"})
        EXPECT_TRUE(Exists(P(kept))) << kept;
    EXPECT_FALSE(Exists(P("home/.local/share/Trash")));
    // The treemap selections survive a refused removal.
    EXPECT_NE(FilesInFolders().Layout().Primary(), nullptr);
    EXPECT_NE(OnlyFiles().Layout().Primary(), nullptr);
}

TEST_F(ActionsFixture, ItemsRemovedOutsideTheProgramReportTheFailureAndLeaveTheViewsAlone)
{
    struct Case
    {
        QToolButton *button;
        const char *failure;
    };
    const Case cases[] = {{frame->btnRemoveToRecycleBin, "Failed to remove to Recycle Bin."},
                          {frame->btnRemove, "Failed to delete."}};
    ShowPage(Page(TModeId::FilesInFolders));
    FilesInFoldersSelection selection(FilesInFolders().tvFoldersAndFiles);
    selection.Add(File("a/one.txt"));
    std::vector<TFileLeaf *> files{File("a/one.txt")};
    SelectOnBothFileTreemaps(*frame, files, P("a/one.txt"));
    // The file is removed from disk after the scan, so the program still lists it.
    ASSERT_TRUE(QFile::remove(P("a/one.txt")));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.failure);
        boxes.messageTexts.clear();
        boxes.icons.clear();
        // Yes to the confirmation, then OK to the failure box.
        boxes.answers = {QMessageBox::Yes, QMessageBox::Ok};
        Click(c.button);
        ASSERT_EQ(boxes.messageTexts.size(), 2);
        // Box 0 is the confirmation and box 1 the failure report.
        EXPECT_EQ(boxes.messageTexts[1], c.failure);
        EXPECT_EQ(boxes.icons[1], QMessageBox::Critical);
        EXPECT_NE(FilesInFolders().Layout().Primary(), nullptr);
        EXPECT_NE(OnlyFiles().Layout().Primary(), nullptr);
        // The tree keeps its single node after a failed removal.
        EXPECT_EQ(FilesInFolders().tvFoldersAndFiles->topLevelItemCount(), 1);
    }
    for (const char *kept : {"a/two.bin", "b/one.TXT", "c/keep.txt"})
        EXPECT_TRUE(Exists(P(kept))) << kept;
}

TEST_F(ActionsFixture, DeletePathsSucceedsOnlyWhenEveryPathWasHandled)
{
    const qs::platform::ScanRoots &roots = frame->Result().FScanRoots;
    // An empty list fails, both for trash and for deletion.
    EXPECT_FALSE(DeletePaths({}, false, roots));
    EXPECT_FALSE(DeletePaths({}, true, roots));
    // A list holding only an empty path fails too.
    EXPECT_FALSE(DeletePaths({""}, false, roots));
    EXPECT_TRUE(desktop.trashed.isEmpty() && desktop.deleted.isEmpty());

    // The synthetic "(All Drives)" root is no path: nothing of the list is
    // touched, not even a file of that name in the current folder.
    tree.File("(All Drives)");
    const QString previous = QDir::currentPath();
    // The current folder is the fixture, so a relative "(All Drives)" would name the file just
    // created.
    ASSERT_TRUE(QDir::setCurrent(tree.Path()));
    for (const bool toTrash : {false, true})
        EXPECT_FALSE(DeletePaths({P("c/keep.txt"), "(All Drives)"}, toTrash, roots));
    QDir::setCurrent(previous);
    EXPECT_TRUE(Exists(P("(All Drives)")));
    EXPECT_TRUE(Exists(P("c/keep.txt")));
    EXPECT_TRUE(desktop.trashed.isEmpty() && desktop.deleted.isEmpty());

    // One missing item fails the whole operation; the others are still removed.
    EXPECT_FALSE(DeletePaths({P("a/one.txt"), P("a/missing")}, false, roots));
    EXPECT_FALSE(Exists(P("a/one.txt")));
    // The same path given twice succeeds: it is removed once and counts as handled.
    EXPECT_TRUE(DeletePaths({P("a/two.bin"), P("a/two.bin")}, true, roots));
    EXPECT_FALSE(Exists(P("a/two.bin")));
    EXPECT_TRUE(Exists(P("c/keep.txt")));
}

TEST(PathsToRemove, DropsEmptyRepeatedAndContainedPathsKeepingTheOrder)
{
    struct Case
    {
        QStringList given, expected;
    };
    // In the first case the empty path and the second /t/b are dropped. In the second, /t/a/x and
    // /t/a/y/z lie inside /t/a and go, while /t/ab only shares letters and stays. In the third,
    // the trailing slash is kept as given. In the fourth, "/" holds /x, so /x goes although it
    // came first.
    const Case cases[] = {
        {{"/t/b", "", "/t/a", "/t/b"}, {"/t/b", "/t/a"}},
        {{"/t/a/x", "/t/a", "/t/ab", "/t/a/y/z"}, {"/t/a", "/t/ab"}},
        {{"/t/a/", "/t/a/x"}, {"/t/a/"}},
        {{"/x", "/"}, {"/"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathsToRemove(c.given), c.expected) << c.given.join(u' ').toStdString();
}

namespace {

// What a double-click delivers: a click, then the double-click and its release.
void DoubleClick(TTreemapCanvas *canvas, QPoint at)
{
    // A plain click comes first, because a real double-click delivers its first press and release
    // before the double-click event.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, at);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
}

// A point of the canvas where the mode's hit test gives `item` (null: no item).
// (0, 0) is left out: QTest reads it as "the centre".
std::optional<QPoint> SpotOf(const TTreemapCanvas *canvas, const ICanvasBehaviour &mode,
                             const void *item)
{
    // Scans row by row and returns the first point that the hit test maps to item. A null item
    // finds a spot over no rectangle.
    for (int y = 0; y < canvas->height(); ++y)
        for (int x = 0; x < canvas->width(); ++x)
            if ((x || y) && mode.HitTest(TPoint{x, y}) == item)
                return QPoint(x, y);
    return std::nullopt;
}

} // namespace

TEST_F(ActionsFixture, DoubleClicksOnTheCanvasesShowTheClickedItem)
{
    // Double-clicks on the spot of `item` of the canvas; false when it has none.
    const auto doubleClick = [](TTreemapCanvas *canvas, const ICanvasBehaviour &mode,
                                const void *item) {
        const std::optional<QPoint> spot = SpotOf(canvas, mode, item);
        // Without a spot nothing is clicked, and the lambda returns false so that the ASSERT stops
        // the test.
        if (spot)
            DoubleClick(canvas, *spot);
        return spot.has_value();
    };

    // "Only Files": the file's folder with the file selected.
    ShowPage(Page(TModeId::OnlyFiles));
    // Rebuild lays out the canvas at its current size before its hit test is searched.
    OnlyFiles().PaintBox1->Rebuild();
    const TTreemapItem *largest = OnlyFiles().Layout().GetItemByPath(P("a/two.bin"));
    // Double-clicks the rectangle of a/two.bin, the largest file.
    ASSERT_TRUE(doubleClick(OnlyFiles().PaintBox1, *OnlyFiles().PaintBox1->Behaviour(), largest));
    EXPECT_EQ(desktop.revealed, QStringList{P("a/two.bin")});

    // "Only Folders": the clicked folder opens.
    ShowPage(Page(TModeId::OnlyFolders));
    OnlyFolders().PaintBox2->Rebuild();
    ASSERT_TRUE(
        doubleClick(OnlyFolders().PaintBox2, *OnlyFolders().PaintBox2->Behaviour(), Folder("b")));
    // The double-click both selects the folder on the page and opens it.
    EXPECT_EQ(OnlyFolders().FSelectedFolder, Folder("b"));
    EXPECT_EQ(desktop.opened, QStringList{P("b")});

    // "Files in Folders": a folder opens, a file is shown in its folder; over no
    // rectangle the item selected before is used.
    ShowPage(Page(TModeId::FilesInFolders));
    FilesInFolders().PaintBox3->Rebuild();
    // Cleared so that the calls below are the only ones recorded.
    desktop.opened.clear();
    desktop.revealed.clear();
    const ICanvasBehaviour &hier = *FilesInFolders().PaintBox3->Behaviour();
    ASSERT_TRUE(doubleClick(FilesInFolders().PaintBox3, hier,
                            FilesInFolders().Layout().GetItemByPath(P("b/sub"))));
    EXPECT_EQ(desktop.opened, QStringList{P("b/sub")});
    ASSERT_TRUE(doubleClick(FilesInFolders().PaintBox3, hier,
                            FilesInFolders().Layout().GetItemByPath(P("b/sub/three.dat"))));
    EXPECT_EQ(desktop.revealed, QStringList{P("b/sub/three.dat")});
    // A null item gives a spot outside every rectangle, and the reveal repeats for three.dat, the
    // item selected by the previous double-click.
    ASSERT_TRUE(doubleClick(FilesInFolders().PaintBox3, hier, nullptr));
    EXPECT_EQ(desktop.revealed, QStringList({P("b/sub/three.dat"), P("b/sub/three.dat")}));

    // "Duplicates": the file's folder with the file selected.
    ShowPage(Page(TModeId::Duplicates));
    Duplicates().PaintBox4->Rebuild();
    desktop.revealed.clear();
    ASSERT_TRUE(doubleClick(Duplicates().PaintBox4, *Duplicates().PaintBox4->Behaviour(),
                            Duplicates().Layout().GetItemByPath(P("b/one.TXT"))));
    EXPECT_EQ(desktop.revealed, QStringList{P("b/one.TXT")});

    // opened still holds only b/sub, because the Duplicates double-click revealed and opened
    // nothing.
    EXPECT_EQ(desktop.opened, QStringList{P("b/sub")});
    EXPECT_TRUE(desktop.startedPrograms.isEmpty() && desktop.openedUrls.isEmpty());
    EXPECT_TRUE(desktop.trashed.isEmpty() && desktop.deleted.isEmpty());
}

TEST_F(ActionsFixture, AfterARealScanDeletedRowsStayListedUntilTheNextScan)
{
    // Scan the fixture through the window as the user does.
    frame->chPattern->setChecked(false);
    // Scans through a custom path: the custom path is chosen, the fixture path is typed in, then
    // Scan is pressed.
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
    QLineEdit *edit = frame->cmbCustomPath->lineEdit();
    // selectAll makes the typed path replace any text already in the box.
    edit->selectAll();
    QTest::keyClicks(edit, tree.Path());
    Click(frame->btnScan);
    // The scan is over once Scan is enabled again and Stop is disabled, waiting up to 15 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return frame->btnScan->isEnabled() && !frame->btnStop->isEnabled(); }, 15000));

    ShowPage(Page(TModeId::OnlyFiles));
    QTreeWidget *list = OnlyFiles().lvFiles;
    const int rows = list->topLevelItemCount();
    // One row for each of the fixture's five files.
    ASSERT_EQ(rows, 5);
    // The user clicks the rows of two files, the second with Ctrl held.
    Qt::KeyboardModifiers modifiers;
    for (const QString &path : {P("a/two.bin"), P("c/keep.txt")}) {
        // Column 5 holds the full path, so an exact match finds a single row.
        const QList<QTreeWidgetItem *> found = list->findItems(path, Qt::MatchExactly, 5);
        ASSERT_EQ(found.size(), 1);
        const QRect rect = list->visualItemRect(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rect.left() + 5, rect.center().y()));
        // The first click replaces the selection; each later one adds to it with Ctrl.
        modifiers = Qt::ControlModifier;
    }
    // Clicking the rows also selected an item on the treemap, and the removal is expected to clear
    // it.
    ASSERT_NE(OnlyFiles().Layout().Primary(), nullptr);
    boxes.answers = {QMessageBox::Yes};
    Click(frame->btnRemove);

    EXPECT_EQ(boxes.messageTexts,
              QStringList{"Permanently delete 2 item(s)? (This cannot be undone)"});
    EXPECT_FALSE(Exists(P("a/two.bin")));
    EXPECT_FALSE(Exists(P("c/keep.txt")));
    for (const char *kept : {"a/one.txt", "b/one.TXT", "b/sub/three.dat"})
        EXPECT_TRUE(Exists(P(kept))) << kept;
    // The deleted files' rows stay in the list until the next scan.
    EXPECT_EQ(list->topLevelItemCount(), rows);
    EXPECT_EQ(OnlyFiles().Layout().Primary(), nullptr);
}

TEST_F(ActionsFixture, AFolderSwappedForALinkAfterTheScanIsNeverFollowed)
{
    frame->chPattern->setChecked(false);
    QTest::mouseClick(frame->rbCustomPath, Qt::LeftButton);
    QLineEdit *edit = frame->cmbCustomPath->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, tree.Path());
    Click(frame->btnScan);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return frame->btnScan->isEnabled() && !frame->btnStop->isEnabled(); }, 15000));

    // The scanned folder "b" is moved away and a link to a folder outside the
    // scanned tree, holding a file of the same name, takes its place.
    qs::test::TempTree outside;
    outside.File("one.TXT", 7);
    // The rename keeps the scanned file on disk under b-moved, where it is checked at the end.
    ASSERT_TRUE(QDir().rename(P("b"), P("b-moved")));
    tree.Link(outside.Bytes(), "b");

    ShowPage(Page(TModeId::OnlyFiles));
    QTreeWidget *list = OnlyFiles().lvFiles;
    // The row still names b/one.TXT, a path that now leads through the link.
    const QList<QTreeWidgetItem *> found = list->findItems(P("b/one.TXT"), Qt::MatchExactly, 5);
    ASSERT_EQ(found.size(), 1);
    const QRect rect = list->visualItemRect(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 5, rect.center().y()));

    const struct
    {
        QToolButton *button;
        const char *failure;
    } cases[] = {{frame->btnRemoveToRecycleBin, "Failed to remove to Recycle Bin."},
                 {frame->btnRemove, "Failed to delete."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failure);
        boxes.messageTexts.clear();
        boxes.answers = {QMessageBox::Yes, QMessageBox::Ok};
        Click(c.button);
        ASSERT_EQ(boxes.messageTexts.size(), 2);
        EXPECT_EQ(boxes.messageTexts[1], c.failure);
    }
    // The file outside the tree and the moved original both remain, and nothing reached the trash.
    EXPECT_TRUE(Exists(outside.Path() + "/one.TXT"));
    EXPECT_TRUE(Exists(P("b-moved/one.TXT")));
    EXPECT_FALSE(Exists(P("home/.local/share/Trash/files/one.TXT")));
}
