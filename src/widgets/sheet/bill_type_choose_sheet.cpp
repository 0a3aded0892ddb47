/*
 * Lets the user choose a bill type from grids of icons, with sub types opening in a bubble among
 * the rows. The sheet works out which types a book offers, fills one grid with them and an
 * optional second one with system types, and holds the selected id that both mark. A grid turns
 * its options into a layout of placed cells; painting, keyboard and taps find their cell there by
 * row number, so the rows of layout and model must agree. A tap goes from the grid to the sheet,
 * which opens sub types or hands the choice on. A separate dialog chooses icons.
 */
#include "widgets/sheet/bill_type_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "widgets/app_icons.h"
#include "widgets/bill_arrow_clipper.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/bill_type_icon.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/see_through_scroll.h"
#include "widgets/sheet/bill_type_icon_choose_view.h"
#include "widgets/sheet/cell_navigation.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_text_button.h"

#include <QBuffer>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

constexpr double kIconSize = 50;
constexpr double kCellTop = 4;
constexpr double kNameGap = 4;
constexpr double kCellBottom = 4;
constexpr double kBubblePadding = 8;
constexpr double kBubbleRadius = 8;
constexpr double kBelowGrid = 20;
constexpr double kBadgeSize = 14;
constexpr int kTopNameSize = 14;
constexpr int kSubNameSize = 12;
constexpr qint64 kFirstSystemTid = 495;
constexpr qint64 kLastSystemTid = 512;

bool isSystemTid(std::optional<qint64> tid)
{
    // Both ends count: 495 and 512 are system types, while 494, 513 and a missing id are not.
    return tid && *tid >= kFirstSystemTid && *tid <= kLastSystemTid;
}

BillTypeIconChooseSheet::ViewBuilder &viewBuilder()
{
    // Created on first use and empty until setViewBuilder fills it; show() then falls back to the
    // default view.
    static BillTypeIconChooseSheet::ViewBuilder builder;
    return builder;
}

QFont nameFont(int pixelSize, bool marked)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(marked ? QFont::Medium : QFont::Normal);
    return font;
}

double cellHeight(int namePixelSize)
{
    // The fixed parts add up to 62, so a name 17 high gives a cell of 79. The unmarked font is
    // measured on purpose of a steady row: marking a type does not change the height.
    return kCellTop + kIconSize + kNameGap + QFontMetricsF(nameFont(namePixelSize, false)).height() + kCellBottom;
}

double topCellHeight()
{
    return cellHeight(kTopNameSize);
}

double subCellHeight()
{
    return cellHeight(kSubNameSize);
}

BillTypeIcon::Options iconOptions(const BillTypeBean &type, bool marked)
{
    BillTypeIcon::Options icon;
    icon.type = type;
    icon.size = kIconSize;
    icon.selected = marked;
    return icon;
}

// The icon over the short name, the name in the accent colour when marked;
// the grey badge with three white dots says that a tap opens sub types.
void paintTypeCell(QPainter &painter, const QRectF &cell, const BillTypeBean &type, bool marked, bool badge,
                   int namePixelSize, const QWidget *place)
{
    const BillTypeIcon::Options icon = iconOptions(type, marked);
    const QSizeF outer = BillTypeIcon::outerSize(icon);
    // The box takes the icon's outer size, which can depend on the options, and is centred on the
    // cell, so the name below follows the box and not the bare icon size.
    const QRectF iconBox(cell.center().x() - outer.width() / 2, cell.top() + kCellTop, outer.width(), outer.height());
    BillTypeIcon::paint(painter, iconBox, icon, place);
    if (badge) {
        // The badge sticks out by 2 at the lower right corner: with the icon box ending at 60, it
        // spans 48 to 62.
        const QRectF dot(iconBox.right() - kBadgeSize + 2, iconBox.bottom() - kBadgeSize + 2, kBadgeSize, kBadgeSize);
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::isDarkAt(place) ? QColor(0x6A, 0x6A, 0x6E) : QColor(0xBD, 0xBD, 0xC2));
        painter.drawEllipse(dot);
        AppIcons::paint(painter, dot, AppIcon::moreHoriz, Qt::white, 12);
        painter.restore();
    }
    // A marked top type's name is medium; a marked sub type's keeps its weight.
    const QFont font = nameFont(namePixelSize, marked && namePixelSize == kTopNameSize);
    painter.setFont(font);
    painter.setPen(marked ? ZyContextExtensions::foregroundColor(place) : ZyContextExtensions::color87(place));
    const QRectF name(cell.left() + 2, iconBox.bottom() + kNameGap, cell.width() - 4, QFontMetricsF(font).height());
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetricsF(font).elidedText(type.shortname(), Qt::ElideRight, name.width()));
}

