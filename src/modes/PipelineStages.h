// The result pipeline's stages in the order they run, in one place. The window
// runs its own stages and those the modes give (IMode::Stages) in this order,
// each with the text it shows in the status line; a stage is known by its name
// here, never by a number of its own. Each entry says why it comes where it does.
#pragma once

#include <cstddef>

enum class TStage {
    // The window shapes the tree: sizes in order and the flat file list, which
    // every later stage reads. "Building file list..."
    FileList,
    // The window takes the largest files for Only Files' list. "Building Largest
    // Files list..."
    LargestFilesList,
    // Duplicates starts grouping on a worker. The grouping is the longest step
    // and needs only the flat file list, so it runs beside the stages up to
    // Duplicates. No text of its own.
    StartDuplicates,
    // Only Files starts its canvas's build (the longest layout) on a worker, then
    // fills its two lists meanwhile. "Populating Largest Files UI..."
    LargestFilesUi,
    // Only Folders builds its folder tree. "Building folders tree..."
    FoldersTree,
    // Duplicates waits for the grouping and fills its tree, list and canvas.
    // "Building duplicates..."
    Duplicates,
    // Only Folders selects the largest sub-folder: the tree was shaped at
    // FileList, so it is the first child. No text of its own.
    SelectedFolder,
    // Only Folders fills the legend and builds its canvas with the selected
    // folder marked, so it comes after SelectedFolder. "Populating folders UI..."
    FoldersUi,
    // Files in Folders builds its lazy tree. "Building folders/files tree..."
    FoldersAndFilesTree,
    // Files in Folders fills its extension list and builds its canvas; last, as
    // nothing depends on them. "Populating extensions..."
    FileExtensions,
    Count
};

inline constexpr size_t kStageCount = size_t(TStage::Count);

// The status line's text of a stage before it runs (to be translated), or null.
const char16_t *StageText(TStage stage);
