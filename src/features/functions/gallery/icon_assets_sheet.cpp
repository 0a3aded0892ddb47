/*
 * Shows a column of group names beside a scrolling grid of icons and hands the text of the chosen
 * icon back through a dialog. The sheet holds the groups and the selected name; its two child
 * widgets keep no copy and read them from the sheet when they paint, measure or take input. Input
 * flows the other way: the list calls selectGroup and the grid calls choose. A change of groups or
 * selection must go through refresh, which re-measures and repaints both children.
 */
#include "features/functions/gallery/icon_assets_sheet.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_ring.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/picker_image.h"
#include "widgets/zy_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

// The group names down the left: the selected one white on the primary
// colour with rounded left corners, the others in 54 % grey.
class IconAssetsGroupList : public QWidget
{
public:
    explicit IconAssetsGroupList(IconAssetsSheet *sheet)
        : sheet_(sheet)
    {
        setFixedWidth(IconAssetsSheet::kGroupWidth);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(translate(QStringLiteral("图标库")));
    }

    // The height follows the group count, so 5 groups give 5 * 36 = 180. After groups are added,
    // refresh has to ask for this size again, or the new rows would lie below the list's old edge.
    QSize sizeHint() const override
    {
        return QSize(IconAssetsSheet::kGroupWidth,
                     int(sheet_->groups().size()) * IconAssetsSheet::kGroupRowHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = painter.font();
        font.setPixelSize(14);
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        const auto &groups = sheet_->groups();
        for (int index = 0; index < groups.size(); ++index) {
            const QRectF row(0, index * IconAssetsSheet::kGroupRowHeight, width(), IconAssetsSheet::kGroupRowHeight);
            const bool selected = groups[index].name == sheet_->selectedGroup();
            QPainterPath shape;
            shape.addRoundedRect(row, 5, 5);
            // Square on the right: the left half keeps its rounding.
            QPainterPath right;
            right.addRect(row.adjusted(row.width() / 2, 0, 0, 0));
            shape = shape.united(right);
            if (selected)
                painter.fillPath(shape, ZyContextExtensions::tintColor(this));
            painter.setPen(selected ? QColor(Qt::white) : ZyContextExtensions::color54(this));
            painter.drawText(row.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                             painter.fontMetrics().elidedText(groups[index].name, Qt::ElideRight, width() - 8));
            // The ring sits on the selected row because the arrow keys move the selection itself;
            // the list has no separate focus row.
            if (selected && hasFocus())
                FocusRing::paint(painter, shape, this);
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Rows are stacked without gaps, so y = 80 gives 80 / 36 = 2, the third group. A click
        // below the last row fails the range check and does nothing.
        const int index = int(event->position().y()) / IconAssetsSheet::kGroupRowHeight;
        if (index >= 0 && index < sheet_->groups().size())
            sheet_->selectGroup(sheet_->groups()[index].name);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const auto &groups = sheet_->groups();
        // Stays -1 when no group has the selected name; Up and Down then both land on row 0. At
        // either end the clamp gives the same row again, and selectGroup ignores the unchanged
        // name.
        int current = -1;
        for (int index = 0; index < groups.size(); ++index) {
            if (groups[index].name == sheet_->selectedGroup())
                current = index;
        }
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            const int next = std::clamp(current + (event->key() == Qt::Key_Up ? -1 : 1), 0, int(groups.size()) - 1);
            if (next >= 0)
                sheet_->selectGroup(groups[next].name);
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }

private:
    IconAssetsSheet *sheet_;
};

// The icons of the selected group, five square cells a row, each a round
// button with 10 of inner space around the icon's picture.
class IconAssetsGrid : public QWidget
{
public:
    explicit IconAssetsGrid(IconAssetsSheet *sheet)
        : sheet_(sheet)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

    // cellSide, cellRect and heightForWidth must use the same margins, or the reported height
    // would no longer fit the drawn rows.
    static constexpr int kSide = 8;
    static constexpr int kTopBottom = 15;

    double cellSide() const { return (width() - 2.0 * kSide) / IconAssetsSheet::kColumns; }
    // At width 341 a cell is (341 - 16) / 5 = 65 wide, so index 7 is row 1, column 2, at x = 8 +
    // 130 = 138 and y = 15 + 65 = 80. A fractional side is rounded outwards, so neighbouring cells
    // can overlap by a pixel.
    QRect cellRect(int index) const
    {
        const double side = cellSide();
        const int row = index / IconAssetsSheet::kColumns;
        const int column = index % IconAssetsSheet::kColumns;
        return QRectF(kSide + column * side, kTopBottom + row * side, side, side).toAlignedRect();
    }
    int focusIndex() const { return focus_; }
    void setFocusIndex(int index)
    {
        focus_ = index;
        update();
    }
    // Called when the shown icons may have changed: old focus and hover indexes would point into
    // another list, and the row count may differ, hence the new geometry request.
    void reset()
    {
        focus_ = 0;
        hovered_ = -1;
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Works from the proposed width, not the current one, because a layout asks before it resizes.
    // For 12 icons at width 341: (12 + 4) / 5 = 3 rows of 65, plus 30 of margin, gives 225.
    int heightForWidth(int width) const override
    {
        const int count = int(sheet_->shownIcons().size());
        const int rows = (count + IconAssetsSheet::kColumns - 1) / IconAssetsSheet::kColumns;
        const double side = (width - 2.0 * kSide) / IconAssetsSheet::kColumns;
        return int(std::ceil(rows * side)) + 2 * kTopBottom;
    }
    QSize sizeHint() const override { return QSize(300, heightForWidth(300)); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QList<BillTypeIconCatalogue::Entry> icons = sheet_->shownIcons();
        for (int index = 0; index < icons.size(); ++index) {
            const QRect cell = cellRect(index);
            if (!cell.intersects(event->rect()))
                continue;
            const QRectF circle = QRectF(cell).adjusted(2, 2, -2, -2);
            if (index == hovered_ || (index == focus_ && hasFocus())) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(ZyContextExtensions::color12(this));
                painter.drawEllipse(circle);
            }
            BillTypeIconOptions options;
            options.type.icon = icons[index].icon;
            BillTypeIcon::paintIcon(painter, QRectF(cell).adjusted(10, 10, -10, -10), options, this);
            if (index == focus_ && hasFocus()) {
                QPainterPath ring;
                ring.addEllipse(circle);
                FocusRing::paint(painter, ring, this);
            }
        }
    }
    // Tests the same rectangles that are painted, so the margins and the blank end of the last row
    // give -1. Where rounded cells overlap, the lower index wins.
    int indexAt(const QPoint &point) const
    {
        const int count = int(sheet_->shownIcons().size());
        for (int index = 0; index < count; ++index) {
            if (cellRect(index).contains(point))
                return index;
        }
        return -1;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int index = indexAt(event->position().toPoint());
        if (index != hovered_) {
            hovered_ = index;
            setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
            update();
        }
    }
    void leaveEvent(QEvent *) override
    {
        hovered_ = -1;
        update();
    }
    // A plain QWidget ignores a press and passes it to its parent; accepting it keeps the click
    // here, and the choice is made on release.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int index = indexAt(event->position().toPoint());
        const QList<BillTypeIconCatalogue::Entry> icons = sheet_->shownIcons();
        if (index >= 0 && index < icons.size())
            sheet_->choose(icons[index].icon);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const QList<BillTypeIconCatalogue::Entry> icons = sheet_->shownIcons();
        const int count = int(icons.size());
        int next = focus_;
        switch (event->key()) {
        case Qt::Key_Left:
            next = focus_ - 1;
            break;
        case Qt::Key_Right:
            next = focus_ + 1;
            break;
        case Qt::Key_Up:
            next = focus_ - IconAssetsSheet::kColumns;
            break;
        case Qt::Key_Down:
            next = focus_ + IconAssetsSheet::kColumns;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focus_ >= 0 && focus_ < count)
                sheet_->choose(icons[focus_].icon);
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
        }
        // A step outside the list leaves the focus where it is: with 12 icons, Up from 3 gives -2
        // and Down from 8 gives 13, both refused. Left and Right run on across row ends, so Right
        // from 4 goes to 5.
        if (next >= 0 && next < count) {
            focus_ = next;
            // A scroll area's content is a child of its viewport, so the area is two parents up.
            // Half a cell of margin around the centre brings the whole cell into view.
            if (auto *area = qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
                const QRect cell = cellRect(focus_);
                area->ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2, cell.height() / 2);
            }
            update();
        }
    }
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }

