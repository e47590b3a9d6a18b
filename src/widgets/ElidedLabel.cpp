/*
 * A plain-text label that paints its text elided in the middle to its contents width, while text()
 * keeps the whole text. Texts with no character needing an escape go through the style's usual
 * text drawing. The others are drawn by DrawVisibleText, with the escapes in a colour muted
 * against the background.
 */
#include "ElidedLabel.h"

#include "VisibleText.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Any width will do: the text is elided to it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString TElidedLabel::ShownText() const
{
    return ElidedVisibleText(fontMetrics(), text(), Qt::ElideMiddle, contentsRect().width());
}

QSize TElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(VisibleText(text())) + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize TElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // The minimum width is only the margins, so a layout may shrink the label until no text is
    // left.
    return {margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void TElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Without escapes, ShownText's elided string is drawn the way QLabel would draw it.
    if (!NeedsEscapes(text())) {
        style()->drawItemText(&painter, contentsRect(),
                              QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), ShownText(), foregroundRole());
        return;
    }
    // The pen follows the enabled state, as the style path does, and the muted colour comes from
    // the text and background colours of the same group.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor text = palette().color(group, foregroundRole());
    painter.setPen(text);
    DrawVisibleText(painter, contentsRect(),
                    QStyle::visualAlignment(layoutDirection(), alignment()), this->text(),
                    Qt::ElideMiddle, MutedColor(text, palette().color(group, backgroundRole())));
}