// The label "系统分类" between two dashed lines, over the system types.
class SystemTypesDivider : public QWidget
{
public:
    explicit SystemTypesDivider(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("SystemTypesDivider"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(200, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor muted = ZyContextExtensions::color38(this);
        QFont font;
        font.setPixelSize(12);
        painter.setFont(font);
        const QString label = translate(QStringLiteral("系统分类"));
        const double textWidth = QFontMetricsF(font).horizontalAdvance(label);
        const double middle = height() / 2.0;
        // With a width of 200 and a label 48 wide, the text starts at 76. The left line then runs
        // from 16 to 66 and the right one from 134 to 184, which leaves a gap of 10 on both sides
        // of the label.
        const double textLeft = (width() - textWidth) / 2;
        QPen dashes(muted, 1, Qt::CustomDashLine);
        dashes.setDashPattern({4, 3});
        painter.setPen(dashes);
        painter.drawLine(QPointF(16, middle), QPointF(textLeft - 10, middle));
        painter.drawLine(QPointF(textLeft + textWidth + 10, middle), QPointF(width() - 16, middle));
        painter.setPen(muted);
        painter.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignCenter, label);
    }
};

} // namespace

BillTypeChooseGrid::Geometry BillTypeChooseGrid::geometryFor(double offered)
{
    Geometry shape;
    // The lower bound of 100 keeps the cell width at 20 or more, so the divisions and the fmod
    // below never meet a zero.
    shape.bound = std::max(offered - 24, 100.0);
    // At least five cells share a line; a narrow view shrinks them below 70 instead of dropping
    // some.
    shape.perLine = std::max(int(std::floor(shape.bound / 70)), 5);
    // For an offered width of 400 the bound is 376, which gives 5 per line, cells 75 wide, and a
    // remainder of 1 that makes the side margins 12.5.
    shape.cellWidth = int(std::floor(shape.bound / shape.perLine));
    shape.sideMargin = std::fmod(shape.bound, shape.cellWidth) / 2 + 12;
    // The columns are counted again from the width between the margins: 375 / 75 gives 5. A very
    // narrow view can hold fewer than perLine: 100 offered gives cells of 20 and an inner width of
    // 76, so 3 columns.
    const double inner = std::max(offered - 2 * shape.sideMargin, double(shape.cellWidth));
    shape.columns = std::max(1, int(std::floor(inner / shape.cellWidth)));
    return shape;
}

BillTypeChooseGrid::BubblePlace BillTypeChooseGrid::bubblePlace(double available, int count, double arrowX)
{
    const BillEditTypeWidget::PanelPlace place = BillEditTypeWidget::panelPlace(available, count, arrowX);
    // Both margins in whole units, so that the cells inside sit on pixels.
    const double left = std::floor(place.left);
    // Rounding both margins down widens the bubble instead of narrowing it. In 375 units, a panel
    // at 10.6 with width 200.3 gets margins of 10 and 164, thus a width of 201. A panel that runs
    // past the right edge is cut there.
    const double right = std::max(0.0, std::floor(available - place.left - place.width));
    // The arrow is given relative to the bubble's own left edge, as the backdrop's path expects.
    return {left, available - left - right, arrowX - left};
}

// The grid's rows: its types, then the open bubble's sub types, each named
// by its type and the entries described by their parent's name.
class BillTypeChooseGrid::Model : public PaintedCellModel
{
public:
    using PaintedCellModel::PaintedCellModel;

    void reload(QList<BillTypeBean> types, QList<BillTypeBean> subs, QString parentName)
    {
        // The reset makes the view drop what it knew of the old rows, which is why relayout() sets
        // the current row again afterwards.
        beginResetModel();
        types_ = std::move(types);
        subs_ = std::move(subs);
        parentName_ = std::move(parentName);
        endResetModel();
    }

protected:
    int rows() const override { return int(types_.size() + subs_.size()); }
    Texts textsAt(int row) const override
    {
        // With 12 types, rows 0 to 11 are types and row 12 is the first sub type. layoutFor()
        // numbers its cells the same way.
        if (row < types_.size())
            return {types_[row].shortname(), QString(), std::nullopt};
        return {subs_[row - types_.size()].shortname(), parentName_, std::nullopt};
    }

private:
    QList<BillTypeBean> types_;
    QList<BillTypeBean> subs_;
    QString parentName_;
};

namespace {

// A type's cell, of the grid or of the bubble: the hover wash under the
// icon and name, the keyboard's ring inside the cell.
class TypeCellDelegate : public PaintedGridDelegate
{
public:
    using Cell = std::function<bool(int row, BillTypeBean *type, bool *marked, bool *badge)>;
    TypeCellDelegate(Cell cell, QWidget *view)
        : PaintedGridDelegate(view)
        , cell_(std::move(cell))
        , view_(view)
    {
    }

