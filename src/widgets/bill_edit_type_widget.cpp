/*
 * Shows the bill types as a grid in one of three layouts and reports the tid the user picks.
 * setOptions stores the options, refills the recent list and has the canvas rebuild its items;
 * painting, mouse hits, keyboard moves and the lookups by tid then all work from that one item
 * list. A tap either reports at once, opens the type pages, or in the normal style opens a bubble
 * of sub-types over the window, which answers through finishBubble. The chosen tid is never
 * changed here: the owner has to pass it back through setOptions for the grid to show it.
 */
#include "widgets/bill_edit_type_widget.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/font_manager.h"
#include "widgets/app_icons.h"
#include "widgets/bill_arrow_clipper.h"
#include "widgets/bill_type_icon.h"
#include "widgets/focus_ring.h"
#include "widgets/see_through_scroll.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Cells are at least this wide once more than five fit; in narrower grids the five columns stay
// and the cells shrink instead.
constexpr double kMinCell = 70;
constexpr int kMinColumns = 5;
constexpr double kRunSpacing = 8;
constexpr double kEntryWidth = 60;
constexpr double kPanelPadding = 8; // each side: 16 in all
constexpr double kBubbleMaxWidth = 400;
constexpr double kBubbleMaxHeight = 300;
// The bubble's left edge is placed this far left of the anchor, so the arrow tip lands on the
// anchor itself.
constexpr double kBubbleArrowX = 40;
// Bubbles and panels reserve this strip at their top for the arrow; their content starts below it.
constexpr double kArrowHeight = 6;
constexpr double kFlowGap = 6;

BillTypePageRequest::Page pageOf(const std::optional<BillBookBean> &book)
{
    // The share test comes first, so a shared book opens its own page even when it lists no types.
    // A missing book, or one with an empty type list, falls back to all types.
    if (book && book->isShare())
        return BillTypePageRequest::Page::shareBook;
    if (!book || !book->types || book->types->isEmpty())
        return BillTypePageRequest::Page::allTypes;
    return BillTypePageRequest::Page::bookTypes;
}

// One opener serves all widgets. It lives in a function-local static, built at first use, and is
// returned by reference so that setTypePageOpener can replace it.
BillEditTypeWidget::TypePageOpener &typePageOpener()
{
    static BillEditTypeWidget::TypePageOpener opener;
    return opener;
}

const PcSetting &pcSetting()
{
    // Static because the function returns a reference, which would dangle with a local default.
    static const PcSetting defaults;
    const std::optional<PcSetting> &setting = DataCenter::instance().profile().get().ext_setting.pcSetting;
    return setting ? *setting : defaults;
}

// A missing father and any father tid below 1 both mean top level. When this returns false,
// fatherTid is known to hold a value, and fatherTypes depends on that.
bool isTopLevelType(const BillTypeBean &type)
{
    return !type.fatherTid || *type.fatherTid < 1;
}

// Builds the grid's own entries, recent and settings, which are not in options_.types and are told
// apart by their reserved tids.
BillTypeBean ownEntry(qint64 tid, const QString &name, const QString &icon)
{
    BillTypeBean entry;
    entry.tid = tid;
    entry.name = name;
    entry.icon = icon;
    return entry;
}

QFont labelFont(double pixelSize, int weight)
{
    QFont font;
    // Qt rejects a pixel size of zero or less, so very small scaled sizes end at 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The line height of the grid's labels: 1.2 under a chosen interface font.
double lineHeight(const QFont &font, bool customFont)
{
    const QFontMetricsF metrics(font);
    return customFont ? font.pixelSize() * 1.2 : metrics.height();
}

// One laid-out piece of the grid, in canvas coordinates. The order in the list is also the paint
// order, so a card or panel has to come before the entries that lie on it.
struct GridItem
{
    // Cells belong to the normal and inline styles, panels and their entries to the inline style,
    // and cards, headers and chips to the flow style.
    enum class Kind { cell, panel, panelEntry, card, header, chip };
    Kind kind = Kind::cell;
    QRectF rect;
    BillTypeBean type;
    bool selected = false;
    // Set when the entry has sub-types; drawn as a small disc with dots at the icon's corner.
    bool badge = false;
    QStringList lines;
    // Panel: where its arrow points, inside it.
    double arrowX = 0;
};

} // namespace

// The bubble of the normal style: a barrier over the window (or over the
// bill editor's frame) with the sub-types in an arrow bubble under the cell.
class TypeSubBubble : public QWidget
{
public:
    TypeSubBubble(QWidget *window, const QList<BillTypeBean> &subs, qint64 selectedTid, double typeFontSize,
                  const QPointF &anchor, QPointer<QWidget> barrierHost, std::function<void(std::optional<qint64>)> done)
        : QWidget(window)
        , subs_(subs)
        , selectedTid_(selectedTid)
        , typeFontSize_(typeFontSize)
        , barrierHost_(std::move(barrierHost))
        , done_(std::move(done))
    {
        // Covering the whole window lets a click beside the bubble land here and dismiss it, and
        // stopping propagation keeps that click from the widgets below.
        setGeometry(window->rect());
        setAttribute(Qt::WA_NoMousePropagation);
        // Measured in the bold face of the selected label, so every entry has the same height
        // whichever one is chosen.
        const QFont font = labelFont(BillEditTypeWidget::scaleFontSize(14, typeFontSize_), 700);
        entryHeight_ = 4 + 44 + 4 + QFontMetricsF(font).height() + 4;
        // The last entry of a row needs no gap after it, hence the added spacing: (400 - 16 + 8) /
        // 68 gives 5 per row. Seven sub-types then take 5 columns and 2 rows, 348 wide.
        const int perRow = std::max(1, int((kBubbleMaxWidth - 2 * kPanelPadding + kRunSpacing) / (kEntryWidth + kRunSpacing)));
        const int columns = std::min<int>(perRow, std::max<qsizetype>(1, subs_.size()));
        const int rows = int((subs_.size() + columns - 1) / columns);
        const double width = columns * kEntryWidth + (columns - 1) * kRunSpacing + 2 * kPanelPadding;
        // Taller content is cut at the maximum height and reached by wheel or arrow keys through
        // scroll_.
        const double height = std::min(kBubbleMaxHeight, kArrowHeight + 2 * kPanelPadding + rows * entryHeight_
                                                             + std::max(0, rows - 1) * kRunSpacing);
        bubble_ = QRectF(anchor.x() - kBubbleArrowX, anchor.y(), width, height);
        columns_ = columns;
        // The keyboard walks the sub-types while the bubble is open, from
        // the chosen one.
        setFocusPolicy(Qt::StrongFocus);
        // When the selected type is not among the sub-types, current_ keeps its default and the
        // keyboard starts at the first entry.
        for (int i = 0; i < subs_.size(); ++i) {
            if (subs_[i].tid == selectedTid_)
                current_ = i;
        }
        // A child created after its window is visible stays hidden until shown; raising it puts it
        // above its siblings.
        show();
        raise();
    }

    // Opened from the keyboard: the bubble takes the focus and marks the
    // entry it would pick.
    void takeKeyboard()
    {
        keyboardFocus_ = true;
        setFocus(Qt::OtherFocusReason);
        update();
    }