private:
    IconAssetsSheet *sheet_;
    int focus_ = 0;
    int hovered_ = -1;
};

IconAssetsSheet::IconAssetsSheet(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    groupList_ = new IconAssetsGroupList(this);
    QScrollArea *groupArea = PageKit::scrollingBody(groupList_);
    groupArea->setFixedWidth(kGroupWidth);
    groupArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    row->addWidget(groupArea);
    // In the divider colour of the theme in force when it paints.
    auto *divider = new PageKit::PaintedPane(
        [](QPainter &painter, const QWidget *pane) { painter.fillRect(pane->rect(), ZyCard::themeAt(pane).divider); });
    divider->setFixedWidth(1);
    row->addWidget(divider);
    grid_ = new IconAssetsGrid(this);
    area_ = PageKit::scrollingBody(grid_);
    row->addWidget(area_, 1);
    setTabOrder(groupList_, grid_);

    // Must come last, since the task runs at once up to its first wait and refresh already uses
    // both child widgets. Dropping the task object does not stop the coroutine. The first
    // groupsChanged is therefore emitted before a caller can connect to it.
    QCoro::Task<> loading = loadData();
    Q_UNUSED(loading);
}

IconAssetsSheet::~IconAssetsSheet() = default;

QCoro::Task<std::optional<QString>> IconAssetsSheet::show(QWidget *context)
{
    auto *sheet = new IconAssetsSheet;
    QWidget *window = context ? context->window() : nullptr;
    sheet->setFixedHeight(window ? int(window->height() * 0.65) : 420);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("图标库"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, sheet, options);
    // The dialog task has already started here, and the code after co_await runs only once it is
    // answered, so this is the place to give the grid the keyboard.
    sheet->grid()->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> result = co_await dialog;
    if (!result || result->toString().isEmpty())
        co_return std::nullopt;
    co_return result->toString();
}

