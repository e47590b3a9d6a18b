// The "Duplicates" mode: the group tree `tvDuplicateFiles` (one node a group,
// its files beneath), the group list `lvDuplicateGroupsColors` (one row a group
// with its colour, size and date), and the duplicates canvas `PaintBox4`.
//
// Its pipeline stages group the flat file list (see Duplicates.h) on a worker,
// started first, while the other modes' stages run, and then ("Building
// duplicates...") wait for the groups and fill the three. Selecting groups or files in the tree or
// the list selects their rectangles; a click on a file rectangle selects the
// file's node.
#pragma once

#include "Duplicates.h"
#include "ModeBase.h"
#include "treemap/PathKeys.h"
#include "widgets/SystemIcons.h"

#include <QObject>
#include <memory>

class QItemSelection;
class QTreeWidget;
class TDupItem;
class TDupTreemapLayout;
class TDuplicatesBehaviour;
class TTreemapCanvas;

class TDuplicatesMode : public TModeBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDuplicatesMode)

public:
    // A group shows at most this many file nodes, then one "more files" node.
    static constexpr size_t kMaxFileNodes = 500;
    // File nodes added between two looks at pending messages.
    static constexpr int kFileNodesPerStep = 150;

    explicit TDuplicatesMode(const TModeContext &context);
    ~TDuplicatesMode() override;

    std::vector<TPipelineStage> Stages() override;
    TSelectionInfo SelectionInfo() const override;
    QStringList SelectedPaths() const override;
    // `PaintBox4DblClick`: the selected file in its folder.
    void CanvasDoubleClick() override;
    void Retranslate() override;

    // The duplicates layout that `PaintBox4` shows.
    TDupTreemapLayout &Layout() const;

    // The pipeline's stages: the grouping starts on a worker, and the views are
    // filled once it has ended.
    void StartDuplicates();
    void BuildDuplicates();
    void PopulateDuplicatesTree();
    void PopulateDuplicateGroupsList();
    void RebuildDuplicatesTreemap();

    const TDuplicates &Duplicates() const { return FDupes; }

    // Handlers.
    void tvDuplicateFilesChange();
    void lvDuplicateGroupsColorsSelectItem(const QItemSelection &selected);
    void PaintBox4MouseDown(const TDupItem *item, Qt::KeyboardModifiers modifiers);

    QTreeWidget *const tvDuplicateFiles;
    QTreeWidget *const lvDuplicateGroupsColors;
    TTreemapCanvas *const PaintBox4;

private:
    void ClearData() override;
    void SelectFiles(const std::vector<qs::treemap::TPathRef> &files);

    // The grouping while it runs: it reads the result's file list, so `Clear`
    // stops it and waits for it before the result goes.
    struct TGrouping;
    std::shared_ptr<TGrouping> FGrouping;
    TDuplicates FDupes;
    TSystemIcons FIcons;
    std::unique_ptr<TDuplicatesBehaviour> FBehaviour;
};
