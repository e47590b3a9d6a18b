// Names from the disk shown on one line. A file name may hold control characters:
// a line feed would break a list row, the status line or a tooltip into two
// lines, a tab or a carriage return would vanish. Single-line texts show each of
// them as its visible symbol instead (U+240A for a line feed), so the user sees
// that the name holds one and the row keeps one line.
#pragma once

#include <QString>
#include <QStringView>
#include <QStyledItemDelegate>

// `text` with C0 controls and DEL as their symbols of U+2400..U+2421, and the
// Unicode line and paragraph separators as U+2424.
QString VisibleText(QStringView text);

// The delegate of the mode pages' lists and trees: every cell's text as VisibleText.
class TVisibleTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};