    const QList<BillTypeBean> &subs() const { return subs_; }
    // Ends the bubble with a pick, or with nullopt for a dismissal, which the grid turns into the
    // tid of the cell that opened it. finished_ lets only the first call through, so the callback
    // runs at most once.
    void choose(std::optional<qint64> tid)
    {
        if (finished_)
            return;
        finished_ = true;
        // The callback forgets this bubble, which goes once the event is over.
        const auto done = done_;
        hide();
        deleteLater();
        done(tid);
    }
    // Closes without calling done_, so no type is reported. The grid uses it when it is destroyed,
    // when the window is resized and before opening another bubble.
    void dismissQuietly()
    {
        finished_ = true;
        hide();
        deleteLater();
    }

protected:
    // Painting, hit testing and keyboard scrolling share this geometry and must keep doing so.
    // With 5 columns, index 6 is row 1, column 1, so it starts 8 + 68 from the bubble's left edge,
    // moved up by scroll_.
    QRectF entryRect(int index) const
    {
        const int row = index / columns_;
        const int column = index % columns_;
        return QRectF(bubble_.left() + kPanelPadding + column * (kEntryWidth + kRunSpacing),
                      bubble_.top() + kArrowHeight + kPanelPadding + row * (entryHeight_ + kRunSpacing) - scroll_,
                      kEntryWidth, entryHeight_);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor barrier = ZyContextExtensions::barrierColor(this);
        // The host may be gone, hidden or in another window by now. mapTo needs an ancestor, so
        // the frame is used only when both share this window; otherwise the barrier fills
        // everything.
        if (barrierHost_ && barrierHost_->isVisible() && barrierHost_->window() == window()) {
            const QRect frame(barrierHost_->mapTo(window(), QPoint(0, 0)), barrierHost_->size());
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(frame), 8, 8);
            painter.fillPath(rounded, barrier);
        } else {
            painter.fillRect(rect(), barrier);
        }
        const BillArrowClipper clipper(12, kBubbleArrowX, kArrowHeight);
        const QPainterPath shape = clipper.getClip(bubble_.size()).translated(bubble_.topLeft());
        painter.fillPath(shape, ZyContextExtensions::popupBackgroundColor(this));
        painter.save();
        // Scrolled entries reach past the bubble's edge, and the clip cuts them off at its
        // outline.
        painter.setClipPath(shape);
        const QFont plain = labelFont(BillEditTypeWidget::scaleFontSize(14, typeFontSize_), 400);
        const QFont bold = labelFont(BillEditTypeWidget::scaleFontSize(14, typeFontSize_), 700);
        for (int i = 0; i < subs_.size(); ++i) {
            const QRectF box = entryRect(i);
            const bool selected = subs_[i].tid == selectedTid_;
            BillTypeIcon::Options icon;
            icon.type = subs_[i];
            icon.selected = selected;
            icon.size = 44;
            const QSizeF outer = BillTypeIcon::outerSize(icon);
            BillTypeIcon::paint(painter, QRectF(box.center().x() - outer.width() / 2, box.top() + 4, outer.width(),
                                                outer.height()),
                                icon, this);
            painter.setFont(selected ? bold : plain);
            painter.setPen(selected ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color87(this));
            const QRectF label(box.left(), box.top() + 4 + outer.height() + 4, box.width(), box.bottom());
            painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                             QFontMetricsF(painter.font()).elidedText(subs_[i].shortname(), Qt::ElideRight, box.width()));
            // The ring needs both conditions: a bubble opened by mouse shows none until an arrow
            // key is used, and one without focus shows none at all.
            if (i == current_ && keyboardFocus_ && hasFocus()) {
                QPainterPath ring;
                ring.addRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
                FocusRing::paint(painter, ring, this);
            }
        }
        painter.restore();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int count = int(subs_.size());
        int next = current_;
        switch (event->key()) {
        case Qt::Key_Escape:
            choose(std::nullopt);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // With an empty list count is 0 while current_ is still 0, so this check keeps
            // subs_[0] from being read.
            if (current_ >= 0 && current_ < count)
                choose(subs_[current_].tid);
            return;
        case Qt::Key_Left:
            next = current_ - 1;
            break;
        case Qt::Key_Right:
            next = current_ + 1;
            break;
        case Qt::Key_Up:
            next = current_ - columns_;
            break;
        case Qt::Key_Down:
            next = current_ < 0 ? 0 : current_ + columns_;
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count - 1;
            break;
        default:
            // Other keys are swallowed too, so digits typed while the bubble is open do not reach
            // the form behind it.
            event->accept();
            return;
        }
        event->accept();
        // A step past either end is ignored rather than wrapped. Down from index 3 with 5 columns
        // asks for 8, which does nothing when there are 7 entries.
        if (next >= 0 && next < count && next != current_) {
            current_ = next;
            keyboardFocus_ = true;
            // The marked entry stays inside the bubble.
            const QRectF box = entryRect(current_);
            // The arrow strip does not count as visible room, so an entry is scrolled until it
            // starts below it.
            const double top = bubble_.top() + kArrowHeight;
            if (box.top() < top)
                scroll_ -= top - box.top();
            else if (box.bottom() > bubble_.bottom())
                scroll_ += box.bottom() - bubble_.bottom();
            update();
        }
    }

    // The bubble is modal: Tab stays in it while it is open.
    bool focusNextPrevChild(bool next) override { return finished_ ? QWidget::focusNextPrevChild(next) : true; }

    // A release outside the bubble dismisses it; one inside it but between the entries does
    // nothing and leaves it open.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QPointF at = event->position();
        if (!bubble_.contains(at)) {
            choose(std::nullopt);
            return;
        }
        for (int i = 0; i < subs_.size(); ++i) {
            if (entryRect(i).contains(at)) {
                choose(subs_[i].tid);
                return;
            }
        }
    }

    void wheelEvent(QWheelEvent *event) override
    {
        const int rows = int((subs_.size() + columns_ - 1) / columns_);
        const double content = 2 * kPanelPadding + rows * entryHeight_ + std::max(0, rows - 1) * kRunSpacing;
        const double room = bubble_.height() - kArrowHeight;
        // A usual wheel notch of 120 moves the content by 30 pixels. Neither content nor room
        // includes the arrow strip, and when everything fits the upper limit is 0, so the entries
        // stay put.
        scroll_ = std::clamp(scroll_ - event->angleDelta().y() / 4.0, 0.0, std::max(0.0, content - room));
        update();
    }

private:
    QList<BillTypeBean> subs_;
    qint64 selectedTid_;
    double typeFontSize_;
    // Becomes null by itself when the host is destroyed, after which paintEvent falls back to the
    // full barrier.
    QPointer<QWidget> barrierHost_;
    std::function<void(std::optional<qint64>)> done_;
    QRectF bubble_;
    double entryHeight_ = 0;
    int columns_ = 1;
    double scroll_ = 0;
    // Set once the bubble has answered or been dismissed. It stays alive until deleteLater takes
    // effect, and during that time the flag blocks a second answer.
    bool finished_ = false;
    int current_ = 0;
    // Whether the marked entry is outlined: set when opened from the keyboard or at the first key
    // that moves the mark.
    bool keyboardFocus_ = false;
};

