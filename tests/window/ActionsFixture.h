// A shown main window for the file-action tests, a desktop that records what
// would be opened, revealed or shown (removals still reach the real trash and
// delete), a watcher that answers the message boxes, and a small scanned tree
// inside a temporary folder that the window shows. Most tests then put rows and
// nodes for chosen objects of that tree into the emptied lists and trees, as the
// modes do, to see what each page gathers.
#pragma once

#include "FrameFixture.h"
#include "ModalWatcher.h"
#include "RecordingDesktop.h"
#include "TempTree.h"
#include "platform/PermanentDelete.h"
#include "platform/Trash.h"
#include "scan/DiskScanner.h"
#include "scan/ScanModel.h"

#include <QAbstractButton>
#include <QTreeWidget>
#include <memory>
#include <utility>

class ActionsFixture : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The trash lies inside the fixture folder.
        oldHome = qgetenv("HOME");
        oldDataHome = qgetenv("XDG_DATA_HOME");
        tree.Dir("home/.local/share");
        qputenv("HOME", tree.Bytes("home"));
        qputenv("XDG_DATA_HOME", tree.Bytes("home/.local/share"));
        // a/one.txt and b/one.TXT share name and size: a duplicate pair.
        tree.File("a/one.txt", 100);
        tree.File("a/two.bin", 2000);
        tree.File("b/one.TXT", 100);
        tree.File("b/sub/three.dat", 300);
        tree.File("c/keep.txt", 10);
        Start();
        desktop.trashWith = &qs::platform::MovePathsToTrash;
        desktop.deleteWith = &qs::platform::DeletePathsPermanently;
        qs::platform::SetDesktopForTesting(&desktop);
        TScanContext context;
        TDiskScanner scanner(&context);
        std::unique_ptr<TDirNode> scanned = scanner.Scan(tree.Path());
        ASSERT_TRUE(scanned);
        root = scanned.get();
        ASSERT_TRUE(
            frame->ShowResult(std::move(scanned), {qs::platform::RecordScanRoot(tree.Path())}));
        ASSERT_EQ(frame->Result().FRoot.get(), root);
        EmptyViews();
    }
    void TearDown() override
    {
        qs::platform::SetDesktopForTesting(nullptr);
        FrameFixture::TearDown();
        for (const auto &[name, value] :
             {std::pair{"HOME", oldHome}, {"XDG_DATA_HOME", oldDataHome}})
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }

    QString P(const char *rel) const { return tree.Path() + u'/' + QString::fromUtf8(rel); }
    // The scanned folder or file at a path relative to the fixture.
    TDirNode *Folder(const char *rel) const;
    TFileLeaf *File(const char *rel) const;
    // Empties every list and tree of the pages; the result and the canvases stay.
    void EmptyViews();
    // Shows a mode page as the user does, through its tab.
    void ShowPage(QWidget *page);
    // Clicks a toolbar button.
    void Click(QAbstractButton *button);

    qs::test::TempTree tree;
    RecordingDesktop desktop;
    ModalWatcher boxes;
    TDirNode *root = nullptr;
    QByteArray oldHome, oldDataHome;
};
