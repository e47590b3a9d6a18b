/*
 * Turns text into a one-line form in which control characters, DEL and the Unicode line and
 * paragraph separators appear as backslash escapes, and draws that form with the escapes in a
 * muted colour. Shown is the single conversion step: it builds the escaped string and, on request,
 * a parallel list of flags that marks which characters came from an escape. VisibleText,
 * VisibleRuns and DrawVisibleText all go through it, and NeedsEscapes lets callers skip it when
 * nothing would change. DrawVisibleText elides the escaped string, maps the flags onto what the
 * elision kept, and draws each run of equal flags with its own pen. TVisibleTextDelegate uses
 * these for the string cells of item views: the style draws the cell without its text, then the
 * text is drawn last.
 */
#include "VisibleText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {

// The set of escaped characters is every C0 control (below 0x20), DEL, U+2028 and U+2029.
// NeedsEscapes and Shown both test through here, so they agree on what gets escaped.
bool Escaped(char16_t u)
{
    return u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029;
}

// The escape of one escaped character.
QString EscapeOf(char16_t u)
{
    // Tab, line feed, carriage return and escape get named escapes, and the two separators get
    // their long forms. The rest get two upper-case hex digits: 0x01 gives "\x01" and DEL gives
    // "\x7F". Every result starts with a backslash and is at least two characters long.
    switch (u) {
    case 0x09:
        return QStringLiteral("\\t");
    case 0x0A:
        return QStringLiteral("\\n");
    case 0x0D:
        return QStringLiteral("\\r");
    case 0x1B:
        return QStringLiteral("\\e");
    case 0x2028:
        return QStringLiteral("\\u2028");
    case 0x2029:
        return QStringLiteral("\\u2029");
    default:
        // The default case only sees values below 0x80, so the hex never exceeds two digits and
        // the padding only adds a leading zero.
        return QStringLiteral("\\x") +
               QString::number(uint(u), 16).rightJustified(2, u'0').toUpper();
    }
}

// VisibleText with one flag a character: set on the characters of an escape.
QString Shown(QStringView text, QList<bool> *escape)
{
    // Flags are appended and never cleared, so a caller must pass an empty list for the flags to
    // line up with the returned string. The reserve covers the case with no escapes; each escape
    // adds one to five characters more.
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        // A plain character adds one false flag, which keeps exactly one flag per character of
        // `shown`. VisibleRuns and DrawVisibleText index both with the same position.
        if (!Escaped(c.unicode())) {
            shown += c;
            if (escape)
                escape->append(false);
            continue;
        }
        const QString e = EscapeOf(c.unicode());
        shown += e;
        if (escape)
            escape->append(QList<bool>(e.size(), true));
    }
    return shown;
}

} // namespace

bool NeedsEscapes(QStringView text)
{
    for (QChar c : text)
        if (Escaped(c.unicode()))
            return true;
    return false;
}

QString VisibleText(QStringView text)
{
    // Text with nothing to escape is copied as is, skipping the per-character build in Shown.
    if (!NeedsEscapes(text))
        return text.toString();
    return Shown(text, nullptr);
}

QList<TVisibleRun> VisibleRuns(QStringView text)
{
    QList<bool> escape;
    const QString shown = Shown(text, &escape);
    QList<TVisibleRun> runs;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A new run starts whenever the flag changes. For "a<tab>b", the shown text "a\tb" has
        // flags F,T,T,F and gives the runs "a", "\t" and "b". Adjacent escapes merge into one
        // escape run, and empty input gives no runs.
        if (runs.isEmpty() || runs.back().Escape != escape[i])
            runs.append({QString(), escape[i]});
        runs.back().Text += shown[i];
    }
    return runs;
}

// Each channel is averaged with integer division, so black text on a white background gives 127
// per channel. The result takes no alpha from either colour.
QColor MutedColor(const QColor &text, const QColor &background)
{
    // Half way between the text and its background: readable, and plainly not
    // part of the name.
    return QColor((text.red() + background.red()) / 2, (text.green() + background.green()) / 2,
                  (text.blue() + background.blue()) / 2);
}

QString ElidedVisibleText(const QFontMetrics &metrics, QStringView text, Qt::TextElideMode elide,
                          int width)
{
    // The escaped text is elided, not the raw one, so the result is the same string
    // DrawVisibleText draws for the same metrics and width.
    return metrics.elidedText(VisibleText(text), elide, width);
}