// The painted grid of one style at the width it is given.
class TypeGridCanvas : public QWidget
{
public:
    explicit TypeGridCanvas(BillEditTypeWidget *grid)
        : QWidget(grid)
        , grid_(grid)
    {
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        // The keyboard reaches the grid as one stop and walks it with the
        // arrow keys; Enter or Space picks the marked entry. A click picks
        // without taking the focus from the form's keypad.
        setFocusPolicy(Qt::TabFocus);
    }

    void relayout()
    {
        // Item rectangles depend on the width and the options, so this has to run after either
        // changes. A mark whose entry no longer exists is dropped right after.
        items_ = buildItems(width());
        if (currentIndex() < 0)
            current_.reset();
        double bottom = 0;
        for (const GridItem &item : items_)
            bottom = std::max(bottom, item.rect.bottom());
        const int height = qCeil(bottom + 8);
        // The minimum height gives the scroll area its range. Changing it can resize the canvas,
        // which calls relayout again, so an unchanged height is left alone.
        if (height != minimumHeight())
            setMinimumHeight(height);
        update();
    }

    const std::vector<GridItem> &items() const { return items_; }

    // Style 0 gives plain cells with a bubble, style 1 cells with a panel opened between the rows,
    // and any other value the two-column cards.
    std::vector<GridItem> buildItems(double width) const
    {
        const BillEditTypeWidget::Options &options = grid_->options_;
        if (options.typeChooseStyle == 0)
            return normalItems(width);
        if (options.typeChooseStyle == 1)
            return inlineItems(width);
        return flowItems(width);
    }

    // Asks the type manager rather than options_.types, so the selection can be resolved even if
    // the list shown does not hold it.
    BillTypeBean selectedType() const
    {
        return BillTypeManager::instance().typeOfTid(grid_->options_.selectedTid);
    }

    bool customFont() const { return !FontManager::instance().font().isEmpty(); }

    std::vector<GridItem> normalItems(double width) const
    {
        std::vector<GridItem> items;
        const auto &options = grid_->options_;
        const BillEditTypeWidget::Columns columns = BillEditTypeWidget::normalColumns(width);
        // No columns means there is no width yet. Going on would leave the loop below with a step
        // of 0 that never ends.
        if (columns.count == 0)
            return items;
        const double scale = pcSetting().fontScale;
        const QFont plain = labelFont(BillEditTypeWidget::scaleFontSize(14, options.typeFontSize) * scale, 400);
        const QFont small = labelFont(BillEditTypeWidget::scaleFontSize(12, options.typeFontSize) * scale, 700);
        const BillTypeBean selected = selectedType();
        const QList<BillTypeBean> entries = grid_->fatherTypes();
        double top = 0;
        // One pass per row: with 7 entries and 5 columns the first pass takes indices 0 to 4 and
        // the second 5 and 6.
        for (int start = 0; start < entries.size(); start += columns.count) {
            double rowHeight = 0;
            const qsizetype first = items.size();
            for (int i = start; i < std::min<qsizetype>(entries.size(), start + columns.count); ++i) {
                GridItem item;
                item.type = entries[i];
                const qint64 tid = entries[i].tid.value_or(0);
                // A father's cell also lights up when one of its sub-types is the selected type.
                item.selected = selected.tid && (tid == *selected.tid || tid == selected.fatherTid.value_or(0));
                item.badge = !grid_->sonTypes(tid).isEmpty();
                double labelHeight = lineHeight(plain, customFont());
                if (item.selected && selected.fatherTid.value_or(0) >= 1) {
                    const BillTypeBean father = BillTypeManager::instance().typeOfTid(*selected.fatherTid);
                    // The cell borrows the sub-type's icon and name but keeps its own tid, so a
                    // tap still opens the father's sub-types.
                    item.type.icon = selected.icon;
                    item.type.extend1 = selected.extend1;
                    item.type.name = selected.name;
                    item.lines = BillEditTypeWidget::selectedSubLabel(father.shortname(), selected.shortname());
                    if (item.lines.size() > 1)
                        labelHeight += lineHeight(small, customFont());
                } else {
                    item.lines = {entries[i].shortname()};
                }
                item.rect = QRectF((i - start) * columns.cellWidth, top, columns.cellWidth, 4 + 44 + 4 + labelHeight + 4);
                rowHeight = std::max(rowHeight, item.rect.height());
                items.push_back(item);
            }
            // A two-line label makes its cell taller; the whole row takes that height so the next
            // row starts on one level.
            for (qsizetype k = first; k < qsizetype(items.size()); ++k)
                items[k].rect.setHeight(rowHeight);
            top += rowHeight + kRunSpacing;
        }
        return items;
    }