    void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        // The lookup leaves these as they are when no cell is placed for the row, so they need
        // their defaults here.
        BillTypeBean type;
        bool marked = false;
        bool badge = false;
        // True for a sub type in the bubble, which then gets the smaller name size.
        const bool entry = cell_(index.row(), &type, &marked, &badge);
        if (state.hovered) {
            QColor wash = ZyContextExtensions::color87(view_);
            wash.setAlphaF(0.04);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(cell.adjusted(1, 0, -1, 0), 8, 8);
        }
        paintTypeCell(painter, cell, type, marked, badge, entry ? kSubNameSize : kTopNameSize, view_);
        if (state.focused) {
            QPainterPath ring;
            // Pulled in by 1 on each side, so that the ring stays within this cell and off its
            // neighbours.
            ring.addRoundedRect(cell.adjusted(1, 1, -1, -1), 8, 8);
            FocusRing::paint(painter, ring, view_);
        }
    }

private:
    Cell cell_;
    QWidget *view_;
};

} // namespace

BillTypeChooseGrid::BillTypeChooseGrid(Options options, QWidget *parent)
    : PaintedGridView(parent)
    , options_(std::move(options))
    , model_(new Model(this))
{
    setCursor(Qt::PointingHandCursor);
    setMark(Mark::waitsForKey);
    setTakesFocusOnShow(options_.takesFocusOnShow);
    // The delegate asks by row at paint time and keeps no copy of a cell, so a new layout needs no
    // new delegate.
    setItemDelegate(new TypeCellDelegate(
        [this](int row, BillTypeBean *type, bool *marked, bool *badge) {
            const Placed *cell = placedOfRow(row);
            if (!cell)
                return false;
            *type = cell->type;
            *marked = cell->marked;
            *badge = cell->badge;
            return cell->key.inBubble;
        },
        this));
    // The model has to be in place before relayout(), which fills it and may set the current row.
    setModel(model_);
    connect(this, &PaintedGridView::cellActivated, this, &BillTypeChooseGrid::tapRow);
    relayout();
}

BillTypeChooseGrid::BillTypeChooseGrid(QList<BillTypeBean> types, std::optional<qint64> markedTid,
                                       std::function<void(const BillTypeBean &)> onPick, QWidget *parent)
    : BillTypeChooseGrid(
        [&] {
            // Without subTypesOf this grid shows neither badges nor a bubble, and each tap goes to
            // onPick.
            Options options;
            options.types = std::move(types);
            options.markedTid = markedTid;
            options.onTap = std::move(onPick);
            // The grid is measured as if 12 more units belonged to it on both sides: a width of
            // 376 is laid out like 400.
            options.outerInset = 12;
            return options;
        }(),
        parent)
{
}

void BillTypeChooseGrid::setTypes(QList<BillTypeBean> types)
{
    options_.types = std::move(types);
    relayout();
}

void BillTypeChooseGrid::setMarkedTid(std::optional<qint64> tid)
{
    options_.markedTid = tid;
    relayout();
    // Marking may have opened a bubble outside the visible part of the scroll area.
    if (layout_.bubble)
        CellNavigation::ensureVisible(this, layout_.bubble->rect);
}

double BillTypeChooseGrid::offeredWidth(double width) const
{
    const double offered = width + 2 * options_.outerInset;
    // A width that is not positive or not finite gives no usable columns, so the window's width
    // stands in.
    if (std::isfinite(offered) && offered > 0)
        return offered;
    const QWidget *host = window();
    return host ? host->width() : 0;
}

BillTypeChooseGrid::Geometry BillTypeChooseGrid::geometry() const
{
    return geometryFor(offeredWidth(width()));
}

