#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QWindow>

// Lists that paint their rows themselves instead of holding a widget per
// row: what assistive tools see of them, and their keyboard helpers.

// What assistive tools see of one row of such a list: a list item named as
// the list names the row (accessibleNameAt(), rowRect() and the answers
// below), its description and actions given by the list's own row class.
template<typename List> class PaintedRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedRowAccessible(List *list, int row)
        : list_(list)
        , row_(row)
    {
    }

    bool isValid() const override { return list_ && row_ < list_->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return list_->accessibleNameAt(row_);
        if (kind == QAccessible::Description)
            return description();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list_->rowRect(row_);
        return QRect(list_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        if (isValid()) {
            state.focused = list_->hasFocus() && list_->currentRow() == row_;
            state.invisible = list_->visibleRegion().intersected(list_->rowRect(row_)).isEmpty();
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    // The row's texts after its name, for a valid row.
    virtual QString description() const = 0;

    QPointer<List> list_;
    int row_;
};

// A row that a tick and a press act on: the list answers isChecked(),
// toggle() and open() of a row.
template<typename List> class PaintedCheckRowAccessible : public PaintedRowAccessible<List>
{
public:
    using PaintedRowAccessible<List>::PaintedRowAccessible;

    QAccessible::State state() const override
    {
        QAccessible::State state = PaintedRowAccessible<List>::state();
        if (this->isValid()) {
            state.checkable = true;
            state.checked = this->list_->isChecked(this->row_);
        }
        return state;
    }
    QStringList actionNames() const override { return {this->toggleAction(), this->pressAction()}; }
    void doAction(const QString &name) override
    {
        if (!this->isValid())
            return;
        if (name == this->toggleAction())
            this->list_->toggle(this->row_);
        else if (name == this->pressAction())
            this->list_->open(this->row_);
    }
};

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

// Installs `Factory`, which answers for one painted list class, the first
// time a list of that class is made (one installation per factory).
template<QAccessible::InterfaceFactory Factory> void installPaintedListAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Tells assistive tools that `row` of a painted list took the keyboard.
inline void announcePaintedRowFocus(QWidget *list, int row)
{
    if (!QAccessible::isActive() || !list->hasFocus() || row < 0)
        return;
    QAccessibleEvent focused(list, QAccessible::Focus);
    focused.setChild(row);
    QAccessible::updateAccessibility(&focused);
}

// Tells assistive tools that the tick of `row` of a painted list changed.
inline void announcePaintedRowChecked(QWidget *list, int row)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(list, changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

// Whether `event` changes how a painted list's rows measure: shown (the
// parts have their final style), a new font or style, another parent.
inline bool changesPaintedRowMeasures(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        return true;
    default:
        return false;
    }
}

// Scrolls the nearest scroll area holding `list` until `row` (a rectangle
// in the list's coordinates) shows with `margin` above and below it.
inline void scrollPaintedRowIntoView(QWidget *list, const QRect &row, int margin)
{
    for (QWidget *up = list->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(list))
            continue;
        const QPoint centre = list->mapTo(area->widget(), row.center());
        area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + margin);
        return;
    }
}