    std::vector<GridItem> inlineItems(double width) const
    {
        std::vector<GridItem> items;
        const auto &options = grid_->options_;
        // The inline style keeps a margin of 5 on each side. Cells and panels are placed in the
        // inner width and shifted by 5.
        const double inner = width - 10;
        const BillEditTypeWidget::Columns columns = BillEditTypeWidget::inlineColumns(width);
        if (columns.count == 0)
            return items;
        const QFont plain = labelFont(BillEditTypeWidget::scaleFontSize(14, options.typeFontSize), 500);
        const double cellHeight = 4 + 50 + 4 + lineHeight(plain, customFont()) + 4;
        const QList<BillTypeBean> entries = grid_->fatherTypes();
        const std::optional<int> panelAt = panelIndexFor(width);
        const int chosen = chosenIndex().value_or(-1);
        int column = 0;
        double top = 0;
        const auto addPanel = [&] {
            // A panel after the last entry may follow a half-filled row. Closing that row first
            // keeps the panel from covering its cells.
            if (column != 0) {
                top += cellHeight + kRunSpacing;
                column = 0;
            }
            const BillTypeBean &entry = entries[chosen];
            const qint64 tid = entry.tid.value_or(0);
            const QList<BillTypeBean> subs = tid == kRecentTypeTid ? grid_->recent_ : grid_->sonTypes(tid);
            // The middle of the chosen cell's column: index 6 with 5 columns of 80 is column 1, so
            // the arrow points at 80 + 40 = 120.
            const double arrowX = (chosen % columns.count) * columns.cellWidth + columns.cellWidth / 2.0;
            const BillEditTypeWidget::PanelPlace place = BillEditTypeWidget::panelPlace(inner, int(subs.size()), arrowX);
            // At least one per row, as the row count below divides by it.
            const int perRow = std::max(1, int((place.width - 2 * kPanelPadding) / kEntryWidth));
            const QFont entryFont = labelFont(BillEditTypeWidget::scaleFontSize(12, options.typeFontSize), 400);
            // Room for two label lines is kept for each entry because paintPanelEntry wraps long
            // names.
            const double entryHeight = 4 + 50 + 4 + 2 * lineHeight(entryFont, customFont()) + 4;
            const int rows = int((subs.size() + perRow - 1) / perRow);
            GridItem panel;
            panel.kind = GridItem::Kind::panel;
            panel.rect = QRectF(5 + place.left, top, place.width,
                                kArrowHeight + 2 * kPanelPadding + rows * entryHeight + std::max(0, rows - 1) * kRunSpacing);
            panel.arrowX = place.arrowX;
            items.push_back(panel);
            // Entries centred in the panel, row by row.
            for (int k = 0; k < subs.size(); ++k) {
                const int row = k / perRow;
                // The last row may be shorter and is centred by its own count: with 7 entries at 5
                // per row, row 1 holds 2.
                const int inRow = int(std::min<qsizetype>(perRow, subs.size() - row * perRow));
                const double rowLeft = panel.rect.left() + (panel.rect.width() - inRow * kEntryWidth) / 2;
                GridItem entryItem;
                entryItem.kind = GridItem::Kind::panelEntry;
                entryItem.type = subs[k];
                entryItem.selected = subs[k].tid.value_or(0) == options.selectedTid;
                entryItem.lines = {subs[k].shortname()};
                entryItem.rect = QRectF(rowLeft + (k % perRow) * kEntryWidth,
                                        panel.rect.top() + kArrowHeight + kPanelPadding + row * (entryHeight + kRunSpacing),
                                        kEntryWidth, entryHeight);
                items.push_back(entryItem);
            }
            // Cells after the panel continue in a fresh row under it; column is already 0 at this
            // point.
            top = panel.rect.bottom() + kRunSpacing;
        };
        for (int i = 0; i < entries.size(); ++i) {
            // The insert index is the first cell of the row after the chosen one, so the panel
            // goes in before that cell is placed.
            if (panelAt && *panelAt == i && chosen >= 0)
                addPanel();
            GridItem item;
            item.type = entries[i];
            const qint64 tid = entries[i].tid.value_or(0);
            // Unlike the normal style, a father is not lit for a selected sub-type; the sub-type
            // is marked in the panel instead.
            item.selected = tid > 0 && tid == options.selectedTid;
            item.badge = tid == kRecentTypeTid ? !grid_->recent_.isEmpty() : !grid_->sonTypes(tid).isEmpty();
            item.lines = {entries[i].shortname()};
            item.rect = QRectF(5 + column * columns.cellWidth, top, columns.cellWidth, cellHeight);
            items.push_back(item);
            if (++column == columns.count) {
                column = 0;
                top += cellHeight + kRunSpacing;
            }
        }
        // When the chosen cell is in the last row the insert index equals the number of entries,
        // which the loop never reaches.
        if (panelAt && *panelAt >= entries.size() && chosen >= 0)
            addPanel();
        return items;
    }

    // The index of the first top-level entry the inline panel belongs to.
    std::optional<int> chosenIndex() const
    {
        const auto &options = grid_->options_;
        // A tid of zero or below means nothing is chosen, apart from the recent entry, which can
        // have a panel of its own.
        if (options.selectedTid <= 0 && options.selectedTid != kRecentTypeTid)
            return std::nullopt;
        const BillTypeBean selected = selectedType();
        const QList<BillTypeBean> entries = grid_->fatherTypes();
        for (int i = 0; i < entries.size(); ++i) {
            const qint64 tid = entries[i].tid.value_or(0);
            // The entry matches directly or as the father of the selected sub-type, so the panel
            // stays open after one of its entries is picked.
            if (tid == options.selectedTid || (selected.tid && tid == selected.fatherTid.value_or(0)))
                return i;
        }
        return std::nullopt;
    }

    std::optional<int> panelIndexFor(double width) const
    {
        const std::optional<int> index = chosenIndex();
        if (!index)
            return std::nullopt;
        const BillEditTypeWidget::Columns columns = BillEditTypeWidget::inlineColumns(width);
        const QList<BillTypeBean> entries = grid_->fatherTypes();
        const qint64 tid = entries[*index].tid.value_or(0);
        const QList<BillTypeBean> subs = tid == kRecentTypeTid ? grid_->recent_ : grid_->sonTypes(tid);
        // An entry without sub-types opens no panel, so the cells run on without a break.
        if (subs.isEmpty())
            return std::nullopt;
        const int perRow = std::max(1, int((width - 10) / columns.cellWidth));
        return BillEditTypeWidget::panelInsertIndex(*index, perRow, int(entries.size()));
    }

    std::vector<GridItem> flowItems(double width) const
    {
        std::vector<GridItem> items;
        const auto &options = grid_->options_;
        const double cardWidth = (width - kFlowGap) / 2;
        // Each card pads its content by 10 on both sides, so nothing would be left to draw in at
        // this width.
        if (cardWidth <= 20)
            return items;
        const int headerIcon = BillEditTypeWidget::scaleFontSize(36, options.typeFontSize);
        const int chipIcon = BillEditTypeWidget::scaleFontSize(20, options.typeFontSize);
        const QFont chipFont = labelFont(BillEditTypeWidget::scaleFontSize(14, options.typeFontSize), 400);
        // The taller of icon and text line decides the height, with 4 above and below.
        const double chipHeight = std::max<double>(chipIcon, lineHeight(chipFont, customFont())) + 8;
        const BillTypeBean selected = selectedType();
        double columnBottom[2] = {0, 0};
        for (const BillTypeBean &entry : grid_->fatherTypes()) {
            // The next card goes under the shorter column, and to the left one on a tie. With
            // bottoms at 120 and 80 it goes right.
            const int column = columnBottom[1] < columnBottom[0] ? 1 : 0;
            const double left = column * (cardWidth + kFlowGap);
            const double top = columnBottom[column];
            const qint64 tid = entry.tid.value_or(0);
            GridItem header;
            header.kind = GridItem::Kind::header;
            header.type = entry;
            // The header is lit for its own type and for a selected sub-type; the recent header is
            // always lit.
            header.selected = tid == options.selectedTid
                || (selected.fatherTid.value_or(0) > 0 && selected.fatherTid == tid) || tid == kRecentTypeTid;
            header.lines = {entry.shortname()};
            header.rect = QRectF(left + 10, top + 10, cardWidth - 20, std::max(headerIcon, 30));
            double y = header.rect.bottom() + 8;
            double x = left + 10;
            std::vector<GridItem> chips;
            const QList<BillTypeBean> subs = tid == kRecentTypeTid ? grid_->recent_ : grid_->sonTypes(tid);
            for (const BillTypeBean &sub : subs) {
                const double textWidth = QFontMetricsF(chipFont).horizontalAdvance(sub.shortname());
                // Left padding, icon, gap, text and right padding, as paintChip places them. A
                // name too long for the card is capped here and elided when painted.
                const double chipWidth = std::min(cardWidth - 20, 8 + chipIcon + 4 + textWidth + 10);
                // A chip moves to the next line unless it is the first on its line, which prevents
                // an empty line. In a card 200 wide, a chip of 90 after one of 100 would end at
                // 204, past the limit of 190.5, and wraps.
                if (x + chipWidth > left + cardWidth - 10 + 0.5 && x > left + 10) {
                    x = left + 10;
                    y += chipHeight + 6;
                }
                GridItem chip;
                chip.kind = GridItem::Kind::chip;
                chip.type = sub;
                chip.selected = sub.tid.value_or(0) == options.selectedTid;
                chip.lines = {sub.shortname()};
                chip.rect = QRectF(x, y, chipWidth, chipHeight);
                chips.push_back(chip);
                x += chipWidth + 4;
            }
            // The card's height is known only once its chips are placed, yet it is added to the
            // list first so that it is painted beneath them.
            const double bottom = chips.empty() ? header.rect.bottom() + 10 : chips.back().rect.bottom() + 10;
            GridItem card;
            card.kind = GridItem::Kind::card;
            card.type = entry;
            card.rect = QRectF(left, top, cardWidth, bottom - top);
            items.push_back(card);
            items.push_back(header);
            items.insert(items.end(), chips.begin(), chips.end());
            columnBottom[column] = bottom + kFlowGap;
        }
        return items;
    }

