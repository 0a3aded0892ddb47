#pragma once

#include <QListView>

class QStyleOptionViewItem;

// The scrolling list view under the A-Z lists: rows its delegate paints
// through paintRow and measures through rowHeight, no
// frame, selection or editing, scrolling by pixels, and the list's own
// current row that the list scrolls to itself (a tapped row stays where it
// is). A second press soon after the first is a press of its own, and the
// pointer leaving the rows clears what it hovered.
class LetterListView : public QListView
{
    Q_OBJECT
public:
    explicit LetterListView(QWidget *parent = nullptr);

    // The current row, -1 for none.
    int currentRow() const;
    // Makes `row` current (none when out of the rows) without scrolling.
    void setCurrentRow(int row);

    // Paints `row` in `option.rect`, its letter header included.
    virtual void paintRow(QPainter *painter, const QStyleOptionViewItem &option, int row) const = 0;
    // The height of `row`, its letter header included.
    virtual int rowHeight(int row) const = 0;

protected:
    // The pointer left the rows.
    virtual void pointerLeft() { }

    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
};
