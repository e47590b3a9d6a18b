// A layout that lines its items up from left to right and starts a new row when
// the next one does not fit, so a group of controls stays usable in a narrow
// window instead of forcing the window wider. An item may be a whole layout
// (a check box with its editors), which is never split across rows. Width left
// over in a row goes to the row's stretching items, capped by their maximum.
#pragma once

#include <QLayout>
#include <QList>

class TFlowLayout : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFlowLayout)

public:
    TFlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing);
    ~TFlowLayout() override;

    // Adds a layout kept on one row; a stretching one takes the row's spare width.
    void AddLayout(QLayout *layout, bool stretch = false);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct TEntry
    {
        QLayoutItem *Item;
        bool Stretch;
    };
    // Places the items in `rect` (only measures when `apply` is false) and
    // returns the height used, margins included.
    int Arrange(const QRect &rect, bool apply) const;

    QList<TEntry> FEntries;
    int FHorizontalSpacing;
    int FVerticalSpacing;
};