    // The entry the keyboard marks, as an index into the items; -1 for none.
    int currentIndex() const
    {
        if (!current_)
            return -1;
        // The mark is found again by kind and tid because indices change with every rebuild.
        for (int i = 0; i < int(items_.size()); ++i) {
            if (takesKeyboard(items_[i]) && items_[i].kind == current_->first
                && items_[i].type.tid.value_or(0) == current_->second)
                return i;
        }
        return -1;
    }

    // Marks the item at `index` and brings it into view.
    void markItem(int index)
    {
        // The index must be valid, so callers check for -1 first.
        const GridItem &item = items_[index];
        current_ = {item.kind, item.type.tid.value_or(0)};
        const QPoint centre = item.rect.center().toPoint();
        // The margins are half the item's size plus 4, so the whole item comes into view and not
        // just its centre.
        grid_->scroll_->ensureVisible(centre.x(), centre.y(), int(item.rect.width() / 2) + 4,
                                      int(item.rect.height() / 2) + 4);
        update();
    }

    // Lets the grid show the ring after giving focus back by code. It has to be called after
    // setFocus, because focusInEvent sets the same flag from the focus reason.
    void setKeyboardFocusShown(bool shown)
    {
        keyboardFocus_ = shown;
        update();
    }

    bool showsFocusRing() const { return keyboardFocus_ && hasFocus(); }

protected:
    // What a press of Enter can act on: not the cards and panels under the
    // entries, nor the recent header of the flow style that picks nothing.
    static bool takesKeyboard(const GridItem &item)
    {
        switch (item.kind) {
        case GridItem::Kind::cell:
        case GridItem::Kind::panelEntry:
        case GridItem::Kind::chip:
            return true;
        case GridItem::Kind::header:
            return item.type.tid.value_or(0) != kRecentTypeTid;
        default:
            return false;
        }
    }

    QList<int> keyboardItems() const
    {
        // Indices in layout order, which is also the order Left and Right walk in.
        QList<int> indices;
        for (int i = 0; i < int(items_.size()); ++i) {
            if (takesKeyboard(items_[i]))
                indices.append(i);
        }
        return indices;
    }

    // The nearest entry in the row below (or above) the marked one.
    int verticalNeighbour(int from, bool down) const
    {
        const QRectF origin = items_[from].rect;
        int best = -1;
        double bestRow = 0;
        double bestDistance = 0;
        for (int i : keyboardItems()) {
            const QRectF rect = items_[i].rect;
            // The half pixel absorbs rounding between rows whose edges meet.
            const bool beyond = down ? rect.top() >= origin.bottom() - 0.5 : rect.bottom() <= origin.top() + 0.5;
            if (!beyond)
                continue;
            // Negated for the way up so that a smaller value is nearer in both directions: bottoms
            // at 160 and 80 become -160 and -80, and the row at 160 wins.
            const double row = down ? rect.top() : -rect.bottom();
            const double distance = std::abs(rect.center().x() - origin.center().x());
            // The nearer row wins first; only within the same row does the horizontal distance
            // between centres decide. With no row beyond, the result stays -1.
            if (best < 0 || row < bestRow - 0.5 || (std::abs(row - bestRow) <= 0.5 && distance < bestDistance)) {
                best = i;
                bestRow = row;
                bestDistance = distance;
            }
        }
        return best;
    }

    void focusInEvent(QFocusEvent *event) override
    {
        keyboardFocus_ = FocusRing::isKeyboardReason(event->reason());
        // On a first visit, or when the marked entry is gone, the mark starts at the selected
        // entry, or at the first one if none is selected.
        if (currentIndex() < 0) {
            const QList<int> entries = keyboardItems();
            int start = entries.isEmpty() ? -1 : entries.first();
            for (int i : entries) {
                if (items_[i].selected) {
                    start = i;
                    break;
                }
            }
            if (start >= 0)
                markItem(start);
        } else if (keyboardFocus_) {
            // Coming back by keyboard scrolls the old mark into view again; focus gained another
            // way leaves the scroll position alone.
            markItem(currentIndex());
        }
        update();
        QWidget::focusInEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        keyboardFocus_ = false;
        update();
        QWidget::focusOutEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const QList<int> entries = keyboardItems();
        const int current = currentIndex();
        // Without a mark this is -1, since no keyboard item has that index; the Left and Right
        // cases rely on it.
        const qsizetype at = entries.indexOf(current);
        int next = -1;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            event->accept();
            if (current >= 0) {
                // Copied because the tap may lead the owner to call setOptions, which replaces
                // items_ while the item is still in use.
                const GridItem item = items_[current];
                tap(item, true);
            }
            return;
        case Qt::Key_Left:
            next = at > 0 ? entries[at - 1] : -1;
            break;
        case Qt::Key_Right:
            // With nothing marked yet, Right starts at the first entry, while Left does nothing.
            next = at >= 0 && at + 1 < entries.size() ? entries[at + 1] : at < 0 && !entries.isEmpty() ? entries[0] : -1;
            break;
        case Qt::Key_Up:
            next = current >= 0 ? verticalNeighbour(current, false) : -1;
            break;
        case Qt::Key_Down:
            // Down also enters the grid at the first entry when none is marked; an empty grid
            // gives -1 and nothing moves.
            next = current >= 0 ? verticalNeighbour(current, true) : entries.value(0, -1);
            break;
        case Qt::Key_Home:
            next = entries.value(0, -1);
            break;
        case Qt::Key_End:
            next = entries.isEmpty() ? -1 : entries.last();
            break;
        default:
            // Digits and the rest go on to the form around the grid.
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        // At an edge next is -1: the key is still consumed, but the mark stays where it is.
        if (next >= 0) {
            keyboardFocus_ = true;
            markItem(next);
        }
    }

