// What the tests of the "Files in Folders" and "Duplicates" pages share: clicks
// on tree nodes and list rows as a user makes them, and the points of a canvas.
#pragma once

#include "treemap/Geometry.h"

#include <QTest>
#include <QTreeWidget>

namespace modetest {

inline QPoint Centre(const TRect &r)
{
    return QPoint(int((qint64(r.Left) + r.Right) / 2), int((qint64(r.Top) + r.Bottom) / 2));
}

// A click on the node's text, with `modifiers` held.
inline void ClickNode(QTreeWidget *tree, QTreeWidgetItem *node,
                      Qt::KeyboardModifiers modifiers = {})
{
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers,
                      tree->visualItemRect(node).center());
}

inline QStringList Texts(const QTreeWidgetItem *parent)
{
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts << parent->child(i)->text(0);
    return texts;
}

} // namespace modetest
