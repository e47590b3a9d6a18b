// The "Only Files" mode: the largest files in `lvFiles`, one row per extension
// with its colour in `lvExt`, and the selection rules between the two lists and
// the largest-files canvas `PaintBox1`.
//
// The window creates one and calls `PopulateLargestFiles` and `PopulateExtList`
// in its "Populating Largest Files UI..." stage. Every programmatic change of a
// row's selection happens under `FSyncing`, so the lists' own selection handlers
// do not echo it back into the canvas.
#pragma once

#include "SystemIcons.h"

#include <QObject>
#include <QString>

class QItemSelection;
class QTreeWidgetItem;
class TTreemapItem;
class TfrmMain;
struct TResultState;

class TOnlyFilesView : public QObject
{
    Q_DISABLE_COPY_MOVE(TOnlyFilesView)

public:
    explicit TOnlyFilesView(TfrmMain &frame);
    ~TOnlyFilesView() override;

    // Columns of `lvFiles` and `lvExt` (the full path is the hidden last column).
    enum { colName, colPath, colSize, colPercent, colModified, colFullPath };
    enum { colExt, colColor, colBytes, colExtPercent, colFiles };

    void PopulateLargestFiles();
    void PopulateExtList();
    void SyncTreemapFromFileList();
    void SyncFromExtSelection();

    void lvFilesSelectItem(QTreeWidgetItem *item, bool selected);
    void lvExtSelectItem(QTreeWidgetItem *item, bool selected);
    // After a click on `PaintBox1` changed the canvas's selection.
    void PaintBox1MouseDown(const TTreemapItem *item, Qt::KeyboardModifiers shift);

    // The folder part of a full path: everything before the last '/', or "/"
    // for a file directly in the root.
    static QString FolderOfPath(const QString &fullPath);
    // "yyyy-mm-dd hh:nn" with the user's time separator; empty for 0 or less.
    static QString FormatModified(double dateTime);

private:
    void FilesSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void ExtSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

    TfrmMain &FFrame;
    TResultState &FState;
    TSystemIcons FIcons;
};
