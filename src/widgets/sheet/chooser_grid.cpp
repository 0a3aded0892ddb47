#include "widgets/sheet/chooser_grid.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/app_icons.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_scroll_configuration.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

void paintChooserPanel(QPainter &painter, const QWidget *view)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(view->rect());
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(0, 0, 0, 12), 12, 12);
    painter.setClipRect(box);
    painter.fillPath(shape, standardThemeAt(view).card);
    painter.restore();
}

ChooserGrid::ChooserGrid(QList<Item> items, ChooserGridLayout layout, Painter painter, std::function<void(int)> onPick,
                         QWidget *parent)
    : QWidget(parent)
    , items_(std::move(items))
    , layout_(layout)
    , painter_(std::move(painter))
    , onPick_(std::move(onPick))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ChooserGrid::setItems(QList<Item> items)
{
    items_ = std::move(items);
    filter_.clear();
    focused_ = -1;
    hovered_ = -1;
    updateGeometry();
    setMinimumHeight(heightForWidth(width()));
    update();
}

void ChooserGrid::setPainter(Painter painter)
{
    painter_ = std::move(painter);
    update();
}

int ChooserGrid::columnsFor(double width) const
{
    if (layout_.fixedColumns)
        return std::max(1, *layout_.fixedColumns);
    const double available = width - layout_.padding.left() - layout_.padding.right();
    const int columns
        = int(std::floor((available + layout_.crossSpacing) / (layout_.minCellWidth + layout_.crossSpacing)));
    return std::max(1, columns);
}

double ChooserGrid::cellWidthFor(double width) const
{
    const int columns = columnsFor(width);
    const double available = width - layout_.padding.left() - layout_.padding.right();
    return std::max(0.0, (available - (columns - 1) * layout_.crossSpacing) / columns);
}

double ChooserGrid::cellHeightFor(double width) const
{
    if (layout_.aspectRatio && *layout_.aspectRatio > 0)
        return cellWidthFor(width) / *layout_.aspectRatio;
    return layout_.cellHeight;
}

QList<int> ChooserGrid::visibleItems() const
{
    QList<int> shown;
    for (int i = 0; i < items_.size(); ++i) {
        if (filter_.isEmpty() || items_[i].name.contains(filter_, Qt::CaseInsensitive))
            shown.append(i);
    }
    return shown;
}

double ChooserGrid::place(double width, QList<Placed> *cells, QList<Header> *headers) const
{
    const int columns = columnsFor(width);
    const double cellWidth = cellWidthFor(width);
    const double cellHeight = cellHeightFor(width);
    double y = layout_.padding.top() + (filter_.isEmpty() ? 0 : kFilterLineHeight);
    int column = 0;
    bool rowOpen = false;
    std::optional<QString> section;
    for (const int index : visibleItems()) {
        if (!section || *section != items_[index].section) {
            if (rowOpen)
                y += cellHeight + layout_.mainSpacing;
            rowOpen = false;
            column = 0;
            section = items_[index].section;
            if (!section->isEmpty()) {
                if (headers)
                    headers->append(
                        {*section,
                         QRectF(layout_.padding.left(), y, width - layout_.padding.left() - layout_.padding.right(),
                                layout_.sectionHeaderHeight)});
                y += layout_.sectionHeaderHeight;
            }
        }
        if (column == columns) {
            y += cellHeight + layout_.mainSpacing;
            column = 0;
        }
        if (cells)
            cells->append({index,
                           QRectF(layout_.padding.left() + column * (cellWidth + layout_.crossSpacing), y, cellWidth,
                                  cellHeight)});
        rowOpen = true;
        ++column;
    }
    if (rowOpen)
        y += cellHeight;
    return y + layout_.padding.bottom();
}

QRectF ChooserGrid::itemRect(int index) const
{
    QList<Placed> cells;
    place(width(), &cells, nullptr);
    for (const Placed &cell : cells) {
        if (cell.index == index)
            return cell.rect;
    }
    return {};
}

int ChooserGrid::heightForWidth(int width) const
{
    return int(std::ceil(place(width, nullptr, nullptr)));
}

QSize ChooserGrid::sizeHint() const
{
    const int width = std::max(this->width(), 240);
    return QSize(width, heightForWidth(width));
}

