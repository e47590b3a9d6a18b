// Keeps a list's or tree's painting off while the program fills it, and turns
// it on again when the fill ends, also when it ends with an error or a cancel.
#pragma once

#include <QWidget>

class TBatchUpdate
{
public:
    explicit TBatchUpdate(QWidget *view) : FView(view) { FView->setUpdatesEnabled(false); }
    ~TBatchUpdate() { FView->setUpdatesEnabled(true); }
    Q_DISABLE_COPY_MOVE(TBatchUpdate)

private:
    QWidget *FView;
};
