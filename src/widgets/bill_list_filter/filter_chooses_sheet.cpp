/*
 * Lets the user tick entries by id in painted lists of tags, accounts, members, merchants or
 * contacts, and hands the ticked ids back from a dialog. The base sheet owns the ticks and the
 * search text, a concrete sheet turns its manager's data into sections, and the view lays them
 * out, paints them and reports taps. Data flows from a manager's change signal through rebuild()
 * and buildSections() to the view's model and then to the sheet's heights. A tap goes the other
 * way, through toggle(), and comes back as a refresh of the check states alone. Model rows and
 * laid out cells are matched by position, so both must walk the same sections in the same order.
 */
#include "widgets/bill_list_filter/filter_chooses_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_display.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/bill_list_filter/filter_controls.h"
#include "widgets/cash_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_text_button.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kChooseTitleHeight = 28;
constexpr double kChooseCardPadding = 12;
constexpr double kChooseSectionGap = 12;
constexpr double kFilterTagChipHeight = 32;
constexpr double kFilterTagChipMinWidth = 50;
constexpr double kFilterCashBoxHeight = 36;
constexpr double kFilterAvatarRing = 44;
// The least height of the scrolling body, except that the minimum under Heights::content may be
// smaller. It also lifts the maximum, so a very low window can't push the maximum below it.
constexpr double kFilterMinBodyHeight = 200;
// Taken off the window's height before the 0.8 share is computed for Heights::windowInsets.
constexpr double kFilterDialogHeaderHeight = 56;

// Kept as source text and translated where a section title is built, so the title follows the
// language in use at that moment and not the one at program start.
const QString kFilterDefaultGroupName = QStringLiteral("默认分组");
const QString kFilterUnknownPicture = QStringLiteral("assets/images/unknow.png");
const QString kFilterDefaultUserPicture = QStringLiteral("assets/images/def_user.png");

QFont filterChooseFont(const QWidget *place, int size, QFont::Weight weight = QFont::Normal)
{
    return styledFont(place->font(), size, weight);
}

// The suffix " (book)" of a section that belongs to a shared book with a name.
QString sharedBookSuffix(const std::optional<QString> &sBid)
{
    if (!sBid || sBid->isEmpty())
        return QString();
    // A book that can't be found, or has no name, gives no suffix at all, so a title doesn't end
    // in empty brackets.
    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid);
    if (!book || book->name.isEmpty())
        return QString();
    return QStringLiteral(" (") + book->name + QLatin1Char(')');
}

// A missing sort counts as 0, and entries of equal sort keep their incoming order: sorts 2, none,
// 1, 0 come out as none, 0, 1, 2. The callers rely on this stability for entries they put in front
// or at the end beforehand.
template<class T> void stableSortBySort(QList<T> &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const T &a, const T &b) { return a.sort.value_or(0) < b.sort.value_or(0); });
}

FilterChoiceItem filterAvatarItem(qint64 id, const QString &name, std::optional<QString> image,
                                  std::optional<QString> defaultImage)
{
    FilterChoiceItem item;
    item.id = id;
    item.name = name;
    item.look = FilterChoiceItem::Look::avatar;
    item.avatar.image = std::move(image);
    item.avatar.defaultImage = std::move(defaultImage);
    item.avatar.text = name;
    // 40 is the avatar ring of 44 less 2 on each side, the same square the delegate paints the
    // picture into.
    item.avatar.width = 40;
    item.avatar.height = 40;
    return item;
}

} // namespace

// Ignores case and the blanks around the search text, so " Foo " matches "Seafood". A blank search
// matches every name, which is how the unfiltered list comes about.
bool filterNameMatchesSearch(const QString &name, const QString &search)
{
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || name.toLower().contains(needle);
}

// ---- the frame ----

FilterChooseSheet::FilterChooseSheet(const std::optional<QList<qint64>> &selectedIds, QString searchText,
                                     QWidget *parent)
    : QWidget(parent)
    , searchText_(std::move(searchText))
{
    // Duplicates are dropped and the first occurrence keeps its place: 5, 3, 5 becomes 5, 3.
    // toggle() needs this, since it removes one occurrence and a second one would leave the entry
    // ticked.
    for (const qint64 id : selectedIds.value_or(QList<qint64>())) {
        if (!selection_.contains(id))
            selection_.append(id);
    }
}

void FilterChooseSheet::toggle(qint64 id)
{
    // removeOne() tells whether the id was ticked, so one call both tests and unticks. A newly
    // ticked id goes to the end, which makes the selection's order the order of ticking.
    if (!selection_.removeOne(id))
        selection_.append(id);
    // The sheet's own view is brought up to date before the signal, so a listener finds ticks and
    // display in agreement.
    selectionUpdated();
    Q_EMIT selectionChanged();
}

// Drops every tick, including ids that the current search hides. The signal is sent even if
// nothing was ticked.
void FilterChooseSheet::clearSelected()
{
    selection_.clear();
    selectionUpdated();
    Q_EMIT selectionChanged();
}

// Only the shown entries change here. Ticks on entries that the new text hides stay in the
// selection and are still returned on confirming.
void FilterChooseSheet::setSearchText(const QString &text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    rebuild();
}

