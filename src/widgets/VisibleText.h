// Names from the disk shown on one line. A file name may hold control characters:
// a line feed would break a list row, the status line or a tooltip into two
// lines, a tab or a carriage return would vanish. Single-line texts show each of
// them as a readable escape instead ("\n" for a line feed, "\t" for a tab, "\e"
// for an escape, "\x01" for the others), drawn in a muted colour where the text
// is painted, so that the user sees that the name holds one, can tell which,
// can tell it from a backslash that is really in the name, and the row keeps
// one line. Escapes need no font of their own: the symbols of the Unicode block
// for control pictures are missing from the fonts a stock desktop installs.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>
#include <QStyledItemDelegate>

class QPainter;
class QPalette;

// `text` with C0 controls, DEL and the Unicode line and paragraph separators as
// their escapes.
QString VisibleText(QStringView text);
// Whether `text` holds a character that VisibleText escapes.
bool NeedsEscapes(QStringView text);

// VisibleText in pieces: plain text, and the escapes apart from it.
struct TVisibleRun
{
    QString Text;
    bool Escape = false;
};
QList<TVisibleRun> VisibleRuns(QStringView text);

// The colour of the escapes beside text drawn in `text` on `background`.
QColor MutedColor(const QColor &text, const QColor &background);

// Draws `text` on one line in `rect` as VisibleText shows it, the escapes in
// `muted`, the rest in the painter's pen; elided with `elide` when it is wider.
void DrawVisibleText(QPainter &painter, const QRect &rect, Qt::Alignment alignment,
                     QStringView text, Qt::TextElideMode elide, const QColor &muted);
// The text DrawVisibleText shows in `width` pixels with the painter's font metrics.
QString ElidedVisibleText(const QFontMetrics &metrics, QStringView text, Qt::TextElideMode elide,
                          int width);

// The delegate of the mode pages' lists and trees: every cell's text as
// VisibleText, the escapes muted.
class TVisibleTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
