// The canvas of a mode before a treemap is drawn on it: the window-face colour
// with "Visualization not available" in grey, centred. It covers every pixel, so
// it is marked opaque, and it starts with an empty tooltip as every canvas does.
#pragma once

#include <QWidget>

class CanvasPlaceholder : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasPlaceholder)

public:
    explicit CanvasPlaceholder(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
