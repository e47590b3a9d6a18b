/*
 * Helpers of the file-action fixture. They find scanned folders and files by a path relative to
 * the fixture, empty every page's lists and trees, and change pages and press buttons with real
 * mouse clicks.
 */
#include "ActionsFixture.h"

#include <QTabWidget>
#include <QTest>

TDirNode *ActionsFixture::Folder(const char *rel) const
{
    TDirNode *node = root;
    // Empty segments are skipped, so "" gives the root. A name missing at any level gives null.
    for (const QString &name : QString::fromUtf8(rel).split(u'/', Qt::SkipEmptyParts)) {
        TDirNode *next = nullptr;
        for (const auto &child : node->Children)
            if (child->Name() == name)
                next = child.get();
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

TFileLeaf *ActionsFixture::File(const char *rel) const
{
    const QString path = QString::fromUtf8(rel);
    const qsizetype slash = path.lastIndexOf(u'/');
    // A path without a slash names a file of the root. Otherwise the part before the last slash is
    // looked up as a folder, and the rest is matched against its leaves' names.
    TDirNode *folder = slash < 0 ? root : Folder(path.left(slash).toUtf8().constData());
    if (!folder)
        return nullptr;
    for (TFileLeaf &leaf : folder->Leaves)
        if (leaf.Name() == path.mid(slash + 1))
            return &leaf;
    return nullptr;
}

void ActionsFixture::EmptyViews()
{
    for (const TModeSpec &spec : ModeTable())
        for (QTreeWidget *view : Page(spec.Id)->findChildren<QTreeWidget *>())
            view->clear();
}

void ActionsFixture::ShowPage(QWidget *page)
{
    QTabWidget *tabs = frame->PageControl1;
    const int index = tabs->indexOf(page);
    // Clicks the centre of the page's tab, so the page changes through the tab bar as a user's
    // click would change it.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
    ASSERT_EQ(tabs->currentWidget(), page);
}

void ActionsFixture::Click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}