    // The number of columns depends on the width, so each resize lays the items out anew.
    void resizeEvent(QResizeEvent *) override { relayout(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto &options = grid_->options_;
        const QColor foreground = ZyContextExtensions::foregroundColor(this);
        const QColor text = ZyContextExtensions::color87(this);
        for (const GridItem &item : items_) {
            switch (item.kind) {
            case GridItem::Kind::cell:
                paintCell(painter, item, options.typeChooseStyle == 0 ? 44 : 50, foreground, text);
                break;
            case GridItem::Kind::panel: {
                // The arrow position differs per panel, as it points up at the middle of the
                // chosen cell.
                const BillArrowClipper clipper(5, item.arrowX, kArrowHeight);
                painter.fillPath(clipper.getClip(item.rect.size()).translated(item.rect.topLeft()),
                                 ZyContextExtensions::popupBackgroundColor(this));
                break;
            }
            case GridItem::Kind::panelEntry:
                paintPanelEntry(painter, item, foreground, text);
                break;
            case GridItem::Kind::card: {
                painter.setPen(Qt::NoPen);
                painter.setBrush(ZyContextExtensions::popupBackgroundColor(this));
                painter.drawRoundedRect(item.rect, 8, 8);
                break;
            }
            case GridItem::Kind::header:
                paintHeader(painter, item, foreground, text);
                break;
            case GridItem::Kind::chip:
                paintChip(painter, item, foreground, text);
                break;
            }
        }
        // Painted after all items so that no neighbouring card or chip covers the ring.
        const int current = currentIndex();
        if (showsFocusRing() && current >= 0) {
            const QRectF box = items_[current].rect.adjusted(1, 1, -1, -1);
            // Chips have fully round ends, and the ring follows them.
            const double radius = items_[current].kind == GridItem::Kind::chip ? box.height() / 2 : 8;
            QPainterPath ring;
            ring.addRoundedRect(box, radius, radius);
            FocusRing::paint(painter, ring, this);
        }
    }

    void paintCell(QPainter &painter, const GridItem &item, double iconSize, const QColor &foreground,
                   const QColor &text) const
    {
        const auto &options = grid_->options_;
        BillTypeIcon::Options icon;
        icon.type = item.type;
        icon.selected = item.selected;
        icon.size = iconSize;
        const QSizeF outer = BillTypeIcon::outerSize(icon);
        const QRectF iconRect(item.rect.center().x() - outer.width() / 2, item.rect.top() + 4, outer.width(),
                              outer.height());
        BillTypeIcon::paint(painter, iconRect, icon, this);
        if (item.badge) {
            // The disc of 14 sits over the icon's lower right corner and reaches 2 pixels past it
            // on both sides.
            const QRectF badge(iconRect.right() - 12, iconRect.bottom() - 12, 14, 14);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ZyContextExtensions::isDarkAt(this) ? QColor(0x5A, 0x5A, 0x5A) : QColor(0xC8, 0xC8, 0xC8));
            painter.drawEllipse(badge);
            AppIcons::paint(painter, badge, AppIcon::moreHoriz, Qt::white, 12);
        }
        const bool normal = options.typeChooseStyle == 0;
        // Only the normal style follows the interface font scale. normalItems measures with the
        // same factor, and the two must agree or labels no longer fit their cells.
        const double scale = normal ? pcSetting().fontScale : 1.0;
        const int weight = item.selected ? (normal ? 700 : 500) : 400;
        const QFont first = labelFont(BillEditTypeWidget::scaleFontSize(14, options.typeFontSize) * scale, weight);
        painter.setPen(item.selected ? foreground : text);
        double y = iconRect.bottom() + 4;
        // The first line uses the larger size. A second line exists only when selectedSubLabel
        // split father and sub-type, and it is written smaller.
        for (int line = 0; line < item.lines.size(); ++line) {
            const QFont font = line == 0
                ? first
                : labelFont(BillEditTypeWidget::scaleFontSize(12, options.typeFontSize) * scale, weight);
            painter.setFont(font);
            const double height = lineHeight(font, customFont());
            painter.drawText(QRectF(item.rect.left(), y, item.rect.width(), height), Qt::AlignCenter,
                             QFontMetricsF(font).elidedText(item.lines[line], Qt::ElideRight, item.rect.width()));
            y += height;
        }
    }

    void paintPanelEntry(QPainter &painter, const GridItem &item, const QColor &foreground, const QColor &text) const
    {
        const auto &options = grid_->options_;
        BillTypeIcon::Options icon;
        icon.type = item.type;
        icon.selected = item.selected;
        icon.size = 50;
        const QSizeF outer = BillTypeIcon::outerSize(icon);
        const QRectF iconRect(item.rect.center().x() - outer.width() / 2, item.rect.top() + 4, outer.width(),
                              outer.height());
        BillTypeIcon::paint(painter, iconRect, icon, this);
        // Two lines at 12, shrinking to 10 when the name does not fit them.
        const QRectF label(item.rect.left() + 2, iconRect.bottom() + 4, item.rect.width() - 4,
                           item.rect.bottom() - iconRect.bottom() - 4);
        // Tries one pixel less each round and stops when the wrapped name fits two lines. With a
        // type font size of 14 that is 12, 11, then 10, which is taken even if the name still does
        // not fit, so the loop always ends.
        for (int size = BillEditTypeWidget::scaleFontSize(12, options.typeFontSize);; --size) {
            const QFont font = labelFont(size, 400);
            const QRectF needed = QFontMetricsF(font).boundingRect(label, Qt::TextWordWrap | Qt::AlignHCenter,
                                                                   item.lines.value(0));
            if (needed.height() <= 2 * lineHeight(font, customFont()) + 0.5
                || size <= BillEditTypeWidget::scaleFontSize(10, options.typeFontSize)) {
                painter.setFont(font);
                break;
            }
        }
        painter.setPen(item.selected ? foreground : text);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item.lines.value(0));
    }

    void paintHeader(QPainter &painter, const GridItem &item, const QColor &foreground, const QColor &text) const
    {
        const auto &options = grid_->options_;
        BillTypeIcon::Options icon;
        icon.type = item.type;
        icon.selected = item.selected;
        icon.size = BillEditTypeWidget::scaleFontSize(36, options.typeFontSize);
        icon.decoration = 2;
        const QSizeF outer = BillTypeIcon::outerSize(icon);
        const QRectF iconRect(item.rect.left(), item.rect.center().y() - outer.height() / 2, outer.width(),
                              outer.height());
        BillTypeIcon::paint(painter, iconRect, icon, this);
        const QFont font = labelFont(BillEditTypeWidget::scaleFontSize(15, options.typeFontSize), 600);
        painter.setFont(font);
        // The recent header is always marked selected, but its title keeps the plain text colour
        // because only real types have a tid of 1 or more.
        painter.setPen(item.selected && item.type.tid.value_or(0) >= 1 ? foreground : text);
        const double left = iconRect.right() + BillEditTypeWidget::scaleFontSize(6, options.typeFontSize);
        const QRectF label(left, item.rect.top(), item.rect.right() - left, item.rect.height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font).elidedText(item.lines.value(0), Qt::ElideRight, label.width()));
    }

    void paintChip(QPainter &painter, const GridItem &item, const QColor &foreground, const QColor &text) const
    {
        const auto &options = grid_->options_;
        // The selected chip is filled with the foreground colour at 15 percent, so the text in the
        // full colour stays readable on it.
        QColor fill = foreground;
        fill.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.selected ? fill : ZyContextExtensions::buttonBackground(this));
        painter.drawRoundedRect(item.rect, item.rect.height() / 2, item.rect.height() / 2);
        BillTypeIcon::Options icon;
        icon.type = item.type;
        icon.size = BillEditTypeWidget::scaleFontSize(20, options.typeFontSize);
        icon.decoration = 0;
        const QRectF iconRect(item.rect.left() + 8, item.rect.center().y() - icon.size / 2, icon.size, icon.size);
        BillTypeIcon::paint(painter, iconRect, icon, this);
        const QFont font = labelFont(BillEditTypeWidget::scaleFontSize(14, options.typeFontSize),
                                     item.selected ? 600 : 400);
        painter.setFont(font);
        painter.setPen(item.selected ? foreground : text);
        // Mirrors the width built in flowItems: 10 was added after the text and 8 is left free
        // here, so the label has 2 pixels more than the measured text.
        const QRectF label(iconRect.right() + 4, item.rect.top(), item.rect.right() - 8 - iconRect.right() - 4,
                           item.rect.height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font).elidedText(item.lines.value(0), Qt::ElideRight, label.width()));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Chips and panel entries lie over their cards: the last hit wins.
        const GridItem *hit = nullptr;
        for (const GridItem &item : items_) {
            // Cards and panels are only backgrounds, so a click on their empty space picks
            // nothing.
            if (item.rect.contains(event->position()) && item.kind != GridItem::Kind::card
                && item.kind != GridItem::Kind::panel)
                hit = &item;
        }
        if (hit)
            tap(*hit);
    }

