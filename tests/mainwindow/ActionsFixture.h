// A shown main window for the file-action tests, a desktop that records what
// would be opened, revealed or shown (removals still reach the real trash and
// delete), and a small scanned tree inside a temporary folder whose objects the
// tests put into the window's lists and trees, as the mode views do.
#pragma once

#include "FrameFixture.h"
#include "TempTree.h"
#include "platform/Desktop.h"
#include "platform/PermanentDelete.h"
#include "platform/Trash.h"
#include "scan/DiskScanner.h"
#include "scan/ScanModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <utility>

class RecordingDesktop final : public qs::platform::IDesktop
{
public:
    bool OpenUrl(const QUrl &url) override { return openedUrls.append(url), true; }
    bool StartProgram(const QString &program, const QStringList &arguments) override
    {
        return startedPrograms.append(program + u' ' + arguments.join(u' ')), true;
    }
    bool OpenItem(const QString &path) override { return opened.append(path), true; }
    bool OpenFolderAndSelect(const QString &path) override { return revealed.append(path), true; }
    bool ShowProperties(const QString &path) override
    {
        properties.append(path);
        return fileManagerAnswers;
    }
    void CopyToClipboard(const QString &text) override { clipboard.append(text); }
    bool MoveToTrash(const QStringList &paths, const qs::platform::ScanRoots &roots) override
    {
        trashed.append(paths);
        return qs::platform::MovePathsToTrash(paths, roots);
    }
    bool DeletePermanently(const QStringList &paths, const qs::platform::ScanRoots &roots) override
    {
        deleted.append(paths);
        return qs::platform::DeletePathsPermanently(paths, roots);
    }

    bool fileManagerAnswers = true;
    QList<QUrl> openedUrls;
    QStringList startedPrograms, opened, revealed, properties, clipboard;
    QList<QStringList> trashed, deleted;
};

// Answers every message box with the next answer of its list (No when the list
// is empty) and keeps its text and icon.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
        FTimer.start(5);
    }
    QList<QMessageBox::StandardButton> answers;
    QStringList texts;
    QList<QMessageBox::Icon> icons;

private:
    void Look()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(window);
            if (!box || !box->isVisible())
                continue;
            texts.append(box->text());
            icons.append(box->icon());
            QMessageBox::StandardButton answer =
                answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
            if (!box->button(answer))
                answer = QMessageBox::Ok;
            box->button(answer)->click();
        }
    }
    QTimer FTimer;
};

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
        qs::platform::SetDesktopForTesting(&desktop);
        TScanContext context;
        TDiskScanner scanner(&context);
        frame->State().FRoot = scanner.Scan(tree.Path());
        frame->State().FScanRoots = {qs::platform::RecordScanRoot(tree.Path())};
        ASSERT_TRUE(frame->State().FRoot);
        root = frame->State().FRoot.get();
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
    // Shows a mode page as the user does, through its tab.
    void ShowPage(QWidget *page);
    // Clicks a toolbar button.
    void Click(QAbstractButton *button);

    qs::test::TempTree tree;
    RecordingDesktop desktop;
    BoxAnswerer boxes;
    TDirNode *root = nullptr;
    QByteArray oldHome, oldDataHome;
};
