// The "Duplicates" mode: the group tree `tvDuplicateFiles` (one node a group,
// its files beneath), the group list `lvDuplicateGroupsColors` (one row a group
// with its colour, size and date), and the duplicates canvas `PaintBox4`.
//
// `BuildDuplicates` groups the flat file list (see Duplicates.h) and fills the
// three. Selecting groups or files in the tree or the list selects their
// rectangles; a click on a file rectangle selects the file's node.
#pragma once

#include "Duplicates.h"
#include "SystemIcons.h"

#include <QObject>

class TfrmMain;
class TDupItem;
class QItemSelection;

class TDuplicatesView : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDuplicatesView)

public:
    // A group shows at most this many file nodes, then one "more files" node.
    static constexpr size_t kMaxFileNodes = 500;
    // File nodes added between two looks at pending messages.
    static constexpr int kFileNodesPerStep = 150;

    explicit TDuplicatesView(TfrmMain &form);
    ~TDuplicatesView() override;

    // The result pipeline's stage.
    void BuildDuplicates();
    void PopulateDuplicatesTree();
    void PopulateDuplicateGroupsList();
    void RebuildDuplicatesTreemap();
    // Forgets the groups and both maps (the window empties the widgets and the
    // layout itself).
    void Clear();

    const TDuplicates &Duplicates() const { return FDupes; }

    // Handlers.
    void tvDuplicateFilesChange();
    void lvDuplicateGroupsColorsSelectItem(const QItemSelection &selected);
    void PaintBox4MouseDown(const TDupItem *item, Qt::KeyboardModifiers modifiers);

private:
    bool Cancelled() const;
    void SelectPaths(const QStringList &paths);

    TfrmMain &FForm;
    TDuplicates FDupes;
    TSystemIcons FIcons;
};
