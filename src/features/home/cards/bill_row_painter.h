#pragma once

#include <QRectF>

struct BillBean;
class QPainter;
class QWidget;

// Draws one bill of a card's list in its plainest form: the bill type (and
// the book, on the all-books view) with the remark, the date, and the
// signed amount in the colour of its kind. The list views draw every row
// through this one class, so that a fuller row can take its place.
class BillRowPainter
{
public:
    static constexpr int kRowHeight = 52;
    static constexpr int kPadding = 12;

    explicit BillRowPainter(bool showBook = false)
        : showBook_(showBook)
    {
    }

    int rowHeight() const { return kRowHeight; }
    void paint(QPainter &painter, const QRectF &box, const BillBean &bill, const QWidget *place) const;

    // The texts of a row, as drawn.
    static QString titleOf(const BillBean &bill, bool showBook);
    static QString dateOf(const BillBean &bill);
    // "+" for incomes, "-" for expenses, no sign otherwise.
    static QString amountOf(const BillBean &bill);

private:
    bool showBook_;
};