BillTypeChooseGrid::Layout BillTypeChooseGrid::layoutFor(double width) const
{
    // Works on a local result and leaves layout_ alone, so that place() can try other widths
    // without disturbing the cells on screen.
    Layout result;
    const QList<BillTypeBean> &types = options_.types;
    if (types.isEmpty())
        return result;
    const double offered = offeredWidth(width);
    const Geometry shape = geometryFor(offered);
    // The margin is counted from the edge of the offered width, the cells from the edge of the
    // widget. At a width of 376 with an inset of 12, the margin of 12.5 leaves a left edge of 0.5.
    const double left = shape.sideMargin - options_.outerInset;
    const double lineWidth = std::max(offered - 2 * shape.sideMargin, double(shape.cellWidth));
    const std::optional<qint64> marked = options_.markedTid;

    // The bubble belongs to the first type that is the marked one or its
    // parent.
    int parent = -1;
    QList<BillTypeBean> subs;
    // No bubble without a source of sub types or without a positive marked id.
    if (options_.subTypesOf && marked && *marked > 0) {
        const BillTypeBean markedType = BillTypeManager::instance().typeOfTid(*marked);
        for (int i = 0; i < types.size() && parent < 0; ++i) {
            // When sub type 31 with father 4 is marked, the type with id 4 matches through the
            // father's id, so the bubble stays open after a sub type is picked.
            const std::optional<qint64> tid = types[i].tid;
            if (tid
                && ((markedType.tid && tid == markedType.tid) || (markedType.fatherTid && tid == markedType.fatherTid)))
                parent = i;
        }
        if (parent >= 0)
            subs = options_.subTypesOf(types[parent]);
        // A parent without sub types gets no bubble; the -1 also makes insertAt -1, which no index
        // below equals.
        if (subs.isEmpty())
            parent = -1;
    }
    const int insertAt
        = parent >= 0 ? BillEditTypeWidget::panelInsertIndex(parent, shape.columns, int(types.size())) : -1;

    const double height = topCellHeight();
    double top = 0;
    int column = 0;
    const auto placeBubble = [&] {
        // A bubble takes the whole width, so a row that is only partly filled is closed first.
        if (column != 0) {
            top += height + kLineSpacing;
            column = 0;
        }
        Bubble bubble;
        bubble.parentIndex = parent;
        bubble.subTypes = subs;
        // The arrow points at the middle of the parent's column: parent index 7 in 5 columns of 75
        // is column 2, so 150 + 37.5 = 187.5.
        const double arrowX = (parent % shape.columns) * shape.cellWidth + shape.cellWidth / 2.0;
        const BubblePlace place = bubblePlace(lineWidth, int(subs.size()), arrowX);
        // At least one cell per line, so that the division below cannot be by zero in a narrow
        // bubble.
        const int perLine = std::max(1, int(std::floor((place.width - 2 * kBubblePadding) / kSubCellWidth)));
        // Rounds up: 7 sub types at 3 per line need (7 + 3 - 1) / 3 = 3 lines.
        const int lines = int((subs.size() + perLine - 1) / perLine);
        const double subHeight = subCellHeight();
        // The sub types are not empty here, so there is at least one line and the count of gaps,
        // lines - 1, is not negative.
        bubble.rect = QRectF(left + place.left, top, place.width,
                             kArrowHeight + 2 * kBubblePadding + lines * subHeight + (lines - 1) * kLineSpacing);
        bubble.arrowX = place.arrowX;
        for (int k = 0; k < subs.size(); ++k) {
            const int line = k / perLine;
            const int inLine = int(std::min<qsizetype>(perLine, subs.size() - line * perLine));
            const double lineLeft = bubble.rect.left() + (bubble.rect.width() - inLine * kSubCellWidth) / 2;
            const QRectF cell(lineLeft + (k % perLine) * kSubCellWidth,
                              bubble.rect.top() + kArrowHeight + kBubblePadding + line * (subHeight + kLineSpacing),
                              kSubCellWidth, subHeight);
            bubble.cells.append(cell);
            // The check on marked comes first because two empty ids would compare equal.
            const bool subMarked = marked && subs[k].tid == marked;
            // The row continues after the types, as in the model. The key says that the cell is in
            // the bubble, so a sub type is told from a type with the same id.
            result.cells.append(
                {{true, subs[k].tid.value_or(0)}, cell, subs[k], subMarked, false, int(types.size()) + k});
        }
        // column is 0 at this point, so the next type starts a fresh row under the bubble.
        top = bubble.rect.bottom() + kLineSpacing;
        result.bubble = bubble;
    };
    for (int i = 0; i < types.size(); ++i) {
        if (i == insertAt)
            placeBubble();
        const qint64 tid = types[i].tid.value_or(0);
        // A type without an id counts as 0 and is not marked, even if the marked id is 0.
        const bool cellMarked = marked && tid > 0 && tid == *marked;
        const bool badge = options_.subTypesOf && BillTypeManager::instance().hasUsefulChild(tid);
        const QRectF cell(left + column * shape.cellWidth, top, shape.cellWidth, height);
        result.cells.append({{false, tid}, cell, types[i], cellMarked, badge, i});
        if (++column == shape.columns) {
            column = 0;
            top += height + kLineSpacing;
        }
    }
    // After the last type the loop no longer reaches this index, so a bubble that belongs at the
    // end is placed here.
    if (insertAt == types.size())
        placeBubble();
    // Measured from the cells and not from top, which has already moved on by a row and its
    // spacing when the last row is full.
    double bottom = 0;
    for (const Placed &cell : result.cells)
        bottom = std::max(bottom, cell.rect.bottom());
    if (result.bubble)
        bottom = std::max(bottom, result.bubble->rect.bottom());
    result.height = bottom + kBelowGrid;
    return result;
}

