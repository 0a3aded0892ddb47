#include "widgets/painted_list_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// One row as assistive tools see it: named and described by the model,
// ticked as its check state says, its actions the list's for it.
class PaintedRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedRowAccessible(PaintedListView *list, int row)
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
        const QModelIndex index = list_->model()->index(row_, 0, list_->rootIndex());
        if (kind == QAccessible::Name)
            return index.data(Qt::AccessibleTextRole).toString();
        if (kind == QAccessible::Description)
            return index.data(Qt::AccessibleDescriptionRole).toString();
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
    QAccessible::Role role() const override { return list_ ? list_->accessibleRowRole() : QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        if (isValid()) {
            state.focused = list_->hasFocus() && list_->currentRow() == row_;
            state.invisible = list_->visibleRegion().intersected(list_->rowRect(row_)).isEmpty();
            const QModelIndex index = list_->model()->index(row_, 0, list_->rootIndex());
            state.checkable = bool(index.flags() & Qt::ItemIsUserCheckable);
            state.checked = state.checkable && index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return isValid() ? list_->accessibleRowActions(row_) : QStringList(); }
    void doAction(const QString &name) override
    {
        if (isValid())
            list_->doAccessibleRowAction(row_, name);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<PaintedListView> list_;
    int row_;
};

// The list: one child per row, made when first asked and released with
// the list's own interface.
class PaintedListAccessible : public QAccessibleWidget
{
public:
    explicit PaintedListAccessible(PaintedListView *list)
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
        while (rows_.size() <= index)
            rows_.append(QAccessible::registerAccessibleInterface(new PaintedRowAccessible(list(), int(rows_.size()))));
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
    PaintedListView *list() const { return static_cast<PaintedListView *>(widget()); }
    mutable QList<QAccessible::Id> rows_;
};

QAccessibleInterface *paintedListAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("PaintedListView") && object && object->isWidgetType())
        return new PaintedListAccessible(static_cast<PaintedListView *>(object));
    return nullptr;
}

} // namespace

PaintedListView::PaintedListView(QWidget *parent)
    : QListView(parent)
{
    // The rows' actions and ticks are the list's own, which Qt's item view
    // interface does not know.
    static const bool installed = [] {
        QAccessible::installFactory(paintedListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setUniformItemSizes(false);
    // Widths change the rows' heights: the rows are laid out again on a
    // new width (resizeEvent), not after Qt's wait.
    setResizeMode(Fixed);
    setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    // The rows sit on the card or page behind the list.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PaintedListView::count() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int PaintedListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void PaintedListView::setCurrentRow(int row)
{
    if (!model() || row < 0 || row >= count())
        return;
    if (selectionModel())
        selectionModel()->setCurrentIndex(model()->index(row, 0, rootIndex()), QItemSelectionModel::NoUpdate);
}

QRect PaintedListView::rowRect(int row) const
{
    if (!model() || row < 0 || row >= count())
        return {};
    // Rows asked for before Qt's wait for the layout ends are laid out now.
    const_cast<PaintedListView *>(this)->executeDelayedItemsLayout();
    // The viewport covers the whole view: no frame, no scroll bars.
    return visualRect(model()->index(row, 0, rootIndex())).adjusted(0, 0, 0, -rowGapAfter(row));
}

int PaintedListView::rowAt(const QPoint &point) const
{
    if (!rect().contains(point))
        return -1;
    const_cast<PaintedListView *>(this)->executeDelayedItemsLayout();
    const QModelIndex index = indexAt(point);
    return index.isValid() && rowRect(index.row()).contains(point) ? index.row() : -1;
}

void PaintedListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    Q_UNUSED(hint);
    // The view shows all its rows; the page holding it scrolls, with room
    // above and below as a scroll area leaves for a child the keyboard
    // reached.
    if (index.isValid() && hasFocus())
        scrollIntoPage(this, rowRect(index.row()), scrollMargin_);
}

bool PaintedListView::changesRowMeasures(const QEvent *event)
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

void PaintedListView::scrollIntoPage(QWidget *widget, const QRect &rect, int margin)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QPoint centre = widget->mapTo(area->widget(), rect.center());
        area->ensureVisible(centre.x(), centre.y(), 0, rect.height() / 2 + margin);
        return;
    }
}

int PaintedListView::heightForWidth(int width) const
{
    return rowsHeight(width);
}

int PaintedListView::hintWidth() const
{
    // Before a layout gave the list its width, its height at the width it
    // was made with means nothing and measuring every row there costs: the
    // hint is the rows' height at their widest until the layout asks for the
    // height at the width it gives.
    if (!testAttribute(Qt::WA_Resized))
        return QWIDGETSIZE_MAX;
    return std::max(width(), leastWidth());
}

