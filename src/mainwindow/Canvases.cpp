// The window's side of the four treemap canvases: invalidating and rebuilding
// them, and the status line that describes the selection of the active mode.
#include "CanvasModes.h"
#include "Formatting.h"
#include "MainForm.h"
#include "TreemapCanvas.h"
#include "translation/translation.h"

#include <QTabWidget>

void TfrmMain::InvalidateTreemap()
{
    // PaintBox1 to PaintBox4 are, in order, the largest-files, folders, files-in-folders and
    // duplicates canvases.
    PaintBox1->Invalidate();
}

void TfrmMain::InvalidateFolderMap()
{
    PaintBox2->Invalidate();
}

void TfrmMain::InvalidateHierMap()
{
    PaintBox3->Invalidate();
}

void TfrmMain::InvalidateDupeMap()
{
    PaintBox4->Invalidate();
}

void TfrmMain::RebuildLargestFilesTreemap()
{
    PaintBox1->Rebuild();
}

void TfrmMain::RebuildFoldersTreemap()
{
    PaintBox2->Rebuild();
}

void TfrmMain::RebuildFilesInFoldersTreemap()
{
    PaintBox3->Rebuild();
}

void TfrmMain::RebuildDuplicatesTreemap()
{
    PaintBox4->Rebuild();
}

// A page outside the rule table is ignored. A new rule replaces any earlier rule for that page;
// the duplicates view installs its own rule for page 3.
void TfrmMain::SetSelectionStatusRule(int page, SelectionStatusRule rule)
{
    if (page >= 0 && page < int(FSelectionRules.size()))
        FSelectionRules[size_t(page)] = std::move(rule);
}

void TfrmMain::ShowSelectionStatus(const QString &path, const QString &sizeText, int count)
{
    // An empty path means nothing is selected, so the status falls back to "Ready". One item shows
    // its path and size, and two or more add the count.
    if (path.isEmpty())
        SetStatus(Translate(u"Ready"));
    else if (count < 2)
        SetStatus(FormatText(Translate(u"%s  %s"), {path, sizeText}));
    else
        SetStatus(FormatText(Translate(u"%s  %s  (%d selected)"),
                             {path, sizeText, QString::number(count)}));
}

void TfrmMain::UpdateSelectionStatus()
{
    const int page = PageControl1->currentIndex();
    TSelectionInfo info;
    // A missing rule or an out-of-range page leaves the default TSelectionInfo.
    if (page >= 0 && page < int(FSelectionRules.size()) && FSelectionRules[size_t(page)])
        info = FSelectionRules[size_t(page)]();
    // A rule that composed its own text is shown as it is; the duplicates rule always does this,
    // with Count set to 1.
    if (info.Count > 0 && !info.Text.isEmpty())
        return SetStatus(info.Text);
    // With no selection the path is dropped, so ShowSelectionStatus shows "Ready".
    if (info.Count < 1)
        info.Path.clear();
    ShowSelectionStatus(info.Path, info.SizeText, info.Count);
}