void DrawVisibleText(QPainter &painter, const QRect &rect, Qt::Alignment alignment,
                     QStringView text, Qt::TextElideMode elide, const QColor &muted)
{
    QList<bool> escape;
    const QString shown = Shown(text, &escape);
    const QFontMetrics metrics = painter.fontMetrics();
    const QString elided = metrics.elidedText(shown, elide, rect.width());
    // Which characters of the elided text are escapes: the elided text keeps a
    // start and an end of the shown one around its ellipsis.
    QList<bool> flags(elided.size(), false);
    // With nothing cut, the flags carry over one to one. Otherwise the longest common start and
    // end of the two strings are found, their flags are copied from the matching ends of `escape`,
    // and the ellipsis between them stays false and is drawn in the normal pen.
    if (elided == shown) {
        flags = escape;
    } else {
        qsizetype prefix = 0;
        while (prefix < elided.size() && prefix < shown.size() && elided[prefix] == shown[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The suffix is bounded by what the prefix leaves in both strings, so the two matches
        // never overlap. Example: shown "ab\tcd" (6 characters) elided to "ab…cd" gives prefix 2
        // and suffix 2. Elided positions 3 and 4 take the flags of shown positions 4 and 5, and
        // position 2 (the ellipsis) stays false.
        while (suffix < elided.size() - prefix && suffix < shown.size() - prefix &&
               elided[elided.size() - 1 - suffix] == shown[shown.size() - 1 - suffix])
            ++suffix;
        for (qsizetype i = 0; i < prefix; ++i)
            flags[i] = escape[i];
        for (qsizetype i = 0; i < suffix; ++i)
            flags[elided.size() - 1 - i] = escape[shown.size() - 1 - i];
    }
    const int width = metrics.horizontalAdvance(elided);
    // Only the whole elided line's width and one line height are aligned inside `rect`.
    // alignedRect also mirrors horizontal alignment for a right-to-left layout. The runs are then
    // placed left to right from that line's left edge, on the baseline at its top plus the ascent.
    const QRect line = QStyle::alignedRect(painter.layoutDirection(), alignment,
                                           QSize(width, metrics.height()), rect);
    const QPen pen = painter.pen();
    int x = line.left();
    qsizetype start = 0;
    // Each pass takes the longest stretch of equal flags from `start`, draws it with its pen and
    // moves x by its advance width.
    while (start < elided.size()) {
        qsizetype end = start;
        while (end < elided.size() && flags[end] == flags[start])
            ++end;
        const QString piece = elided.mid(start, end - start);
        painter.setPen(flags[start] ? QPen(muted) : pen);
        painter.drawText(QPoint(x, line.top() + metrics.ascent()), piece);
        x += metrics.horizontalAdvance(piece);
        start = end;
    }
    // The loop changes the pen for each run, so the caller's pen is put back.
    painter.setPen(pen);
}

QString TVisibleTextDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // The base turns a line feed into a line break; strings are shown here instead.
    if (value.typeId() == QMetaType::QString)
        return VisibleText(value.toString());
    // Values that are not strings keep the base class's formatting.
    return QStyledItemDelegate::displayText(value, locale);
}

void TVisibleTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    // Cells whose value is not a string, or holds nothing to escape, are painted entirely by the
    // base class.
    if (value.typeId() != QMetaType::QString || !NeedsEscapes(value.toString()))
        return QStyledItemDelegate::paint(painter, option, index);
    // The cell as usual without its text, then the text with its escapes muted.
    QStyleOptionViewItem opt(option);
    // initStyleOption fills the font, palette, alignment and text from the model. Clearing the
    // text afterwards lets the style draw the background, selection, icon and focus without any
    // text.
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The text area comes from the same option, so the text lands where the style would put it.
    // The focus-frame margin plus one pixel is taken off each side.
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    textRect.adjust(margin, 0, -margin, 0);
    // The colour group follows the item state: disabled first, then an active or inactive window.
    // Selected cells use the highlight pair and others use Text on Base, and the muted colour is
    // the average of the two.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                            : QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    const QColor text =
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor background =
        opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    // The font and pen are changed inside save/restore, so the caller gets the painter back
    // unchanged.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(text);
    DrawVisibleText(*painter, textRect, opt.displayAlignment, value.toString(), opt.textElideMode,
                    MutedColor(text, background));
    painter->restore();
}
