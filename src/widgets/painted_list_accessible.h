#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QPoint>

// What assistive tools see of a list that paints its rows itself instead of
// holding a widget per row: one child per row, made when first asked and
// released with the list's own interface. `List` answers count(), rowAt()
// (a point in its coordinates, -1 off the rows) and currentRow(); `Row` is an
// accessible interface made from (List *, row index).
template<typename List, typename Row> class PaintedListAccessible : public QAccessibleWidget
{
public:
    explicit PaintedListAccessible(List *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    ~PaintedListAccessible() override
    {
        for (QAccessible::Id id : std::as_const(rows_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        while (rows_.size() <= index) {
            auto *row = new Row(list(), int(rows_.size()));
            rows_.append(QAccessible::registerAccessibleInterface(row));
        }
        return QAccessible::accessibleInterface(rows_.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int index = 0; index < rows_.size(); ++index)
            if (QAccessible::accessibleInterface(rows_.at(index)) == child)
                return index < list()->count() ? index : -1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int row = list()->rowAt(list()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        return list()->hasFocus() && list()->currentRow() >= 0 ? child(list()->currentRow()) : nullptr;
    }

private:
    List *list() const { return static_cast<List *>(widget()); }
    mutable QList<QAccessible::Id> rows_;
};