void BillTypeChooseGrid::relayout()
{
    // The keyboard stays on its cell while that cell stays.
    const std::optional<Focus> focused = focusedCell();
    // The focused cell was looked up above in the old layout and must be read before this line
    // replaces it.
    layout_ = layoutFor(width());
    QList<BillTypeBean> subs;
    QString parentName;
    if (layout_.bubble) {
        subs = layout_.bubble->subTypes;
        parentName = options_.types.value(layout_.bubble->parentIndex).shortname();
    }
    // The sub types come from the new layout itself, so that model rows and placed cells match.
    model_->reload(options_.types, subs, parentName);
    // The cell is found again by key because rows shift: when a 13th type is added, the first sub
    // type moves from row 12 to 13. A cell that is gone gives -1.
    if (focused)
        setCurrentRow(rowOf(*focused));
    fitHeight();
}

void BillTypeChooseGrid::fitHeight()
{
    // Rounded up so that a layout of 300.2 gets 301 and its last fraction is not cut off.
    const int height = qCeil(layout_.height);
    // A resize leads here too, so the minimum is set when it differs and not on every pass.
    if (height != minimumHeight())
        setMinimumHeight(height);
    updateGeometry();
    viewport()->update();
}

PaintedGridView::Placement BillTypeChooseGrid::place(double width) const
{
    // layout_ answers for the current width; another width is laid out for this call and then
    // dropped.
    const Layout layout = width == this->width() ? layout_ : layoutFor(width);
    Placement placement;
    placement.cells.resize(model_->rowCount());
    for (const Placed &cell : layout.cells) {
        // For another width the sub types are fetched anew and may differ from those the model
        // last loaded, so a row outside the model's range is skipped.
        if (cell.row >= 0 && cell.row < placement.cells.size())
            placement.cells[cell.row] = cell.rect;
    }
    placement.height = layout.height;
    return placement;
}

const BillTypeChooseGrid::Placed *BillTypeChooseGrid::placedOfRow(int row) const
{
    // A search and not an index: the bubble's cells stand between those of the types, so the order
    // here is not the row order. The pointer returned is good until layout_ is next replaced.
    for (const Placed &cell : layout_.cells) {
        if (cell.row == row)
            return &cell;
    }
    return nullptr;
}

int BillTypeChooseGrid::rowOf(const Focus &focus) const
{
    for (const Placed &cell : layout_.cells) {
        if (cell.key == focus)
            return cell.row;
    }
    return -1;
}

std::optional<BillTypeChooseGrid::Bubble> BillTypeChooseGrid::bubble() const
{
    return layout_.bubble;
}

std::optional<BillTypeChooseGrid::Focus> BillTypeChooseGrid::focusedCell() const
{
    // With no current row there is no placed cell, and the answer is none.
    const Placed *cell = placedOfRow(currentRow());
    return cell ? std::optional<Focus>(cell->key) : std::nullopt;
}

std::optional<BillTypeChooseGrid::Focus> BillTypeChooseGrid::markedCell() const
{
    for (const Placed &cell : layout_.cells) {
        if (cell.marked)
            return cell.key;
    }
    return std::nullopt;
}

int BillTypeChooseGrid::startRow() const
{
    // The keyboard starts at the marked type, else at the first one.
    for (const Placed &cell : layout_.cells) {
        if (cell.marked)
            return cell.row;
    }
    return layout_.cells.isEmpty() ? -1 : layout_.cells.first().row;
}

QSize BillTypeChooseGrid::sizeHint() const
{
    const int width = 376;
    // The height depends on the width through the number of columns, so the hint works it out for
    // its own width.
    return QSize(width, heightForWidth(width));
}

QSize BillTypeChooseGrid::minimumSizeHint() const
{
    // The width may shrink freely, while the height stays at what fitHeight() last set, so a
    // scroll area scrolls the grid instead of squeezing it.
    return QSize(0, minimumHeight());
}

void BillTypeChooseGrid::resizeEvent(QResizeEvent *event)
{
    PaintedGridView::resizeEvent(event);
    // place() hands out layout_ for the current width, so it has to be renewed before the cells
    // are arranged again. The model keeps its rows, because a new width moves cells without
    // changing the lists.
    layout_ = layoutFor(width());
    relayoutCells();
    fitHeight();
}