QWidget *makeFilterResetControl(std::function<void()> onTap, const QString &label)
{
    // An empty label stands for the translated default, so callers pass one only to replace it.
    FilterIconLabelButton::Look look;
    look.icon = AppIcon::refresh;
    auto *control = new FilterIconLabelButton(label.isEmpty() ? translate(QStringLiteral("重置")) : label, look,
                                              std::move(onTap));
    control->setObjectName(QStringLiteral("FilterResetControl"));
    return control;
}

QCoro::Task<std::optional<QList<qint64>>> showFilterChooseSheetDialog(QWidget *context, FilterChooseSheet *sheet,
                                                                      const QString &title, QWidget *titleWidget,
                                                                      QWidget *leading, double leadingWidth)
{
    // Both buttons hold a guarded pointer, because their callbacks could otherwise run on a sheet
    // that has been destroyed. With the sheet gone a tap does nothing.
    QPointer<FilterChooseSheet> guard(sheet);
    ZyDialogOptions options;
    options.title = title;
    options.titleWidget = titleWidget;
    // The reset control is made only when the caller brings no leading widget of its own.
    options.leading = leading ? leading : makeFilterResetControl([guard] {
        if (guard)
            guard->clearSelected();
    });
    options.leadingWidth = leadingWidth;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The selection is read when the button is tapped, not when the dialog is built, so it holds
    // the ticks as they are at that moment.
    auto *confirm = new ZyAppbarTextButton(new QLabel(translate(QStringLiteral("确定"))), [guard] {
        if (guard)
            closeZyDialog(guard, QVariant::fromValue(guard->selectedValues()));
    });
    confirm->setObjectName(QStringLiteral("FilterChooseConfirm"));
    options.actions = {confirm};
    // Suspends until the dialog is closed. No result gives nullopt, which differs from confirming
    // with nothing ticked: that gives an empty list. Callers must keep the two apart.
    const std::optional<QVariant> result = co_await showZyDialog(context, sheet, options);
    if (!result)
        co_return std::nullopt;
    // The type must be exactly the one the confirm button stored, as QVariant yields an empty list
    // for a type it can't convert.
    co_return result->value<QList<qint64>>();
}

// ---- the painted list ----

// The entries as rows, in the sections' order: each named as shown,
// described by its section and checked while ticked.
class FilterChoiceView::Model : public PaintedCellModel
{
public:
    Model(const FilterChooseSheet *sheet, QObject *parent)
        : PaintedCellModel(parent)
        , sheet_(sheet)
    {
    }

    // Flattens the sections into consecutive rows: sections of 3 and 2 items give rows 0 to 2 and
    // 3 to 4. A section without items adds no row, just as layOut() adds no cell for it.
    // References from itemAt() don't outlive this call.
    void reload(const QList<FilterChoiceSection> &sections)
    {
        beginResetModel();
        entries_.clear();
        for (const FilterChoiceSection &section : sections) {
            for (const FilterChoiceItem &item : section.items)
                entries_.append({item, section.title});
        }
        endResetModel();
    }
    const FilterChoiceItem &itemAt(int row) const { return entries_[row].item; }
    // Searches from the top, so the first row wins if an id occurs twice; -1 means the id is not
    // listed, for example because the search hides it.
    int rowOf(qint64 id) const
    {
        for (int row = 0; row < entries_.size(); ++row) {
            if (entries_[row].item.id == id)
                return row;
        }
        return -1;
    }
    // The ticks live in the sheet and are read on demand, so announcing the check state role is
    // enough. A model reset would also make the view lose its current row.
    void ticksChanged() { rowsChanged(0, int(entries_.size()) - 1, {Qt::CheckStateRole}); }

protected:
    int rows() const override { return int(entries_.size()); }
    Texts textsAt(int row) const override
    {
        const Entry &entry = entries_[row];
        return {entry.item.name, entry.section, sheet_->isTicked(entry.item.id)};
    }

private:
    struct Entry
    {
        FilterChoiceItem item;
        QString section;
    };
    const FilterChooseSheet *sheet_;
    QList<Entry> entries_;
};

namespace {

// An entry of a choice list in its look: a tag chip, an account box or an
// avatar; the hover wash under chips and boxes, the keyboard's ring around
// the entry's outline.
class FilterChoiceDelegate : public PaintedGridDelegate
{
public:
    using Entry = std::function<const FilterChoiceItem &(int row)>;
    FilterChoiceDelegate(Entry entry, const FilterChooseSheet *sheet, QWidget *view)
        : PaintedGridDelegate(view)
        , entry_(std::move(entry))
        , sheet_(sheet)
        , view_(view)
    {
    }

