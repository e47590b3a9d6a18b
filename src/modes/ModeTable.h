// The table of the window's modes: one row per mode, in page order. The window
// makes its tab pages, the View > Mode entries and the mode objects from it and
// keeps them in arrays indexed by `TModeId`; a new mode is one class and one row.
#pragma once

#include "widgets/ModePage.h"

#include <cstddef>
#include <memory>
#include <span>

class IMode;
struct TModeContext;

enum class TModeId { FilesInFolders, OnlyFiles, OnlyFolders, Duplicates, Count };
inline constexpr size_t kModeCount = size_t(TModeId::Count);

struct TModeSpec
{
    TModeId Id;
    // The tab's title and the View > Mode entry's text (translated when shown).
    const char16_t *Title;
    // The object name of the View > Mode entry.
    const char *EntryName;
    // The object names of the page and its parts.
    TModePage::Names PageNames;
    // The lower panel's height at the start, in pixels.
    int LowerHeight;
    TModePage::SideListRule SideList;
    std::unique_ptr<IMode> (*Make)(const TModeContext &context);
};

// The rows, indexed by `TModeId`.
std::span<const TModeSpec, kModeCount> ModeTable();