void BillTypeChooseGrid::pick(int index)
{
    // The bound matters beyond bad input: with 12 types, index 12 would be the row of the first
    // sub type.
    if (index >= 0 && index < options_.types.size())
        tapRow(index);
}

void BillTypeChooseGrid::pickSub(int index)
{
    // Sub types have rows only while a bubble is open. Index 2 with 12 types is row 14.
    if (layout_.bubble && index >= 0 && index < layout_.bubble->subTypes.size())
        tapRow(int(options_.types.size()) + index);
}

void BillTypeChooseGrid::tapRow(int row)
{
    const Placed *cell = placedOfRow(row);
    if (!cell)
        return;
    setCurrentRow(row);
    // The action may close the sheet that holds this grid: nothing of it is
    // touched afterwards.
    const std::function<void(const BillTypeBean &)> action = cell->key.inBubble ? options_.onTapSub : options_.onTap;
    // Copied because cell points into layout_, which the action replaces as soon as it marks
    // another type.
    const BillTypeBean type = cell->type;
    if (action)
        action(type);
}

void BillTypeChooseGrid::showFocusForPreview(Focus focus)
{
    // Lets the current cell show its ring although the grid does not have the focus; a key that is
    // not placed gives row -1.
    setShowsCurrentWithoutFocus(true);
    setCurrentRow(rowOf(focus));
}

void BillTypeChooseGrid::paintBackdrop(QPainter &painter, const QRect &)
{
    if (!layout_.bubble)
        return;
    const Bubble &bubble = *layout_.bubble;
    // The path is built from the origin and then moved to the bubble's place, which is why the
    // arrow's position is relative to the bubble.
    const BillArrowClipper clipper(kBubbleRadius, bubble.arrowX, kArrowHeight);
    painter.fillPath(clipper.getClip(bubble.rect.size()).translated(bubble.rect.topLeft()),
                     ZyContextExtensions::buttonBackground(this));
}

BillTypeChooseSheet::BillTypeChooseSheet(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , selectedTid_(options_.tid)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Embedded, the sheet has no bar of its own, and in a dialog the title comes from the dialog's
    // header.
    if (!options_.embedded && !options_.inDialog) {
        CustomCupertinoPageBar::Options bar;
        bar.title = translate(titleOf(options_.income));
        column->addWidget(new CustomCupertinoPageBar(bar, this));
    }
    bodyHolder_ = new QWidget(this);
    auto *holder = new QVBoxLayout(bodyHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    column->addWidget(bodyHolder_, 1);
    // Needs the holder's layout from above, to which it adds the view it builds.
    rebuild();
    // The lists are drawn from both the types and the books, so a change of either one refreshes
    // the sheet.
    connect(&BillTypeManager::instance().observableTypes(), &ObservableBase::changed, this,
            &BillTypeChooseSheet::rebuild);
    connect(&BookManager::instance().observableBooks(), &ObservableBase::changed, this, &BillTypeChooseSheet::rebuild);
}

QList<BillTypeBean> BillTypeChooseSheet::topTypesOf(qint64 income, std::optional<qint64> bid)
{
    BillTypeManager &manager = BillTypeManager::instance();
    if (!bid)
        return manager.usefulTypesOfIncome(income);
    const BillBookBean book = BookManager::instance().bookOf(*bid);
    QList<BillTypeBean> types = BookRecords::fatherTypes(book, income);
    // A local book that lists none of the kind offers them all; a shared
    // book knows only its own.
    if (types.isEmpty() && !book.isShare())
        types = manager.usefulTypesOfIncome(income);
    return types;
}

QList<BillTypeBean> BillTypeChooseSheet::systemTypesOf(qint64 income)
{
    QList<BillTypeBean> types;
    // Goes through all types and not just the useful ones, so a system type is listed here by its
    // id and kind alone.
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        if (isSystemTid(type.tid) && type.income == income)
            types.append(type);
    }
    return types;
}

QList<BillTypeBean> BillTypeChooseSheet::subTypesOf(qint64 income, std::optional<qint64> bid,
                                                    const BillTypeBean &father)
{
    if (!father.tid)
        return {};
    // Unlike topTypesOf(), the fallback after this makes no difference between a shared and a
    // local book.
    if (bid) {
        const QList<BillTypeBean> listed
            = BookRecords::sonTypes(BookManager::instance().bookOf(*bid), income, *father.tid);
        if (!listed.isEmpty())
            return listed;
    }
    // A book that lists none of the parent's sub types offers every one.
    return BillTypeManager::instance().usefulSubTypesOf(*father.tid);
}

QString BillTypeChooseSheet::titleOf(qint64 income)
{
    // The value 2 gives the expense title, any other the income title.
    return income == 2 ? QStringLiteral("选择支出分类") : QStringLiteral("选择收入分类");
}