QSize ChooserGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

void ChooserGrid::resizeEvent(QResizeEvent *)
{
    setMinimumHeight(heightForWidth(width()));
}

void ChooserGrid::setFilterText(const QString &text)
{
    if (text == filter_)
        return;
    filter_ = text;
    const QList<int> shown = visibleItems();
    // The first match takes the focus, so that Enter picks it at once.
    focused_ = shown.isEmpty() ? -1 : (shown.contains(focused_) && !filter_.isEmpty() ? focused_ : shown.first());
    if (filter_.isEmpty() && !hasFocus())
        focused_ = -1;
    hovered_ = -1;
    setMinimumHeight(heightForWidth(width()));
    updateGeometry();
    update();
    Q_EMIT filterTextChanged(filter_);
    Q_EMIT focusedItemChanged(focused_);
    keepFocusVisible();
}

void ChooserGrid::setFocusedItem(int index)
{
    if (index != -1 && !visibleItems().contains(index))
        return;
    if (focused_ == index)
        return;
    focused_ = index;
    update();
    Q_EMIT focusedItemChanged(focused_);
    keepFocusVisible();
}

void ChooserGrid::pick(int index)
{
    if (!visibleItems().contains(index) || !onPick_)
        return;
    // The action may close the sheet that holds this grid; copy it first.
    const std::function<void(int)> onPick = onPick_;
    onPick(index);
}

void ChooserGrid::showFocusedForPreview(int index)
{
    previewFocus_ = true;
    focused_ = index;
    update();
}

QWidget *ChooserGrid::inScrollArea()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(this);
    scroll->setFocusProxy(this);
    auto *frame = new ZyScrollConfiguration(scroll);
    frame->setFocusProxy(this);
    return frame;
}

QScrollArea *ChooserGrid::scrollArea() const
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(ancestor))
            return area;
    }
    return nullptr;
}

void ChooserGrid::refresh()
{
    update();
}

int ChooserGrid::itemAt(const QPointF &position) const
{
    QList<Placed> cells;
    place(width(), &cells, nullptr);
    for (const Placed &cell : cells) {
        if (cell.rect.contains(position))
            return cell.index;
    }
    return -1;
}

void ChooserGrid::moveFocus(int step, bool vertical)
{
    QList<Placed> cells;
    place(width(), &cells, nullptr);
    if (cells.isEmpty())
        return;
    int at = -1;
    for (int i = 0; i < cells.size(); ++i) {
        if (cells[i].index == focused_)
            at = i;
    }
    if (at < 0) {
        setFocusedItem(cells.first().index);
        return;
    }
    if (!vertical) {
        const int next = std::clamp(at + step, 0, int(cells.size()) - 1);
        setFocusedItem(cells[next].index);
        return;
    }
    // The nearest cell of the next row up or down, by its centre.
    const QRectF from = cells[at].rect;
    std::optional<double> rowTop;
    for (const Placed &cell : cells) {
        const bool beyond = step > 0 ? cell.rect.top() > from.top() + 1 : cell.rect.top() < from.top() - 1;
        if (beyond && (!rowTop || (step > 0 ? cell.rect.top() < *rowTop : cell.rect.top() > *rowTop)))
            rowTop = cell.rect.top();
    }
    if (!rowTop)
        return;
    int best = -1;
    double bestDistance = 0;
    for (const Placed &cell : cells) {
        if (std::abs(cell.rect.top() - *rowTop) > 1)
            continue;
        const double distance = std::abs(cell.rect.center().x() - from.center().x());
        if (best < 0 || distance < bestDistance) {
            best = cell.index;
            bestDistance = distance;
        }
    }
    setFocusedItem(best);
}

void ChooserGrid::keepFocusVisible()
{
    if (focused_ < 0)
        return;
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(ancestor);
        if (!area || !area->widget())
            continue;
        const QRectF cell = itemRect(focused_);
        const QPoint centre = mapTo(area->widget(), cell.center().toPoint());
        area->ensureVisible(centre.x(), centre.y(), int(cell.width() / 2) + 8, int(cell.height() / 2) + 8);
        return;
    }
}

void ChooserGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocus(-1, false);
        return;
    case Qt::Key_Right:
        moveFocus(1, false);
        return;
    case Qt::Key_Up:
        moveFocus(-1, true);
        return;
    case Qt::Key_Down:
        moveFocus(1, true);
        return;
    case Qt::Key_Home:
        if (!visibleItems().isEmpty())
            setFocusedItem(visibleItems().first());
        return;
    case Qt::Key_End:
        if (!visibleItems().isEmpty())
            setFocusedItem(visibleItems().last());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused_ >= 0 && (enterPicks_ || event->key() == Qt::Key_Space)) {
            pick(focused_);
            return;
        }
        break;
    case Qt::Key_Backspace:
        if (!filter_.isEmpty()) {
            setFilterText(filter_.chopped(1));
            return;
        }
        break;
    case Qt::Key_Escape:
        if (!filter_.isEmpty()) {
            setFilterText(QString());
            return;
        }
        break;
    default: {
        const QString text = event->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable) {
            setFilterText(filter_ + text);
            return;
        }
        break;
    }
    }
    QWidget::keyPressEvent(event);
}

void ChooserGrid::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        setFilterText(filter_ + event->commitString());
    event->accept();
}

QVariant ChooserGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRect(layout_.padding.left() + 24, layout_.padding.top(), 1, int(kFilterLineHeight) - 6);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void ChooserGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void ChooserGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ChooserGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!takesFocusOnShow_)
        return;
    // After the dialog or pop-up that shows the grid took the focus itself.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !hasFocus())
            setFocus(Qt::OtherFocusReason);
    });
}

void ChooserGrid::mouseMoveEvent(QMouseEvent *event)
{
    const int over = itemAt(event->position());
    if (over != hovered_) {
        hovered_ = over;
        update();
    }
}

void ChooserGrid::leaveEvent(QEvent *)
{
    if (hovered_ != -1) {
        hovered_ = -1;
        update();
    }
}

void ChooserGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int index = itemAt(event->position());
    if (index >= 0) {
        focused_ = index;
        pick(index);
    }
}

void ChooserGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QList<Placed> cells;
    QList<Header> headers;
    place(width(), &cells, &headers);

    if (!filter_.isEmpty()) {
        const QRectF line(layout_.padding.left(), layout_.padding.top(),
                          width() - layout_.padding.left() - layout_.padding.right(), kFilterLineHeight);
        const QColor muted = ZyContextExtensions::color54(this);
        AppIcons::paint(painter, QRectF(line.left(), line.top(), 20, line.height() - 6), AppIcon::search, muted, 16);
        painter.setFont(styledFont(font(), 13, QFont::Medium));
        painter.setPen(cells.isEmpty() ? AppTheme::googleRed() : ZyContextExtensions::color87(this));
        painter.drawText(QRectF(line.left() + 24, line.top(), line.width() - 24, line.height() - 6),
                         Qt::AlignLeft | Qt::AlignVCenter, filter_);
        painter.setPen(QPen(ZyContextExtensions::color12(this), 1));
        painter.drawLine(QPointF(line.left(), line.bottom() - 3), QPointF(line.right(), line.bottom() - 3));
    }

    painter.setFont(styledFont(font(), 12, QFont::Medium));
    for (const Header &header : headers) {
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(header.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, header.text);
    }

    for (const Placed &cell : cells) {
        const CellState state {(hasFocus() || previewFocus_) && cell.index == focused_, cell.index == hovered_};
        painter.save();
        if (state.hovered) {
            QColor wash = ZyContextExtensions::color87(this);
            wash.setAlphaF(0.04);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(cell.rect, 8, 8);
        }
        if (painter_)
            painter_(painter, cell.rect, cell.index, state);
        painter.restore();
        if (state.focused) {
            QColor ring = ZyContextExtensions::foregroundColor(this);
            ring.setAlphaF(0.7);
            painter.setPen(QPen(ring, 2));
            painter.setBrush(Qt::NoBrush);
            // Outside the cell where the spacing leaves room, so that it
            // stands apart from a selected cell's own border.
            const double outset = layout_.crossSpacing >= 6 && layout_.mainSpacing >= 6 ? 3 : -1;
            painter.drawRoundedRect(cell.rect.adjusted(-outset, -outset, outset, outset), 8 + outset, 8 + outset);
        }
    }
}