QCoro::Task<> IconAssetsSheet::loadData()
{
    // The built-in group is shown before the wait, so the sheet is usable while the online groups
    // are still on their way. A repeated call starts again from this one group.
    groups_ = {BillTypeIconCatalogue::builtInGroup()};
    refresh();
    QPointer<IconAssetsSheet> self(this);
    const nlohmann::ordered_json online = co_await BillTypeManager::instance().onlineTypes();
    // The sheet may have been closed and deleted during the wait; no member may be touched before
    // this check.
    if (!self)
        co_return;
    for (BillTypeIconCatalogue::Group group : BillTypeIconCatalogue::downloadedGroups(online)) {
        if (group.name.isEmpty())
            continue;
        // Only icons the picker can turn into a picture of its own folders or
        // of the static host are offered.
        QList<BillTypeIconCatalogue::Entry> usable;
        for (const BillTypeIconCatalogue::Entry &entry : std::as_const(group.subs)) {
            if (!entry.name.isEmpty() && iconLibraryReference(entry.icon, QStringLiteral("lineal")))
                usable.append(entry);
        }
        group.subs = usable;
        groups_.append(group);
    }
    refresh();
}

void IconAssetsSheet::refresh()
{
    // Whenever no group is chosen and there is one, the first is.
    if (selected_.isEmpty() && !groups_.isEmpty())
        selected_ = groups_.first().name;
    groupList_->updateGeometry();
    groupList_->adjustSize();
    groupList_->update();
    grid_->reset();
    Q_EMIT groupsChanged();
}

void IconAssetsSheet::selectGroup(const QString &name)
{
    if (name == selected_)
        return;
    selected_ = name;
    // Without this a group opened after scrolling down a long one would start somewhere in its
    // middle.
    area_->verticalScrollBar()->setValue(0);
    refresh();
}

// Groups are matched by name alone, so of two with the same name the first supplies the icons.
QList<BillTypeIconCatalogue::Entry> IconAssetsSheet::shownIcons() const
{
    for (const BillTypeIconCatalogue::Group &group : groups_) {
        if (group.name == selected_)
            return group.subs;
    }
    return {};
}

QRect IconAssetsSheet::iconRect(int index) const
{
    return grid_->cellRect(index);
}

void IconAssetsSheet::choose(const QString &icon)
{
    // An empty text is refused because show reads an empty answer as no choice.
    if (icon.isEmpty())
        return;
    // When closeZyDialog reports that it closed nothing, the sheet removes itself instead.
    if (!closeZyDialog(this, QVariant(icon)))
        deleteLater();
}

QWidget *IconAssetsSheet::grid() const
{
    return grid_;
}

QWidget *IconAssetsSheet::groupList() const
{
    return groupList_;
}