void BillTypeChooseSheet::rebuild()
{
    QList<BillTypeBean> tops = topTypesOf(options_.income, options_.bid);
    // Without an excluded id nothing is removed; the check also keeps types that have no id from
    // matching an empty option.
    if (options_.excludedTid)
        tops.removeIf([this](const BillTypeBean &type) { return type.tid == options_.excludedTid; });
    const QList<BillTypeBean> systems
        = options_.showSystemTypes ? systemTypesOf(options_.income) : QList<BillTypeBean>();
    // Embedded, the sheet offers only what its book lists.
    const bool nothing = options_.embedded ? tops.isEmpty() : tops.isEmpty() && systems.isEmpty();
    // The views in place take the new lists, so that the keyboard keeps its
    // place; only a change between the empty view and the grids, or of the
    // system section, builds them anew.
    const bool sameViews
        = body_ && (nothing ? empty_ != nullptr : topGrid_ && (systemGrid_ != nullptr) == !systems.isEmpty());
    // With the empty view in place both grid pointers are null, so nothing is left to do.
    if (sameViews) {
        if (topGrid_)
            topGrid_->setTypes(tops);
        if (systemGrid_)
            systemGrid_->setTypes(systems);
        return;
    }
    if (body_) {
        // A change of the caches may arrive while a grid handles an event.
        body_->hide();
        body_->deleteLater();
    }
    // The old views still exist until the event loop deletes them. Cleared here because
    // buildGrids() sets systemGrid_ only when there are system types, and a stale pointer would
    // otherwise remain.
    topGrid_ = nullptr;
    systemGrid_ = nullptr;
    empty_ = nullptr;
    body_ = nothing ? buildEmptyView() : buildGrids(tops, systems);
    bodyHolder_->layout()->addWidget(body_);
}

QWidget *BillTypeChooseSheet::buildEmptyView()
{
    EmptyView::Options empty;
    empty.title = translate(QStringLiteral("没有符合条件的分类"));
    if (options_.embedded)
        empty.height = 300;
    empty_ = new EmptyView(empty, bodyHolder_);
    return empty_;
}

QWidget *BillTypeChooseSheet::buildGrids(const QList<BillTypeBean> &tops, const QList<BillTypeBean> &systems)
{
    const auto gridOptions = [this](const QList<BillTypeBean> &types, bool takesFocus) {
        BillTypeChooseGrid::Options grid;
        grid.types = types;
        // New grids start with the current selection, so a rebuild keeps the mark and its open
        // bubble.
        grid.markedTid = selectedTid_;
        // The kind, the book and the excluded id are copied into the function, which then does not
        // depend on the sheet. An excluded sub type disappears from the bubble, and if it was the
        // last one the bubble does too.
        grid.subTypesOf = [income = options_.income, bid = options_.bid,
                           excluded = options_.excludedTid](const BillTypeBean &father) {
            QList<BillTypeBean> subs = subTypesOf(income, bid, father);
            if (excluded)
                subs.removeIf([excluded](const BillTypeBean &type) { return type.tid == excluded; });
            return subs;
        };
        grid.onTap = [this](const BillTypeBean &type) { tapType(type); };
        grid.onTapSub = [this](const BillTypeBean &type) { tapSubType(type); };
        grid.takesFocusOnShow = takesFocus;
        return grid;
    };
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // In a dialog one grid takes the focus: this one when it has types, otherwise the system grid.
    // Without types it is still built, with a height of 0.
    topGrid_ = new BillTypeChooseGrid(gridOptions(tops, options_.inDialog && !tops.isEmpty()), content);
    topGrid_->setObjectName(QStringLiteral("BillTypeGrid"));
    column->addWidget(topGrid_);
    if (!systems.isEmpty()) {
        column->addWidget(new SystemTypesDivider(content));
        systemGrid_ = new BillTypeChooseGrid(gridOptions(systems, options_.inDialog && tops.isEmpty()), content);
        systemGrid_->setObjectName(QStringLiteral("SystemTypeGrid"));
        column->addWidget(systemGrid_);
    }
    // Takes the spare height, so that a short list stays at the top.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard should land on a grid's cells and not on the scroll area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    setSeeThroughWidget(scroll, content);
    auto *frame = new ZyScrollConfiguration(scroll, nullptr, bodyHolder_);
    return frame;
}

void BillTypeChooseSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (options_.embedded || options_.inDialog)
        return;
    // As a page the sheet keeps between half and seven tenths of the window.
    const int windowHeight = window() ? window()->height() : 0;
    // Set on show because the window and its height are known by then. A window 800 high allows
    // 400 to 560.
    if (windowHeight > 0) {
        bodyHolder_->setMinimumHeight(qRound(windowHeight * 0.5));
        bodyHolder_->setMaximumHeight(qRound(windowHeight * 0.7));
    }
}

