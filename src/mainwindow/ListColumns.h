// The columns of the five report lists: titles and widths at 96 pixels per inch.
//
// Titles are translated whenever they are set (`ApplyTranslations`), except "%".
// Widths are scaled to the screen once, when the window is made: width x pixels
// per inch / 96 in 64-bit integers, halves rounded away from zero; a width of 0
// marks a hidden column and is not scaled.
#pragma once

#include <QtGlobal>
#include <span>

class QTreeWidget;

struct ColumnSpec
{
    const char16_t *title;
    int width;
    bool translated = true;
};

std::span<const ColumnSpec> FilesColumns();                 // lvFiles
std::span<const ColumnSpec> ExtColumns();                   // lvExt
std::span<const ColumnSpec> FilesOfSelectedFolderColumns(); // lvFilesOfSelectedFolder
std::span<const ColumnSpec> FileExtensionsColumns();        // tvFileExtensions
std::span<const ColumnSpec> DuplicateGroupsColumns();       // lvDuplicateGroupsColors

// width x dpi / 96, rounded to the nearest integer with halves away from zero.
int ScaleColumnWidth(int width, int dpi);

// Replaces the list's columns: titles through `Translate`, widths scaled to `dpi`.
void SetUpColumns(QTreeWidget *list, std::span<const ColumnSpec> columns, int dpi);
// Sets the titles again in the current language; widths stay as they are.
void RetitleColumns(QTreeWidget *list, std::span<const ColumnSpec> columns);
