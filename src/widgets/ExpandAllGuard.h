// The expand-all key of a tree ("*": every node below the current one) made
// safe for trees of any depth.
//
// Qt expands the whole sub-tree, and its item layout recurses once per expanded
// level: on a chain of tens of thousands of folders that overflows the stack,
// and on a disk's tree of a hundred thousand folders it freezes the window while
// every node is made. The guard takes the key over and expands breadth first,
// at most `kMaxLevels` levels below the current node and at most `kMaxNodes`
// nodes; each expansion fills a lazily filled node as a click would.
#pragma once

#include <QObject>

class QTreeWidget;

class TExpandAllGuard : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExpandAllGuard)

public:
    static constexpr int kMaxLevels = 64;
    static constexpr int kMaxNodes = 5000;

    // Guards `tree`'s expand-all key for as long as the tree lives.
    static void Install(QTreeWidget *tree);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TExpandAllGuard(QTreeWidget *tree);
    QTreeWidget *FTree;
};
