// The window side of the command line: the module loads and exports its entry,
// and "quiltspan FOLDER" scans the folder in the window.
#include "app/WindowLauncher.h"
#include "platform/Process.h"
#include "savedscan/SavedScan.h"
#include "window/MainForm.h"
#include "window/StartRequest.h"

#include "TempTree.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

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
