// A scanning window driven on its "Only Files" and "Only Folders" pages: clicks
// on list rows, tree nodes and canvas rectangles as a user makes them, and the
// status texts the window wrote on the way.
#pragma once

#include "ScanFixture.h"
#include "widgets/TreemapCanvas.h"

#include <QAction>
#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

class ModesFixture : public ScanFixture
{
protected:
    // Keeps every text the views and the pipeline write to the status line.
    void RecordStatusTexts()
    {
        frame->SetStatusObserver([this](const QString &text) { statusTexts.append(text); });
    }
    static void ClickRow(QTreeWidget *list, QTreeWidgetItem *row,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(row, nullptr);
        list->scrollToItem(row);
        // Near the row's left end: the columns may be wider than the list.
        const QRect r = list->visualItemRect(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          QPoint(r.left() + 40, r.center().y()));
    }
    static void ClickCanvas(TTreemapCanvas *canvas, const TRect &r,
                            Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_GT(r.Width(), 0);
        ASSERT_GT(r.Height(), 0);
        QTest::mouseClick(canvas, Qt::LeftButton, modifiers,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    }
    // Rows of a list that are selected, by row number.
    static QList<int> SelectedRows(const QTreeWidget *list)
    {
        QList<int> rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->isSelected())
                rows.append(i);
        }
        return rows;
    }
    static QStringList Column(const QTreeWidget *list, int column)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.append(list->topLevelItem(i)->text(column));
        return texts;
    }

    QStringList statusTexts;
};
