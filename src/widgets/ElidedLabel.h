// The status line's label: one line that always fits. A long text, such as the
// path of "Scanning: %s  (files: %d, dirs: %d)", is elided in its middle, so the
// start of the path and the counters at the end stay in view; control characters
// show as their escapes, muted (VisibleText). text() keeps the full text.
#pragma once

#include <QLabel>

class TElidedLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TElidedLabel)

public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    // What the label shows at its present width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
