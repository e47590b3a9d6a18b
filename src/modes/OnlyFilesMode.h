// The "Only Files" mode: the largest files in `lvFiles`, one row per extension
// with its colour in `lvExt`, and the selection rules between the two lists and
// the largest-files canvas `PaintBox1`.
//
// Its pipeline stage "Populating Largest Files UI..." fills both lists from the
// result's file lists and lays the canvas out. Every programmatic change of a
// row's selection happens under `FSyncing`, so the lists' own selection handlers
// do not echo it back into the canvas.
#pragma once

#include "ModeBase.h"
#include "widgets/SystemIcons.h"

#include <QObject>
#include <QString>
#include <memory>

class QItemSelection;
class QTreeWidget;
class QTreeWidgetItem;
class TLargestFilesBehaviour;
class TTreemapCanvas;
class TTreemapItem;
class TTreemapLayout;

class TOnlyFilesMode : public TModeBase
{
    Q_DISABLE_COPY_MOVE(TOnlyFilesMode)

public:
    explicit TOnlyFilesMode(const TModeContext &context);
    ~TOnlyFilesMode() override;

    // Columns of `lvFiles` and `lvExt` (the full path is the hidden last column).
    enum { colName, colPath, colSize, colPercent, colModified, colFullPath };
    enum { colExt, colColor, colBytes, colExtPercent, colFiles };

    std::vector<TPipelineStage> Stages() override;
    TSelectionInfo SelectionInfo() const override;
    QStringList SelectedPaths() const override;
    // `PaintBox1DblClick`: the selected file in its folder.
    void CanvasDoubleClick() override;
    void Retranslate() override;
    void ItemsRemoved() override;

    // The largest-files layout that `PaintBox1` shows.
    TTreemapLayout &Layout() const;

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

    QTreeWidget *const lvFiles;
    QTreeWidget *const lvExt;
    TTreemapCanvas *const PaintBox1;

private:
    void ClearData() override;
    void FilesSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void ExtSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

    TSystemIcons FIcons;
    std::unique_ptr<TLargestFilesBehaviour> FBehaviour;
};
