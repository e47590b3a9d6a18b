/*
 * Defines one row per window mode: its title, the View > Mode entry's object name, the page
 * widgets' object names, the starting lower-panel height, the side-list rule and a factory for the
 * mode object. The rows are handed out as a fixed-size span over static storage. A compile-time
 * check ensures each row sits at its `TModeId`'s index.
 */
#include "ModeTable.h"

#include "DuplicatesMode.h"
#include "FilesInFoldersMode.h"
#include "Mode.h"
#include "OnlyFilesMode.h"
#include "OnlyFoldersMode.h"
#include "translation/translation.h"

#include <array>

namespace {

// Design heights of the lower panels, in pixels at 96 pixels per inch.
constexpr int kLowerPanelHeight = 303;
// Only the Only Folders row uses this height.
constexpr int kFoldersLowerPanelHeight = 291;

// Each instantiation is a plain function that fits `TModeSpec::Make`, so a row names its class
// with no lambda.
template <class Mode> std::unique_ptr<IMode> Make(const TModeContext &context)
{
    return std::make_unique<Mode>(context);
}

constexpr std::array<TModeSpec, kModeCount> kModes{{
    {TModeId::FilesInFolders,
     TranslateLater(u"Files in Folders"),
     "FilesinFolders1",
     {"TabSheet3", "pnlTop_FilesInFolders", "PaintBox3", "Panel2", "Splitter4", "tvFoldersAndFiles",
      "tvFileExtensions"},
     kLowerPanelHeight,
     &TModePage::HalfWindowSideList,
     &Make<TFilesInFoldersMode>},
    {TModeId::OnlyFiles,
     TranslateLater(u"Only Files"),
     "OnlyFiles1",
     {"TabSheet1", "pnlTop_LargestFiles", "PaintBox1", "pnlBottom1", "SplitterLeft", "lvFiles",
      "lvExt"},
     kLowerPanelHeight,
     &TModePage::HalfWindowSideList,
     &Make<TOnlyFilesMode>},
    {TModeId::OnlyFolders,
     TranslateLater(u"Only Folders"),
     "OnlyFolders1",
     {"TabSheet2", "pnlTop_Folders", "PaintBox2", "pnlBottom2", "Splitter3", "tvFolders",
      "lvFilesOfSelectedFolder"},
     kFoldersLowerPanelHeight,
     &TModePage::HalfPanelSideList,
     &Make<TOnlyFoldersMode>},
    {TModeId::Duplicates,
     TranslateLater(u"Duplicates"),
     "Duplicates1",
     {"TabSheetDuplicates", "Panel1", "PaintBox4", "Panel3", "Splitter5", "tvDuplicateFiles",
      "lvDuplicateGroupsColors"},
     kLowerPanelHeight,
     &TModePage::HalfPanelSideList,
     &Make<TDuplicatesMode>},
}};

// Fails at the first row out of place: with the first two rows swapped, index 0 holds OnlyFiles
// (1), so the assert below stops the build.
constexpr bool RowsInIdOrder()
{
    for (size_t i = 0; i < kModes.size(); ++i)
        if (size_t(kModes[i].Id) != i)
            return false;
    return true;
}
static_assert(RowsInIdOrder(), "the rows of the mode table follow TModeId");

} // namespace

std::span<const TModeSpec, kModeCount> ModeTable()
{
    return kModes;
}
