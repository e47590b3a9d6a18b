// The columns of the report lists (titles and widths at 96 pixels per inch, each
// list's own in its mode's file) and the common set-up of lists and trees.
//
// Titles are translated whenever they are set (`ApplyTranslations`), except "%".
// Widths are scaled to the screen once, when the window is made: width x pixels
// per inch / 96 in 64-bit integers, halves rounded away from zero; a width of 0
// marks a hidden column and is not scaled.
#pragma once

#include <QAbstractItemView>
#include <QtGlobal>
#include <span>

class QTreeWidget;

struct ColumnSpec
{
    const char16_t *title;
    int width;
    bool translated = true;
};

// width x dpi / 96, rounded to the nearest integer with halves away from zero.
int ScaleColumnWidth(int width, int dpi);

// Replaces the list's columns: titles through `Translate`, widths scaled to `dpi`.
void SetUpColumns(QTreeWidget *list, std::span<const ColumnSpec> columns, int dpi);
// A report list: whole rows selected, several at a time, no editing, flat.
void SetUpList(QTreeWidget *list);
// A tree without a header, with the given selection mode.
void SetUpTree(QTreeWidget *tree, QAbstractItemView::SelectionMode mode);
// The logical pixels per inch of the screen `widget` is on, rounded.
int ScreenDpi(const QWidget *widget);

// Sets the titles again in the current language; widths stay as they are.
void RetitleColumns(QTreeWidget *list, std::span<const ColumnSpec> columns);