    void paintCell(QPainter &painter, const QRectF &rect, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        // A reference into the model's entries, good only until the next reload, so it must not be
        // kept beyond this paint.
        const FilterChoiceItem &item = entry_(index.row());
        const QWidget *view = view_;
        if (state.hovered && item.look != FilterChoiceItem::Look::avatar) {
            QPainterPath hover;
            hover.addRoundedRect(rect, 6, 6);
            painter.fillPath(hover, ZyContextExtensions::color12(view));
        }
        const bool ticked = sheet_->isTicked(item.id);
        const bool focused = state.focused;

        const QColor tint = ZyContextExtensions::tintColor(view);
        QPainterPath outline;
        switch (item.look) {
        case FilterChoiceItem::Look::tagChip: {
            outline.addRoundedRect(rect, 5, 5);
            // One darkened colour serves both states: it fills a ticked chip under white text, and
            // is the text colour of an unticked chip over a faint wash of the tag's own colour.
            const QColor base = ColorExt::darkenColor(item.color.value_or(tint));
            if (ticked) {
                painter.fillPath(outline, base);
                painter.setPen(Qt::white);
            } else {
                painter.fillPath(
                    outline,
                    ColorExt::withSafeOpacity(item.color.value_or(ZyContextExtensions::foregroundColor(view)), 0.1));
                painter.setPen(base);
            }
            painter.setFont(filterChooseFont(view, 14));
            // The text keeps 8 free on both sides, hence the 16 off the width for eliding. A chip
            // of the minimum width 50 leaves 34 for its name.
            painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                             QFontMetricsF(painter.font()).elidedText(item.name, Qt::ElideRight, rect.width() - 16));
            break;
        }
        case FilterChoiceItem::Look::cashBox: {
            outline.addRoundedRect(rect, 8, 8);
            painter.fillPath(
                outline, ticked ? ColorExt::withSafeOpacity(tint, 0.2) : ZyContextExtensions::buttonBackground(view));
            CashIconOptions icon;
            icon.cash = item.cash;
            icon.size = 20;
            // An icon of 20 placed 8 from the top is centred in the box height of 36.
            CashIcon::paint(painter, QRectF(rect.left() + 8, rect.top() + 8, 20, 20), icon);
            painter.setFont(filterChooseFont(view, 14));
            painter.setPen(ticked ? ZyContextExtensions::foregroundColor(view) : ZyContextExtensions::color87(view));
            // The text starts at 32, which is 8 before the icon, 20 for it and 4 after, and ends 8
            // before the right edge. layOut() sizes a box as the name plus 44, so a name of 60
            // gets a box of 104 and 64 for its text, and is elided only when the line's width cut
            // the box.
            const QRectF text(rect.left() + 32, rect.top(), rect.width() - 40, rect.height());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(painter.font()).elidedText(item.name, Qt::ElideRight, text.width()));
            if (ticked)
                AppIcons::paint(painter, QRectF(rect.right() - 14, rect.bottom() - 14, 12, 12), AppIcon::check, tint,
                                12);
            break;
        }
        case FilterChoiceItem::Look::avatar: {
            // From the cell's top come 2 free, the ring of 44, 4 free and a caption of 16. The
            // drawing thus takes 66 in height, which the square cells of the grid have to provide.
            const QRectF ring(rect.center().x() - kFilterAvatarRing / 2, rect.top() + 2, kFilterAvatarRing,
                              kFilterAvatarRing);
            outline.addEllipse(ring);
            ZyImage::paint(painter, ring.adjusted(2, 2, -2, -2), item.avatar);
            if (ticked) {
                painter.setPen(QPen(tint, 2));
                painter.setBrush(Qt::NoBrush);
                // The pen is 2 wide and centred on its path, so moving the path in by 1 puts the
                // stroke exactly between the ring's edge at 44 and the picture's edge at 40.
                painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
            }
            painter.setFont(filterChooseFont(view, 12, ticked ? QFont::DemiBold : QFont::Normal));
            painter.setPen(ticked ? tint : ZyContextExtensions::color87(view));
            const QRectF text(rect.left() + 2, ring.bottom() + 4, rect.width() - 4, 16);
            painter.drawText(text, Qt::AlignCenter,
                             QFontMetricsF(painter.font()).elidedText(item.name, Qt::ElideRight, text.width()));
            break;
        }
        }
        // Painted last so that no fill covers it. Each look has to set the outline, or the ring
        // would have no shape to follow.
        if (focused)
            FocusRing::paint(painter, outline, view);
    }

private:
    Entry entry_;
    const FilterChooseSheet *sheet_;
    QWidget *view_;
};

} // namespace