public:
    // The one place where mouse, keyboard and tapCell turn an item into an action, so the three
    // behave alike.
    void tap(const GridItem &item, bool byKeyboard = false)
    {
        const auto &options = grid_->options_;
        const qint64 tid = item.type.tid.value_or(0);
        switch (item.kind) {
        case GridItem::Kind::panelEntry:
        case GridItem::Kind::chip:
            grid_->report(tid);
            return;
        case GridItem::Kind::header:
            // The settings header opens the type pages and a real type reports itself; the recent
            // header does neither.
            if (tid == kSettingsTypeTid)
                grid_->onCustomTypeTap();
            else if (tid > 0)
                grid_->report(tid);
            return;
        case GridItem::Kind::cell:
            break;
        default:
            return;
        }
        if (tid == kSettingsTypeTid) {
            grid_->onCustomTypeTap();
            return;
        }
        if (options.typeChooseStyle == 0) {
            const QList<BillTypeBean> subs = tid == kRecentTypeTid ? grid_->recent_ : grid_->sonTypes(tid);
            if (!subs.isEmpty()) {
                // The father is not reported yet. Its tid follows from finishBubble if the bubble
                // is dismissed without a choice.
                grid_->openBubble(item.type, subs, item.rect, byKeyboard);
                return;
            }
            grid_->report(tid);
            return;
        }
        // The inline style reports the recent entry as well: once the owner hands that tid back as
        // the selection, chosenIndex finds it and its panel opens.
        if (tid > 0 || tid == kRecentTypeTid)
            grid_->report(tid);
    }

private:
    BillEditTypeWidget *grid_;
    std::vector<GridItem> items_;
    // The marked entry by its kind and tid, so that it outlives a relayout.
    std::optional<std::pair<GridItem::Kind, qint64>> current_;
    bool keyboardFocus_ = false;
};

BillEditTypeWidget::BillEditTypeWidget(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    // The canvas is the grid's one keyboard stop, not the area around it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The canvas then takes the viewport's width, and its minimum height alone decides how far the
    // area scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_ = new TypeGridCanvas(this);
    setSeeThroughWidget(scroll_, canvas_);
    layout->addWidget(scroll_);
    // Fills recent_ and lays the canvas out. It has to come last, as setOptions uses canvas_.
    setOptions(options_);
}

BillEditTypeWidget::~BillEditTypeWidget()
{
    // The bubble is a child of the window, not of this widget, and its callback holds this
    // pointer. It must not outlive the grid with that callback still armed.
    if (bubble_)
        bubble_->dismissQuietly();
}

void BillEditTypeWidget::setOptions(Options options)
{
    options_ = std::move(options);
    // Cleared first, so switching showRecent off leaves no old entries behind.
    recent_.clear();
    if (options_.showRecent) {
        const std::optional<QString> sBid = options_.book ? options_.book->sBid : std::nullopt;
        const std::optional<QString> subset = options_.book ? options_.book->types : std::nullopt;
        recent_ = BillTypeManager::instance().offenUseList(options_.income, sBid, subset);
    }
    // Has to follow the refill of recent_, because the layout reads both the options and that
    // list.
    canvas_->relayout();
}

BillEditTypeWidget::Columns BillEditTypeWidget::normalColumns(double width)
{
    if (width <= 0)
        return {};
    // A width of 500 fits 7 columns of 71, leaving 3 pixels free at the right. A width of 300 fits
    // only 4 of the minimum width, so 5 columns of 60 are used.
    const int count = std::max(kMinColumns, int(std::floor(width / kMinCell)));
    return {count, int(std::floor(width / count))};
}

BillEditTypeWidget::Columns BillEditTypeWidget::inlineColumns(double width)
{
    // Takes off the margin of 5 on each side; a width of 10 or less therefore gives no columns.
    return normalColumns(width - 10);
}

int BillEditTypeWidget::panelInsertIndex(int index, int perRow, int count)
{
    const int rows = std::max(1, perRow);
    // The end of the row that holds index, limited to the number of entries. Index 6 with 5 per
    // row gives 10 out of 12 entries, but 8 when there are only 8.
    return std::min(rows * (index / rows + 1), count);
}

BillEditTypeWidget::PanelPlace BillEditTypeWidget::panelPlace(double available, int entries, double arrowX)
{
    const int perRow = std::max(0, int(std::floor((available - 2 * kPanelPadding) / kEntryWidth)));
    // Few entries get a narrow panel centred on the arrow and pushed back inside the available
    // width. With 400 available, 3 entries are 196 wide: an arrow at 40 gives left 0, and one at
    // 380 gives left 204 with the arrow at 176 inside the panel.
    if (entries < perRow) {
        const double width = entries * kEntryWidth + 2 * kPanelPadding;
        double left = arrowX - width / 2;
        if (left + width >= available)
            left = available - width;
        if (left < 0)
            left = 0;
        left = std::floor(left);
        return {left, width, arrowX - left};
    }
    // A full row takes the whole width except for what no further entry can use, split over both
    // sides. For 400 that is the remainder 24, so 12 per side and a panel 376 wide.
    const double margin = std::fmod(available - 2 * kPanelPadding, kEntryWidth) / 2;
    return {margin, available - 2 * margin, arrowX - margin};
}

int BillEditTypeWidget::scaleFontSize(double size, double typeFontSize)
{
    // Sizes are given for a type font size of 14 and rounded up: at 16, a 12 becomes 13.7 and so
    // 14.
    return int(std::ceil(typeFontSize * size / 14));
}

QStringList BillEditTypeWidget::selectedSubLabel(const QString &fatherName, const QString &subName)
{
    // Up to four characters together fit one line, joined by a dot. Names of 2 and 2 share a line;
    // 2 and 3 are split in two.
    if (fatherName.size() + subName.size() <= 4)
        return {fatherName + QStringLiteral("·") + subName};
    return {fatherName, subName};
}