QSize PaintedListView::sizeHint() const
{
    return QSize(leastWidth(), heightForWidth(hintWidth()));
}

QSize PaintedListView::minimumSizeHint() const
{
    return QSize(leastWidth(), heightForWidth(hintWidth()));
}

QStringList PaintedListView::accessibleRowActions(int row) const
{
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (index.flags() & Qt::ItemIsUserCheckable)
        return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()};
    return {QAccessibleActionInterface::pressAction()};
}

void PaintedListView::doAccessibleRowAction(int row, const QString &name)
{
    const QModelIndex index = model()->index(row, 0, rootIndex());
    if (name == QAccessibleActionInterface::pressAction()) {
        emit rowOpened(row);
    } else if (name == QAccessibleActionInterface::toggleAction() && (index.flags() & Qt::ItemIsUserCheckable)) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model()->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
}

bool PaintedListView::hoverMoved(int row, const QPoint &point)
{
    Q_UNUSED(point);
    Q_UNUSED(row);
    return false;
}

void PaintedListView::updateRow(int row)
{
    const QRect place = rowRect(row);
    if (!place.isEmpty())
        viewport()->update(place);
}

void PaintedListView::relayoutRows()
{
    scheduleDelayedItemsLayout();
    updateGeometry();
    viewport()->update();
}

void PaintedListView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        if (!opensOnTap_)
            break;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Opens the row here rather than passing the key on to the page.
        if (currentRow() >= 0) {
            emit rowOpened(currentRow());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

void PaintedListView::mouseMoveEvent(QMouseEvent *event)
{
    trackHover(event->position().toPoint());
    QListView::mouseMoveEvent(event);
}

void PaintedListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (opensOnTap_ && event->button() == Qt::LeftButton) {
        const int row = rowAt(event->position().toPoint());
        event->accept();
        if (row >= 0) {
            setCurrentRow(row);
            emit rowOpened(row);
        }
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void PaintedListView::setRows(QAbstractItemModel *model, QAbstractItemDelegate *delegate)
{
    setItemDelegate(delegate);
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { relayoutRows(); });
}

void PaintedListView::trackHover(const QPoint &point)
{
    setHovered(rowAt(point), point);
}

void PaintedListView::wheelEvent(QWheelEvent *event)
{
    // The view never scrolls itself (it shows all its rows, and a moment
    // before its layout gives it their height it must not either): the
    // wheel goes on to the page around it.
    event->ignore();
}

bool PaintedListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        setHovered(-1, QPoint());
    return QListView::viewportEvent(event);
}

void PaintedListView::paintEvent(QPaintEvent *event)
{
    // Qt paints every row under the bounding rect of what is due. A view
    // whose pixels were moved has strips far apart due (what came into view,
    // what lay under a floating button): only their rows are painted. Each
    // strip is widened to its rows' bounds and strips that share rows are
    // joined, so that no row is painted twice.
    const QRegion &due = event->region();
    if (due.rectCount() < 2 || !model()) {
        QListView::paintEvent(event);
        return;
    }
    executeDelayedItemsLayout();
    std::vector<std::pair<int, int>> bands;
    for (const QRect &rect : due) {
        int top = rect.top();
        int bottom = rect.bottom();
        if (const QModelIndex first = indexAt(QPoint(rect.left(), top)); first.isValid())
            top = std::min(top, visualRect(first).top());
        if (const QModelIndex last = indexAt(QPoint(rect.left(), bottom)); last.isValid())
            bottom = std::max(bottom, visualRect(last).bottom());
        bands.emplace_back(top, bottom);
    }
    std::sort(bands.begin(), bands.end());
    const QRect bounds = due.boundingRect();
    for (size_t at = 0; at < bands.size();) {
        auto [top, bottom] = bands.at(at);
        for (++at; at < bands.size() && bands.at(at).first <= bottom; ++at)
            bottom = std::max(bottom, bands.at(at).second);
        QPaintEvent part(QRect(bounds.left(), top, bounds.width(), bottom - top + 1));
        QListView::paintEvent(&part);
    }
}

void PaintedListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (changesKeepRowHeights_)
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    else
        QListView::dataChanged(topLeft, bottomRight, roles);
}

void PaintedListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The rows are laid out for the new width before the next paint.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

void PaintedListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (previous.isValid())
        updateRow(previous.row());
    if (current.isValid())
        updateRow(current.row());
}

void PaintedListView::setHovered(int row, const QPoint &point)
{
    const int was = hoveredRow_;
    hoveredRow_ = row;
    const bool changed = hoverMoved(row, point);
    if (was != row) {
        updateRow(was);
        updateRow(row);
    } else if (changed) {
        updateRow(row);
    }
}