// The sheet may still be under construction when it arrives here, so its pointer is merely stored
// and the view starts without rows until setSections() is called.
FilterChoiceView::FilterChoiceView(FilterChooseSheet *sheet, QWidget *parent)
    : PaintedGridView(parent)
    , sheet_(sheet)
    , model_(new Model(sheet, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setObjectName(QStringLiteral("FilterChoiceView"));
    setMark(Mark::followsKeys);
    setItemDelegate(new FilterChoiceDelegate(
        [this](int row) -> const FilterChoiceItem & { return model_->itemAt(row); }, sheet, this));
    setModel(model_);
    // The row is turned into an id at the moment of the tap, and from there on the sheet works
    // with ids alone. toggle() then leads back to ticksChanged() through the sheet's
    // selectionUpdated().
    connect(this, &PaintedGridView::cellActivated, this, [this](int row) { sheet_->toggle(model_->itemAt(row).id); });
}

void FilterChoiceView::setSections(QList<FilterChoiceSection> sections)
{
    // The sections are stored before the model is reset: placing the cells reads sections_ while
    // the rows come from the model, so a layout triggered by the reset must already find the new
    // ones.
    sections_ = std::move(sections);
    model_->reload(sections_);
    // Other sections mean another height, which the surrounding layout has to ask for again.
    updateGeometry();
}

void FilterChoiceView::ticksChanged()
{
    model_->ticksChanged();
}

// The listed ids in row order, ticked or not; entries hidden by the search are missing.
QList<qint64> FilterChoiceView::shownIds() const
{
    QList<qint64> ids;
    for (int row = 0; row < count(); ++row)
        ids.append(model_->itemAt(row).id);
    return ids;
}

// Gives nullopt for an id that is not listed at present, which includes one that is ticked but
// hidden by the search.
std::optional<QRectF> FilterChoiceView::itemRect(qint64 id) const
{
    const int row = model_->rowOf(id);
    if (row < 0)
        return std::nullopt;
    return cellRect(row);
}

std::optional<qint64> FilterChoiceView::focusedId() const
{
    const int row = currentRow();
    if (row < 0)
        return std::nullopt;
    return model_->itemAt(row).id;
}

// The single source of the list's geometry: place() asks it for the cells and paintBackdrop() for
// the cards and titles, and either output may be null. Returns the full height, including the gap
// after the last card, or 0 if no section has items.
double FilterChoiceView::layOut(double width, QList<QRectF> *cells, QList<Block> *blocks) const
{
    const QFont chipFont = filterChooseFont(this, 14);
    const QFontMetricsF chipMetrics(chipFont);
    double y = 0;
    for (const FilterChoiceSection &section : sections_) {
        // Such a section has no rows in the model, so skipping it whole keeps cell n belonging to
        // row n.
        if (section.items.isEmpty())
            continue;
        // The first entry decides for the whole section, so avatars must not be mixed with chips
        // or boxes in one section.
        const bool grid = section.items.first().look == FilterChoiceItem::Look::avatar;
        Block block;
        block.title = section.title;
        // The title of chips and boxes stands above the card, so y moves on before the card's top
        // is taken. An avatar section's title lies inside its card and pushes the cells down by 30
        // instead.
        if (!grid) {
            block.titleRect = QRectF(4, y, width - 8, kChooseTitleHeight);
            y += kChooseTitleHeight;
        }
        const double cardTop = y;
        double inner = cardTop + (grid ? 0 : kChooseCardPadding);
        if (grid && !section.title.isEmpty()) {
            block.titleRect = QRectF(12, cardTop, width - 24, 30);
            inner += 30;
        }
        if (grid) {
            // At least one column, so a very narrow view doesn't divide by zero. Cells are rounded
            // down to whole pixels: a width of 363 in 5 columns gives cells of 72 and leaves 3
            // free at the right.
            const int columns = std::max(1, int(std::floor(width / kGridExtent)));
            const double cell = std::floor(width / columns);
            for (int i = 0; i < section.items.size(); ++i) {
                // The cells are square, so the cell's width is also the step between rows. With 5
                // columns, item 7 lies in column 2 of row 1, both counted from 0.
                const QRectF rect((i % columns) * cell, inner + (i / columns) * cell, cell, cell);
                if (cells)
                    cells->append(rect);
            }
            // Rounds up so that a partly filled last row counts: 11 items in 5 columns give (11 +
            // 4) / 5 = 3 rows.
            const int rows = int((section.items.size() + columns - 1) / columns);
            y = inner + rows * cell;
        } else {
            const double left = kChooseCardPadding;
            const double right = width - kChooseCardPadding;
            double x = left;
            double rowHeight = 0;
            for (const FilterChoiceItem &item : section.items) {
                QSizeF size;
                // A chip is its name plus 16 but at least 50 wide, so names of 30 and 60 give 50
                // and 76. A box adds 8, 20 for the icon and 16, so a name of 60 gives 104. The
                // font measured must be the one the delegate draws with, or names would be cut.
                if (item.look == FilterChoiceItem::Look::tagChip)
                    size = QSizeF(
                        std::max(kFilterTagChipMinWidth, std::ceil(chipMetrics.horizontalAdvance(item.name)) + 16),
                        kFilterTagChipHeight);
                else
                    size = QSizeF(std::ceil(chipMetrics.horizontalAdvance(item.name)) + 8 + 20 + 16,
                                  kFilterCashBoxHeight);
                // A name too long for one line gets the whole inner width and is elided when
                // painted, and does not run out of the card.
                size.setWidth(std::min(size.width(), right - left));
                // An entry first on its line doesn't wrap, as that would only leave an empty line
                // behind. In a view 200 wide the line runs from 12 to 188: a first entry of 100
                // ends at 112, so a second of 100 goes to the next line.
                if (x > left && x + size.width() > right) {
                    x = left;
                    inner += rowHeight + kSpacing;
                    rowHeight = 0;
                }
                if (cells)
                    cells->append(QRectF(QPointF(x, inner), size));
                x += size.width() + kSpacing;
                rowHeight = std::max(rowHeight, size.height());
            }
            // Wrapping adds the height of finished lines only, so the last line is still missing
            // from inner and is added here with the bottom padding.
            y = inner + rowHeight + kChooseCardPadding;
        }
        // Spans from the card's top to the end of its entries. The title of chips and boxes
        // therefore lies outside it, an avatar section's title inside.
        block.card = QRectF(0, cardTop, width, y - cardTop);
        if (blocks)
            blocks->append(block);
        y += kChooseSectionGap;
    }
    return y;
}

PaintedGridView::Placement FilterChoiceView::place(double width) const
{
    Placement placement;
    // The cells are appended in row order, one for each row of the model.
    placement.height = layOut(width, &placement.cells, nullptr);
    return placement;
}

QSize FilterChoiceView::sizeHint() const
{
    // Before the first layout the width is 0, and a stand-by width of 380 gives a usable height.
    const int w = width() > 0 ? width() : 380;
    return QSize(w, heightForWidth(w));
}

void FilterChoiceView::paintBackdrop(QPainter &painter, const QRect &)
{
    // The blocks are computed anew on each paint and kept nowhere, so after a change of width or
    // sections they can't disagree with the cells.
    QList<Block> blocks;
    layOut(width(), nullptr, &blocks);
    const QColor card = ZyCard::themeAt(this).cardFill;
    for (const Block &block : std::as_const(blocks)) {
        QPainterPath path;
        path.addRoundedRect(block.card, 8, 8);
        painter.fillPath(path, card);
        if (!block.title.isEmpty()) {
            painter.setFont(filterChooseFont(this, 12, QFont::DemiBold));
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(block.titleRect, Qt::AlignLeft | Qt::AlignBottom, block.title);
        }
    }
}

void FilterChoiceView::mouseMoveEvent(QMouseEvent *event)
{
    // The base class goes first because it updates the hovered row that the cursor depends on.
    PaintedGridView::mouseMoveEvent(event);
    // The hand only over an entry.
    viewport()->setCursor(hoveredRow() >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- the list frame ----

FilterListChooseSheet::FilterListChooseSheet(const std::optional<QList<qint64>> &selectedIds, QString searchText,
                                             QString emptyTitle, std::optional<double> emptyHeight, Heights heights,
                                             QWidget *parent)
    : FilterChooseSheet(selectedIds, std::move(searchText), parent)
    , emptyTitle_(std::move(emptyTitle))
    , emptyHeight_(emptyHeight)
    , heights_(heights)
    , layout_(new QVBoxLayout(this))
    , scroll_(new QScrollArea(this))
    , view_(new FilterChoiceView(this))
{
    // The list stays unfilled here: a virtual call from this constructor would not reach the
    // buildSections() of the class being built. Each concrete sheet calls rebuild() in its own
    // constructor for that reason, and a new one has to do the same.
    layout_->setContentsMargins(12, 4, 12, 12);
    layout_->setSpacing(0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(view_);
    // Must come after setWidget(), because QScrollArea switches the background filling of its
    // widget on at that point.
    view_->setAutoFillBackground(false);
    scrollFrame_ = new ZyScrollConfiguration(scroll_, nullptr, this);
    layout_->addWidget(scrollFrame_);
}

bool FilterListChooseSheet::showsEmpty() const
{
    // Asks for isHidden() and not isVisible(), so the answer is right even before the dialog is on
    // screen, when no child counts as visible yet.
    return empty_ && !empty_->isHidden();
}

void FilterListChooseSheet::rebuild()
{
    // No sections and sections without a single item are treated alike: both lead to the empty
    // view. A subclass may therefore return either.
    const std::optional<QList<FilterChoiceSection>> sections = buildSections();
    bool anything = false;
    for (const FilterChoiceSection &section : sections.value_or(QList<FilterChoiceSection>()))
        anything = anything || !section.items.isEmpty();
    if (!anything) {
        // Made when first needed and then reused, since the list can become empty and fill again
        // with each search or data change.
        if (!empty_) {
            EmptyView::Options options;
            options.title = emptyTitle_.isEmpty() ? QString() : translate(emptyTitle_);
            options.height = emptyHeight_;
            empty_ = new EmptyView(options, this);
            empty_->setObjectName(QStringLiteral("FilterChooseEmpty"));
            layout_->addWidget(empty_);
        }
        // The rows are cleared as well as hidden, so shownIds() and itemRect() report nothing from
        // the previous list.
        view_->setSections({});
        scrollFrame_->hide();
        empty_->show();
    } else {
        if (empty_)
            empty_->hide();
        scrollFrame_->show();
        view_->setSections(*sections);
    }
    applyHeights();
}

// The entries and their places don't depend on the ticks, so neither the sections nor the heights
// are touched and the scroll position stays.
void FilterListChooseSheet::selectionUpdated()
{
    view_->ticksChanged();
}

// Fits the body to its content within bounds taken from the window. In a window 800 high the
// maximum is 640, or 0.8 * (800 - 56), cut to 595, for windowInsets. Content of 150 then gets a
// minimum of 150 under Heights::content and of 200 otherwise; content of 900 gets the maximum.
void FilterListChooseSheet::applyHeights()
{
    const QWidget *top = window();
    const double windowHeight = top ? top->height() : 800;
    double maximum = 0.8 * windowHeight;
    if (heights_ == Heights::windowInsets)
        maximum = 0.8 * (windowHeight - kFilterDialogHeaderHeight);
    // The height depends on how the entries wrap, so it is measured at the viewport's width, and
    // at 1 at least while there is no width yet.
    const int content = view_->heightForWidth(std::max(1, scroll_->viewport()->width()));
    if (heights_ == Heights::content) {
        scroll_->setMinimumHeight(std::min(content, int(maximum)));
    } else {
        // std::clamp() needs its lower bound not to exceed the upper one. In a window 200 high the
        // share is just 160, so the upper bound is raised to 200 as well.
        scroll_->setMinimumHeight(
            int(std::clamp(double(content), kFilterMinBodyHeight, std::max(kFilterMinBodyHeight, maximum))));
    }
    scroll_->setMaximumHeight(int(std::max(kFilterMinBodyHeight, maximum)));
}

void FilterListChooseSheet::resizeEvent(QResizeEvent *event)
{
    FilterChooseSheet::resizeEvent(event);
    // Another width wraps the chips and boxes differently, so the content's height has to be
    // measured again.
    applyHeights();
}

void FilterListChooseSheet::showEvent(QShowEvent *event)
{
    FilterChooseSheet::showEvent(event);
    // A sheet built without a parent is its own window in the constructor, so the heights set
    // there rest on its own size. When it is shown inside a dialog, window() gives the real one.
    applyHeights();
}

// ---- tags ----

FilterTagChooseSheet::FilterTagChooseSheet(const std::optional<QList<qint64>> &selectedIds, QString searchText,
                                           QWidget *parent)
    : FilterListChooseSheet(selectedIds, std::move(searchText), QString(), std::nullopt, Heights::windowInsets, parent)
{
    setObjectName(QStringLiteral("FilterTagChooseSheet"));
    // Passing the sheet as context ends the connection with it, so the manager can't call into a
    // destroyed sheet. The ticks survive such a rebuild.
    connect(&TagManager::instance().observableTags(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

std::optional<QList<FilterChoiceSection>> FilterTagChooseSheet::buildSections() const
{
    const QList<TagBean> &tags = TagManager::instance().tags();
    QList<TagBean> groups;
    QHash<QString, QList<TagBean>> children;
    // A shared tag is a group if it names no parent in spTagId, a personal one if father is unset.
    // A father of 0 is set, so that tag is no group but a child of the default one.
    const auto isGroup
        = [](const TagBean &tag) { return tag.isShare() ? !tag.spTagId || tag.spTagId->isEmpty() : !tag.father; };
    for (const TagBean &tag : tags) {
        if (isGroup(tag)) {
            groups.append(tag);
            continue;
        }
        // Text keys let shared tags, with text ids, and personal tags, with numbers, use one
        // table: a father of 7 becomes "7", and a father of 0 becomes "0", the key of the default
        // group.
        QString key;
        if (tag.isShare())
            key = tag.spTagId && !tag.spTagId->isEmpty() ? *tag.spTagId : QStringLiteral("0");
        else
            key = tag.father ? QString::number(*tag.father) : QStringLiteral("0");
        children[key].append(tag);
    }
    // Tested before the entry for no tag is added, since the table would not be empty after that.
    // Groups without any child tag also end here and show the empty view.
    if (children.isEmpty())
        return std::nullopt;
    TagBean fallback;
    fallback.tagId = 0;
    fallback.name = kFilterDefaultGroupName;
    fallback.sTagId = QString();
    groups.append(fallback);
    // Ticking this entry puts the id 0 into the selection, which stands for bills without a tag.
    // Being put in front, it opens the default group.
    TagBean none;
    none.tagId = 0;
    none.father = 0;
    none.name = translate(QStringLiteral("无标签"));
    children[QStringLiteral("0")].prepend(none);
    // Has to mirror the keys the children were filed under: sTagId of a shared group answers
    // spTagId of its children, and tagId of a personal group answers father.
    const auto keyOf = [](const TagBean &group) {
        return group.isShare() ? group.sTagId.value_or(QString()) : QString::number(group.tagId.value_or(0));
    };
    groups.removeIf([&](const TagBean &group) { return children.value(keyOf(group)).isEmpty(); });
    stableSortBySort(groups);
    QList<FilterChoiceSection> sections;
    for (const TagBean &group : std::as_const(groups)) {
        FilterChoiceSection section;
        const bool isFallback = group.tagId == 0 && !group.isShare();
        // Only the built-in group's name is translated; other group names are data and are shown
        // as they are.
        section.title = (isFallback ? translate(group.name) : group.name) + sharedBookSuffix(group.sBid);
        for (const TagBean &tag : children.value(keyOf(group))) {
            // The search looks at the tag's name, not at its group's, so searching for a group's
            // name doesn't bring up its tags.
            if (!filterNameMatchesSearch(tag.name, searchText_))
                continue;
            FilterChoiceItem item;
            item.id = tag.tagId.value_or(0);
            item.name = tag.name;
            item.look = FilterChoiceItem::Look::tagChip;
            item.color = tag.color;
            section.items.append(item);
        }
        // A group whose tags are all filtered out gets no title either. If that goes for every
        // group, the empty list returned makes rebuild() show the empty view.
        if (!section.items.isEmpty())
            sections.append(section);
    }
    return sections;
}

QCoro::Task<std::optional<QList<qint64>>> FilterTagChooseSheet::show(QWidget *context,
                                                                     std::optional<QList<qint64>> selectedIds)
{
    auto *sheet = new FilterTagChooseSheet(selectedIds);
    co_return co_await showFilterChooseSheetDialog(context, sheet, translate(QStringLiteral("选择标签")));
}

// ---- accounts ----

FilterCashChooseSheet::FilterCashChooseSheet(const std::optional<QList<qint64>> &selectedIds, QString searchText,
                                             QWidget *parent)
    : FilterListChooseSheet(selectedIds, std::move(searchText), QString(), std::nullopt, Heights::windowInsets, parent)
{
    setObjectName(QStringLiteral("FilterCashChooseSheet"));
    CashManager &cashes = CashManager::instance();
    // The sections depend on the accounts and on their groups, so a change of either one rebuilds
    // them.
    connect(&cashes.observableCashes(), &ObservableBase::changed, this, [this] { rebuild(); });
    connect(&cashes.observableCashGroups(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

std::optional<QList<FilterChoiceSection>> FilterCashChooseSheet::buildSections() const
{
    CashManager &manager = CashManager::instance();
    const QList<CashBean> &cashes = manager.cashes();
    // Without accounts the empty view appears, and the entry for no account isn't offered on its
    // own.
    if (cashes.isEmpty())
        return std::nullopt;
    QList<CashGroupBean> groups = manager.cashGroups();
    CashGroupBean fallback;
    fallback.cgid = 0;
    fallback.name = kFilterDefaultGroupName;
    groups.append(fallback);
    stableSortBySort(groups);
    // An account whose group is gone (or never existed) is still an account
    // the user may filter by: it goes with the accounts without a group.
    QHash<qint64, QList<CashBean>> byGroup;
    for (const CashBean &cash : cashes) {
        // The lookup gives no group for an account whose group can't be found, and such an account
        // is filed under 0, the id of the default group added above.
        const std::optional<CashGroupBean> group = CashDisplay::cashGroup(cash);
        const qint64 key = group && group->cgid ? *group->cgid : 0;
        byGroup[key].append(cash);
    }
    QList<FilterChoiceSection> sections;
    for (const CashGroupBean &group : std::as_const(groups)) {
        const qint64 cgid = group.cgid.value_or(0);
        QList<CashBean> members = byGroup.value(cgid);
        // The entry for no account exists only in the default group. It is added before the search
        // is applied, so it is filtered by its translated name like any account.
        if (cgid == 0) {
            CashBean none;
            none.cid = 0;
            none.ctid = 0;
            none.name = translate(QStringLiteral("无账户"));
            members.prepend(none);
        }
        members.removeIf([this](const CashBean &cash) { return !filterNameMatchesSearch(cash.name, searchText_); });
        if (members.isEmpty())
            continue;
        // The entry for no account takes part in the sort; as the sort is stable, it stays ahead
        // of accounts with an equal sort.
        stableSortBySort(members);
        FilterChoiceSection section;
        const QString name = cgid == 0 ? translate(group.name) : group.name;
        section.title = name + (CashDisplay::isShare(group) ? sharedBookSuffix(group.sBid) : QString());
        for (const CashBean &cash : std::as_const(members)) {
            FilterChoiceItem item;
            item.id = cash.cid.value_or(0);
            item.name = cash.name;
            item.look = FilterChoiceItem::Look::cashBox;
            // The entry for no account is left without an account, so the delegate passes none on
            // to the icon.
            if (item.id != 0)
                item.cash = cash;
            section.items.append(item);
        }
        sections.append(section);
    }
    return sections;
}

QCoro::Task<std::optional<QList<qint64>>> FilterCashChooseSheet::show(QWidget *context,
                                                                      std::optional<QList<qint64>> selectedIds)
{
    auto *sheet = new FilterCashChooseSheet(selectedIds);
    co_return co_await showFilterChooseSheetDialog(context, sheet, translate(QStringLiteral("选择账户")));
}

// ---- members ----

FilterMemberChooseSheet::FilterMemberChooseSheet(const std::optional<QList<qint64>> &selectedIds, bool isPayer,
                                                 QString searchText, QWidget *parent)
    : FilterListChooseSheet(selectedIds, std::move(searchText), QStringLiteral("没有找到成员信息"), 300,
                            Heights::content, parent)
    , isPayer_(isPayer)
{
    setObjectName(QStringLiteral("FilterMemberChooseSheet"));
    // isPayer_ is set in the initializer list because the rebuild() below already reads it for the
    // name of the entry for nobody.
    connect(&MemberManager::instance().observableMembers(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

std::optional<QList<FilterChoiceSection>> FilterMemberChooseSheet::buildSections() const
{
    const QList<MemberBean> &members = MemberManager::instance().members();
    if (members.isEmpty())
        return std::nullopt;
    // The books in the order in which their first member appears; the empty key stands for the
    // personal book. Members of books A, personal, A give A, then personal.
    QStringList books;
    for (const MemberBean &member : members) {
        const QString key = member.sBid.value_or(QString());
        if (!books.contains(key))
            books.append(key);
    }
    QList<FilterChoiceSection> sections;
    for (const QString &key : std::as_const(books)) {
        FilterChoiceSection section;
        // Titles tell books apart, so a list from one book alone has none. With two or more, a
        // book that can't be found leaves its section untitled but still listed.
        if (books.size() >= 2) {
            if (key.isEmpty()) {
                section.title = translate(QStringLiteral("个人账本"));
            } else {
                const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(key);
                section.title = book ? book->name : QString();
            }
        }
        QList<FilterChoiceItem> items;
        // The entry for nobody belongs to the personal book's section. It is missing if all
        // members come from shared books.
        if (key.isEmpty()) {
            const QString noneName = translate(isPayer_ ? QStringLiteral("无收/付人") : QStringLiteral("无成员"));
            items.append(filterAvatarItem(0, noneName, std::nullopt, kFilterUnknownPicture));
        }
        for (const MemberBean &member : members) {
            if (member.sBid.value_or(QString()) == key)
                items.append(
                    filterAvatarItem(member.mid.value_or(0), member.name, member.avator(), kFilterDefaultUserPicture));
        }
        // Runs after the entry for nobody was added, so the search can hide that one too, and a
        // book left without entries is dropped below.
        items.removeIf(
            [this](const FilterChoiceItem &item) { return !filterNameMatchesSearch(item.name, searchText_); });
        section.items = items;
        if (!section.items.isEmpty())
            sections.append(section);
    }
    return sections;
}

QCoro::Task<std::optional<QList<qint64>>>
FilterMemberChooseSheet::show(QWidget *context, std::optional<QList<qint64>> selectedIds, bool isPayer)
{
    auto *sheet = new FilterMemberChooseSheet(selectedIds, isPayer);
    const QString title = isPayer ? QStringLiteral("选择收/付人") : QStringLiteral("选择成员");
    co_return co_await showFilterChooseSheetDialog(context, sheet, translate(title));
}

// ---- merchants and contacts ----

namespace {

// Shared by merchants and contacts: one untitled section, which layOut() shows as a card without a
// heading. Gives nullopt both when there are no groups and when the search leaves nothing, so the
// entry for none does not appear without at least one group.
std::optional<QList<FilterChoiceSection>> filterGroupSections(const QList<CommonGroupBean> &groups,
                                                              const QString &noneName, const QString &search)
{
    if (groups.isEmpty())
        return std::nullopt;
    QList<FilterChoiceItem> items {filterAvatarItem(0, translate(noneName), std::nullopt, kFilterUnknownPicture)};
    for (const CommonGroupBean &group : groups)
        items.append(filterAvatarItem(group.cmgid.value_or(0), group.name, group.icon, std::nullopt));
    items.removeIf([&search](const FilterChoiceItem &item) { return !filterNameMatchesSearch(item.name, search); });
    if (items.isEmpty())
        return std::nullopt;
    return QList<FilterChoiceSection> {FilterChoiceSection {QString(), items}};
}

} // namespace

FilterMerchantChooseSheet::FilterMerchantChooseSheet(const std::optional<QList<qint64>> &selectedIds,
                                                     QString searchText, QWidget *parent)
    : FilterListChooseSheet(selectedIds, std::move(searchText), QStringLiteral("没有找到商家"), 300, Heights::window,
                            parent)
{
    setObjectName(QStringLiteral("FilterMerchantChooseSheet"));
    // Merchants and contacts hang on the same observable, so a change to either kind rebuilds this
    // sheet. A rebuild without a real change just lists the same entries again.
    connect(&CommonGroupManager::instance().observableGroups(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

std::optional<QList<FilterChoiceSection>> FilterMerchantChooseSheet::buildSections() const
{
    return filterGroupSections(CommonGroupManager::instance().activeMerchants(), QStringLiteral("无商家"), searchText_);
}

QCoro::Task<std::optional<QList<qint64>>> FilterMerchantChooseSheet::show(QWidget *context,
                                                                          std::optional<QList<qint64>> selectedIds)
{
    auto *sheet = new FilterMerchantChooseSheet(selectedIds);
    co_return co_await showFilterChooseSheetDialog(context, sheet, translate(QStringLiteral("选择商家")));
}

FilterContactChooseSheet::FilterContactChooseSheet(const std::optional<QList<qint64>> &selectedIds, QString searchText,
                                                   QWidget *parent)
    : FilterListChooseSheet(selectedIds, std::move(searchText), QStringLiteral("没有找到联系人"), 300, Heights::window,
                            parent)
{
    setObjectName(QStringLiteral("FilterContactChooseSheet"));
    connect(&CommonGroupManager::instance().observableGroups(), &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

std::optional<QList<FilterChoiceSection>> FilterContactChooseSheet::buildSections() const
{
    // Contacts are unwrapped into their group beans, keeping their order, so that the builder used
    // for merchants serves them too.
    QList<CommonGroupBean> contacts;
    for (const Contact &contact : CommonGroupManager::instance().allContacts())
        contacts.append(contact.group());
    return filterGroupSections(contacts, QStringLiteral("无"), searchText_);
}

QCoro::Task<std::optional<QList<qint64>>> FilterContactChooseSheet::show(QWidget *context,
                                                                         std::optional<QList<qint64>> selectedIds)
{
    auto *sheet = new FilterContactChooseSheet(selectedIds);
    co_return co_await showFilterChooseSheetDialog(context, sheet, translate(QStringLiteral("选择联系人")));
}