QList<BillTypeBean> BillEditTypeWidget::fatherTypes() const
{
    QList<BillTypeBean> entries;
    if (options_.showRecent && !recent_.isEmpty())
        entries.append(ownEntry(kRecentTypeTid, translate(QStringLiteral("最近使用")), QStringLiteral("recent")));
    // Collected before the next loop, because a father may stand after its sub-types in the list.
    QSet<qint64> present;
    for (const BillTypeBean &type : options_.types) {
        if (type.tid)
            present.insert(*type.tid);
    }
    for (const BillTypeBean &type : options_.types) {
        // A sub-type whose father is not in the list would be unreachable, so it is shown at the
        // top level.
        if (isTopLevelType(type) || !present.contains(*type.fatherTid))
            entries.append(type);
    }
    if (options_.showCustom)
        entries.append(ownEntry(kSettingsTypeTid, translate(QStringLiteral("设置")), QStringLiteral("shezhi")));
    return entries;
}

QList<BillTypeBean> BillEditTypeWidget::sonTypes(qint64 tid) const
{
    // The recent entry has no children by fatherTid; its sub-types are the recently used list.
    if (tid == kRecentTypeTid)
        return recent_;
    QList<BillTypeBean> subs;
    for (const BillTypeBean &type : options_.types) {
        // The check on tid keeps top-level types, whose father tid may be 0, from turning up as
        // children of an entry without a tid.
        if (type.fatherTid && *type.fatherTid == tid && tid > 0)
            subs.append(type);
    }
    return subs;
}

BillTypePageRequest BillEditTypeWidget::typePageRequest(const std::optional<BillBookBean> &book, qint64 income)
{
    return {pageOf(book), book, income};
}

void BillEditTypeWidget::setTypePageOpener(TypePageOpener opener)
{
    // Replaces the opener for all grids; an empty one makes the settings entry only write a log
    // line.
    typePageOpener() = std::move(opener);
}

void BillEditTypeWidget::onCustomTypeTap()
{
    const BillTypePageRequest request = typePageRequest(options_.book, options_.income);
    if (typePageOpener())
        typePageOpener()(this, request);
    else
        logInfo(QStringLiteral("no bill-type pages to open"), QStringLiteral("BillEditTypeWidget"));
}

// Passes the pick on and keeps no state, so without onChanged a pick has no effect.
void BillEditTypeWidget::report(std::optional<qint64> tid) const
{
    if (options_.onChanged)
        options_.onChanged(tid);
}

void BillEditTypeWidget::openBubble(const BillTypeBean &entry, const QList<BillTypeBean> &subs,
                                    const QRectF &cellInCanvas, bool byKeyboard)
{
    // Closes an earlier bubble without a report, so at most one is open per grid.
    hideSubOverEntry();
    if (!isVisible() || !window())
        return;
    QWidget *host = window();
    // The bubble covers the window, so the cell's position is translated from the scrolled canvas
    // into window coordinates.
    const QPoint cellTop = canvas_->mapTo(host, cellInCanvas.topLeft().toPoint());
    const QPointF anchor(cellTop.x() + cellInCanvas.width() / 2.0, cellTop.y() + cellInCanvas.width());
    // Remembered for finishBubble, which reports this tid when the bubble closes without a choice.
    bubbleCellTid_ = entry.tid.value_or(0);
    bubble_ = new TypeSubBubble(host, subs, options_.selectedTid, options_.typeFontSize, anchor,
                                options_.dialogBarrierHost,
                                [this](std::optional<qint64> chosen) { finishBubble(chosen); });
    bubbleByKeyboard_ = byKeyboard;
    if (byKeyboard)
        bubble_->takeKeyboard();
    // The resize filter is installed once per window. If the grid has moved to another window
    // since the last bubble, the old one is released first.
    if (watchedWindow_ != host) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = host;
        host->installEventFilter(this);
    }
}

void BillEditTypeWidget::hideSubOverEntry()
{
    if (bubble_)
        bubble_->dismissQuietly();
    bubble_ = nullptr;
}

void BillEditTypeWidget::finishBubble(std::optional<qint64> chosen)
{
    // Cleared before anything else, as the bubble is about to delete itself and the report may
    // open another or destroy this widget.
    bubble_ = nullptr;
    // The keyboard goes back to the grid it came from.
    if (bubbleByKeyboard_ && canvas_->isVisible()) {
        // The order matters: setFocus runs focusInEvent, which may turn the ring off, and the next
        // call turns it on again.
        canvas_->setFocus(Qt::OtherFocusReason);
        canvas_->setKeyboardFocusShown(true);
    }
    bubbleByKeyboard_ = false;
    // A dismissed bubble still counts as choosing the father type. The report comes last because
    // the owner's callback may change or replace the grid.
    report(chosen ? chosen : std::optional<qint64>(bubbleCellTid_));
}

bool BillEditTypeWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A resized window closes the bubble and leaves the type as it was.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize)
        hideSubOverEntry();
    // The event is only observed; passing it on lets the window handle its own resize.
    return QWidget::eventFilter(watched, event);
}

std::optional<QRectF> BillEditTypeWidget::cellRect(qint64 tid) const
{
    // The rectangle is in canvas coordinates, not those of this widget, and the first item with
    // the tid wins if it appears more than once.
    for (const GridItem &item : canvas_->items()) {
        if ((item.kind == GridItem::Kind::cell || item.kind == GridItem::Kind::header
             || item.kind == GridItem::Kind::chip || item.kind == GridItem::Kind::panelEntry)
            && item.type.tid.value_or(0) == tid)
            return item.rect;
    }
    return std::nullopt;
}

void BillEditTypeWidget::tapCell(qint64 tid)
{
    for (const GridItem &item : canvas_->items()) {
        if (item.kind != GridItem::Kind::card && item.kind != GridItem::Kind::panel && item.type.tid.value_or(0) == tid) {
            // A copy, because the tap may have the layout rebuilt and end the item this loop
            // refers to.
            const GridItem copy = item;
            canvas_->tap(copy);
            return;
        }
    }
}

QList<qint64> BillEditTypeWidget::bubbleTids() const
{
    QList<qint64> tids;
    // The list is empty both with no bubble open and with a bubble that has no entries.
    if (bubble_) {
        for (const BillTypeBean &sub : bubble_->subs())
            tids.append(sub.tid.value_or(0));
    }
    return tids;
}

void BillEditTypeWidget::tapBubbleEntry(qint64 tid)
{
    // The tid goes through unchecked, so the caller should take it from bubbleTids. Without an
    // open bubble the call does nothing.
    if (bubble_)
        bubble_->choose(tid);
}

void BillEditTypeWidget::tapBubbleBarrier()
{
    // Same path as a click beside the bubble: the cell that opened it is reported.
    if (bubble_)
        bubble_->choose(std::nullopt);
}

std::optional<int> BillEditTypeWidget::panelIndex() const
{
    if (options_.typeChooseStyle != 1)
        return std::nullopt;
    // Computed from the canvas's present width, so the answer matches the last layout; empty when
    // no entry is chosen or it has no sub-types.
    return canvas_->panelIndexFor(canvas_->width());
}

QWidget *BillEditTypeWidget::canvas() const
{
    return canvas_;
}