void BillTypeChooseSheet::markAll()
{
    // Both grids get the same id, so the one that does not hold it loses its mark and closes its
    // bubble.
    if (topGrid_)
        topGrid_->setMarkedTid(selectedTid_);
    if (systemGrid_)
        systemGrid_->setMarkedTid(selectedTid_);
}

void BillTypeChooseSheet::tapType(const BillTypeBean &type)
{
    // The first tap on a parent opens its sub types, the second picks it.
    const bool picks = !type.tid || !BillTypeManager::instance().hasUsefulChild(*type.tid) || selectedTid_ == type.tid;
    // Changed after the test above, which needs the previous selection. If type 4 has sub types
    // and 9 is selected, the first tap on 4 selects it and opens the bubble, and the second finds
    // 4 selected and picks it. A type without sub types is picked on the first tap.
    selectedTid_ = type.tid;
    // Marking lays out both grids anew; the type stays valid because tapRow() passes a copy of its
    // own.
    markAll();
    if (picks)
        choose(type);
}

void BillTypeChooseSheet::tapSubType(const BillTypeBean &type)
{
    selectedTid_ = type.tid;
    // Marked before the choice goes out, since choose() may lead to the end of the sheet.
    markAll();
    choose(type);
}

void BillTypeChooseSheet::choose(const BillTypeBean &type)
{
    if (options_.embedded) {
        // A copy, so that the running callback does not depend on options_ if it destroys the
        // sheet.
        const auto onChoose = options_.onChoose;
        if (onChoose)
            onChoose(type);
        return;
    }
    // The type travels as the dialog's result, which show() unpacks by its exact type.
    zyPopRoute(this, {}, QVariant::fromValue(type));
}

QCoro::Task<std::optional<BillTypeBean>> BillTypeChooseSheet::show(QWidget *context, qint64 income,
                                                                   std::optional<qint64> bid, bool showSystemTypes,
                                                                   std::optional<qint64> tid)
{
    Options sheet;
    sheet.income = income;
    sheet.tid = tid;
    sheet.bid = bid;
    sheet.showSystemTypes = showSystemTypes;
    return show(context, std::move(sheet));
}

QCoro::Task<std::optional<BillTypeBean>> BillTypeChooseSheet::show(QWidget *context, Options sheet)
{
    // Leaves out the sheet's own title bar and lets one grid take the focus when shown.
    sheet.inDialog = true;
    ZyDialogOptions options;
    options.title = translate(titleOf(sheet.income));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> result = co_await showZyDialog(context, new BillTypeChooseSheet(sheet), options);
    // A dialog that was dismissed, or that closed with a value of another type, counts as no
    // choice.
    if (!result || result->userType() != qMetaTypeId<BillTypeBean>())
        co_return std::nullopt;
    co_return result->value<BillTypeBean>();
}

void BillTypeIconChooseSheet::setViewBuilder(ViewBuilder builder)
{
    // Setting an empty builder brings the default view back, because show() tests it before the
    // call.
    viewBuilder() = std::move(builder);
}

QWidget *BillTypeIconChooseSheet::buildDefaultView(std::function<void(QVariantMap)> choose)
{
    return new BillTypeIconChooseView(std::move(choose));
}

QCoro::Task<std::optional<QVariantMap>> BillTypeIconChooseSheet::show(QWidget *context, Callback callback)
{
    // The relay passes the first choice on and drops the rest; a close
    // without any choice tells the callback nothing, once.
    auto called = std::make_shared<bool>(false);
    // The lambda is copied into the view's callback, so the flag is shared through a pointer; a
    // flag held by value would let each copy report once.
    const auto relay = [called, callback](std::optional<QVariantMap> icon) {
        if (*called)
            return;
        *called = true;
        // The flag is already set here, so a callback that leads to a further choice cannot be
        // entered twice.
        if (callback)
            callback(std::move(icon));
    };
    const auto choose = [relay](QVariantMap icon) { relay(std::move(icon)); };
    QWidget *view = viewBuilder() ? viewBuilder()(choose) : buildDefaultView(choose);
    ZyDialogOptions options;
    options.showHeader = false;
    const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
    // Does nothing when a choice was already passed on.
    relay(std::nullopt);
    // The returned icon comes from the dialog's result and not from the relay, so a view has to
    // close the dialog with the map as well as call choose for both to receive it.
    if (!result || !result->canConvert<QVariantMap>())
        co_return std::nullopt;
    co_return result->toMap();
}
