/*
 * Implements the placeholder as a constructor that sets the opaque flag and empty tooltip, and a
 * paint handler that redraws the full rectangle on every paint event.
 */
#include "CanvasPlaceholder.h"

#include "translation/translation.h"

#include <QPainter>

CanvasPlaceholder::CanvasPlaceholder(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QString());
}

void CanvasPlaceholder::paintEvent(QPaintEvent *)
{
    // A zero-sized widget paints nothing.
    if (width() < 1 || height() < 1)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    QFont font = painter.font();
    font.setPointSize(20);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     Translate(u"Visualization not available"));
}
