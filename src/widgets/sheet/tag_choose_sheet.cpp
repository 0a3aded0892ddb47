/*
 * Lets the user tick the tags of one book and passes the whole selection to a callback after each
 * change. The page turns the tag cache into sections; the painted view, its model and its delegate
 * all walk those sections in the same order, so a row number means the same chip in each of them.
 * A click or key goes from the view to `toggle` on the page, which changes the selection and then
 * has the chip repainted. A change of the cache runs `reload`, which renews the sections before
 * the view lays itself out again. Two coroutines put the chooser and the tag manager into dialogs.
 */
#include "widgets/sheet/tag_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/app_icons.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/place_theme.h"
#include "widgets/see_through_scroll.h"
#include "widgets/sheet/cell_navigation.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"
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
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double kPagePadding = 12;
constexpr double kCardPadding = 12;
constexpr double kTitleHeight = 30;
constexpr double kChipTextPadding = 14;
constexpr double kMinChipWidth = 48;
constexpr double kCardRadius = 8;

const QString kFallbackGroupName = QStringLiteral("默认分组");
constexpr qint64 kFallbackGroupId = 0;

// The users' group names stand as they are; only the fallback group's own
// name is translated.
QString sectionTitle(const TagBean &group)
{
    return group.tagId == kFallbackGroupId && group.name == kFallbackGroupName ? translate(kFallbackGroupName)
                                                                               : group.name;
}

// An absent book key and an empty one mean the same here, so every choice between local and shared
// tags goes through this test.
bool isLocal(const std::optional<QString> &sBid)
{
    return !sBid || sBid->isEmpty();
}

// A missing flag counts as live; any value other than 0 counts as deleted.
bool isDeleted(const TagBean &tag)
{
    return tag.del.value_or(0) != 0;
}

// Compares by id alone, so a tag that was renamed or recoloured in the cache still matches its
// older copy in the selection. A tag without an id matches nothing, not even itself.
bool sameTag(const TagBean &a, const TagBean &b)
{
    return a.tagId && a.tagId == b.tagId;
}

QFont chipFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

QFont titleFont()
{
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Bold);
    return font;
}

// Not ticked, the tag's colour at 10 % under its name in that colour;
// ticked, that colour under the name in white.
void paintTagChip(QPainter &painter, const QRectF &chip, const TagBean &tag, bool ticked, const QWidget *place)
{
    const QColor color = tag.color.value_or(ZyContextExtensions::foregroundColor(place));
    QColor fill = color;
    if (!ticked)
        fill.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(chip, TagChipsView::kChipRadius, TagChipsView::kChipRadius);
    const QFont font = chipFont();
    painter.setFont(font);
    painter.setPen(ticked ? QColor(Qt::white) : color);
    // Uses the same font and side padding as `layOut`, so a name is normally cut only when its
    // chip was capped at the card's inner width.
    const QRectF text = chip.adjusted(kChipTextPadding, 0, -kChipTextPadding, 0);
    painter.drawText(text, Qt::AlignCenter, QFontMetricsF(font).elidedText(tag.name, Qt::ElideRight, text.width()));
}

} // namespace

// Works in two passes: the first splits the book's tags into groups, which have no parent key, and
// live children filed under their parent's key; the second gives each group the children filed
// under its own key. Children whose key fits no group do not appear. The deleted flag is tested on
// children only, so a group is listed for as long as it has a live child.
QList<TagChoosePage::Section> TagChoosePage::sectionsOf(const QList<TagBean> &tags, const std::optional<QString> &sBid)
{
    const bool local = isLocal(sBid);
    QList<TagBean> groups;
    QHash<QString, QList<TagBean>> children;
    for (const TagBean &tag : tags) {
        const bool inBook = local ? isLocal(tag.sBid) : tag.sBid == sBid;
        if (!inBook)
            continue;
        // Local tags are filed by `father` as decimal text and shared ones by `spTagId`, so one
        // hash serves both. A local `father` of 7 gives "7" and meets the group whose `tagId` is
        // 7; a `father` of 0 gives "0", the key of the fallback group added below.
        const std::optional<QString> parentKey
            = local ? (tag.father ? std::optional<QString>(QString::number(*tag.father)) : std::nullopt) : tag.spTagId;
        if (!parentKey)
            groups.append(tag);
        else if (!isDeleted(tag))
            children[*parentKey].append(tag);
    }
    // Groups without a single live child count as nothing to show: the empty list makes the page
    // put up its empty view.
    if (children.isEmpty())
        return {};
    // Tags whose group key is 0 or empty belong to no group of the book.
    TagBean fallback(kFallbackGroupName);
    // The fallback carries a key for either kind of book: the id for local tags, the text key for
    // shared ones. Like any other group it is dropped below when nothing is filed under it.
    fallback.tagId = kFallbackGroupId;
    fallback.sTagId = QString();
    groups.append(fallback);
    QList<Section> sections;
    for (const TagBean &group : groups) {
        std::optional<QString> key;
        if (local && group.tagId)
            key = QString::number(*group.tagId);
        else if (!local)
            key = group.sTagId;
        if (key && children.contains(*key))
            sections.append({group, children.value(*key)});
    }
    // A missing `sort` counts as 0. The sort has to be stable so that groups with equal values
    // keep the cache's order: values of 2, none and 0 come out as none, 0, 2.
    std::stable_sort(sections.begin(), sections.end(), [](const Section &a, const Section &b) {
        return a.group.sort.value_or(0) < b.group.sort.value_or(0);
    });
    return sections;
}

// The selection is read from the member because the parameter has already been moved from. This
// relies on `options_` being declared before `selection_` in the class.
TagChoosePage::TagChoosePage(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , selection_(options_.tags)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.isInDialog) {
        // Embedded, the page carries the tag-manager button in a title bar
        // of its own, without a title or a way back.
        QPointer<TagChoosePage> guard = this;
        auto *manager = new ZyIconButton(AppIcon::label, [guard] {
            if (!guard)
                return;
            // The task starts at once and runs on after its handle is gone, so the click returns
            // without waiting for the manager to close.
            QCoro::Task<> opening = openTagManagerFromSheet(guard->window(), guard->options_.sBid);
            Q_UNUSED(opening);
        });
        manager->setObjectName(QStringLiteral("TagManagerButton"));
        manager_ = manager;
        CustomCupertinoPageBar::Options bar;
        bar.trailing = manager;
        column->addWidget(new CustomCupertinoPageBar(bar, this));
    }
    bodyHolder_ = new QWidget(this);
    auto *holder = new QVBoxLayout(bodyHolder_);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHolder_, 1);
    reload();
    // Connected with the page as receiver, so the connection ends with the page.
    connect(&TagManager::instance().observableTags(), &ObservableBase::changed, this, &TagChoosePage::reload);
    setMinimumHeight(240);
}

// Renews the sections first, because the view, its model and the delegate read them from the page.
// A body of the right kind is kept, so the scroll area and the keyboard's place survive an edit of
// the tags; the body is replaced only when the page changes between chips and the empty view.
void TagChoosePage::reload()
{
    sections_ = sectionsOf(TagManager::instance().tags(), options_.sBid);
    const bool showsChips = !sections_.isEmpty();
    if (showsChips && chips_) {
        chips_->relayout();
        return;
    }
    if (!showsChips && empty_)
        return;
    if (body_) {
        // Hidden first, so that the layout gives its room to the new body at once; deleted only on
        // a later turn of the event loop, so that code still running inside the old body keeps its
        // object until it returns.
        body_->hide();
        body_->deleteLater();
    }
    // Both pointers are cleared before one is set again. A later reload tells from them which body
    // is up, and `toggle` must not reach a view that is about to be deleted.
    chips_ = nullptr;
    empty_ = nullptr;
    if (!showsChips) {
        empty_ = new EmptyView({}, bodyHolder_);
        body_ = empty_;
    } else {
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        chips_ = new TagChipsView(this);
        chips_->setObjectName(QStringLiteral("TagChips"));
        setSeeThroughWidget(scroll, chips_);
        body_ = new ZyScrollConfiguration(scroll, nullptr, bodyHolder_);
    }
    bodyHolder_->layout()->addWidget(body_);
}

bool TagChoosePage::isSelected(const TagBean &tag) const
{
    return std::any_of(selection_.begin(), selection_.end(),
                       [&tag](const TagBean &chosen) { return sameTag(chosen, tag); });
}

void TagChoosePage::toggle(const TagBean &tag)
{
    // The number of removed entries decides the direction: 0 means the tag was not ticked, so it
    // is added instead.
    const qsizetype removed = selection_.removeIf([&tag](const TagBean &chosen) { return sameTag(chosen, tag); });
    if (removed == 0)
        selection_.append(tag);
    // Comes after the change of the selection, because the repainted chip asks `isSelected` for
    // its new state.
    if (chips_ && tag.tagId)
        chips_->tickChanged(*tag.tagId);
    // The callback may close the pop-up that holds the page.
    const auto onResult = options_.onResult;
    if (onResult)
        onResult(selection_);
}

// The chips as rows, in the sections' order: each named by its tag,
// described by its group and checked while ticked.
class TagChipsView::Model : public PaintedCellModel
{
public:
    Model(const TagChoosePage *page, QObject *parent)
        : PaintedCellModel(parent)
        , page_(page)
    {
        // No view is attached yet, so the first read needs no reset signals.
        read();
    }

    void reload()
    {
        // The read has to stay between the two reset calls. A reset makes attached views drop
        // their current cell, which is why `relayout` notes the focused tag beforehand.
        beginResetModel();
        read();
        endResetModel();
    }
    const TagBean &tagAt(int row) const { return chips_[row].tag; }
    // Searches by id and gives -1 when no chip has it. A chip whose tag has no id is never found
    // this way.
    int rowOf(qint64 tagId) const
    {
        for (int row = 0; row < chips_.size(); ++row) {
            if (chips_[row].tag.tagId == tagId)
                return row;
        }
        return -1;
    }
    // Only the check state is announced, since a tick leaves the chip's name and group as they
    // were.
    void tickChanged(int row) { rowsChanged(row, row, {Qt::CheckStateRole}); }

protected:
    int rows() const override { return int(chips_.size()); }
    Texts textsAt(int row) const override
    {
        const Chip &chip = chips_[row];
        // The tick is asked from the page each time and not kept in the chip, so it cannot fall
        // behind the selection.
        return {chip.tag.name, chip.section, page_->isSelected(chip.tag)};
    }

private:
    struct Chip
    {
        TagBean tag;
        QString section;
    };
    // Flattens the sections into rows. `layOut` and the delegate's `tagAt` walk the sections in
    // this same order; skipping or reordering tags in one of the three would paint or tick the
    // wrong chip.
    void read()
    {
        chips_.clear();
        for (const TagChoosePage::Section &section : page_->sections()) {
            for (const TagBean &tag : section.tags)
                chips_.append({tag, sectionTitle(section.group)});
        }
    }

    const TagChoosePage *page_;
    QList<Chip> chips_;
};

namespace {

// A tag's chip, with the keyboard's ring around it.
class TagChipDelegate : public PaintedGridDelegate
{
public:
    TagChipDelegate(const TagChoosePage *page, QWidget *view)
        : PaintedGridDelegate(view)
        , page_(page)
        , view_(view)
    {
    }

    void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        const TagBean tag = tagAt(index.row());
        paintTagChip(painter, cell, tag, page_->isSelected(tag), view_);
        if (!state.focused)
            return;
        // The ring lies 2 outside the chip and its radius grows by the same 2, from 5 to 7, which
        // keeps its corners parallel to the chip's. It leaves the cell, for which the view allows
        // 3 in `cellOverhang`.
        QPainterPath ring;
        ring.addRoundedRect(cell.adjusted(-2, -2, 2, 2), TagChipsView::kChipRadius + 2, TagChipsView::kChipRadius + 2);
        FocusRing::paint(painter, ring, view_);
    }

private:
    // The row's tag, as the model lists them: the sections' tags in order.
    TagBean tagAt(int row) const
    {
        // Each section that ends before the row is subtracted from it. With sections of 3 and 4
        // tags, row 5 passes the first as 5 - 3 = 2 and gives the third tag of the second. A row
        // past the last tag gives a blank tag.
        for (const TagChoosePage::Section &section : page_->sections()) {
            if (row < section.tags.size())
                return section.tags[row];
            row -= int(section.tags.size());
        }
        return {};
    }

    const TagChoosePage *page_;
    QWidget *view_;
};

} // namespace

TagChipsView::TagChipsView(TagChoosePage *page, QWidget *parent)
    : PaintedGridView(parent)
    , page_(page)
    , model_(new Model(page, this))
{
    setCursor(Qt::PointingHandCursor);
    setMark(Mark::waitsForKey);
    setTakesFocusOnShow(true);
    setItemDelegate(new TagChipDelegate(page, this));
    setModel(model_);
    connect(this, &PaintedGridView::cellActivated, this, [this](int row) {
        // Ticking may close the pop-up that holds the view: a copy.
        const TagBean tag = model_->tagAt(row);
        page_->toggle(tag);
    });
}

// Holds all the geometry: `place` asks it for the chips and `paintBackdrop` for the titles and
// cards, so the two agree as long as both pass the same width. Either list may be null when it is
// not wanted. Returns the full height: one section with one line of chips has its title from 0 to
// 30 and its card from 30 to 86, and ends at 86 + 4 + 12 = 102.
double TagChipsView::layOut(double width, QList<QRectF> *chips, QList<Block> *blocks) const
{
    const QFontMetricsF metrics(chipFont());
    const double cardLeft = kPagePadding;
    const double cardWidth = std::max(0.0, width - 2 * kPagePadding);
    const double innerLeft = cardLeft + kCardPadding;
    const double innerRight = cardLeft + cardWidth - kCardPadding;
    double y = 0;
    for (const TagChoosePage::Section &section : page_->sections()) {
        const QRectF title(cardLeft + 4, y, cardWidth - 4, kTitleHeight);
        y += kTitleHeight;
        const double cardTop = y;
        double x = innerLeft;
        double lineTop = cardTop + kCardPadding;
        for (const TagBean &tag : section.tags) {
            const double natural = metrics.horizontalAdvance(tag.name) + 2 * kChipTextPadding;
            // At a width of 400 the chips have 352 between the card's paddings. A name 10 wide
            // would need 38 and is raised to 48; one 500 wide would need 528 and is capped at 352.
            // The inner 0 keeps the width from going negative in a very narrow view.
            const double chipWidth = std::min(std::max(natural, kMinChipWidth), std::max(0.0, innerRight - innerLeft));
            // The first chip of a line never wraps, so a chip as wide as the card does not leave
            // an empty line above it. The extra 0.5 absorbs rounding in the summed widths. At a
            // width of 400, chips of 100 start at 24, 132 and 240; the fourth would end at 448,
            // past 376.5, and starts a new line.
            if (x > innerLeft && x + chipWidth > innerRight + 0.5) {
                x = innerLeft;
                lineTop += kChipHeight + kSpacing;
            }
            if (chips)
                chips->append(QRectF(x, lineTop, chipWidth, kChipHeight));
            x += chipWidth + kSpacing;
        }
        // `lineTop` now belongs to the last line. Sections are made only for groups with tags, so
        // there is at least one line to close the card under.
        const double cardBottom = lineTop + kChipHeight + kCardPadding;
        if (blocks)
            blocks->append(
                {sectionTitle(section.group), title, QRectF(cardLeft, cardTop, cardWidth, cardBottom - cardTop)});
        y = cardBottom + 4;
    }
    return y + kPagePadding;
}

PaintedGridView::Placement TagChipsView::place(double width) const
{
    Placement placement;
    // The chips come in row order, so the rectangle at an index is the cell of the row with that
    // number.
    placement.height = layOut(width, &placement.cells, nullptr);
    return placement;
}

void TagChipsView::relayout()
{
    // The keyboard stays on its tag while the tags change around it.
    const std::optional<qint64> focused = focusedTag();
    model_->reload();
    // The tag may have moved to another row or gone, so its row is looked up again by id after the
    // model was read.
    if (focused)
        setCurrentRow(model_->rowOf(*focused));
    // Comes last, since the height depends on the chips just read.
    fitHeight();
}

void TagChipsView::tickChanged(qint64 tagId)
{
    // The selection can hold tags that have no chip here, such as deleted ones, so a missing row
    // is simply passed over.
    const int row = model_->rowOf(tagId);
    if (row >= 0)
        model_->tickChanged(row);
}

// Makes the height of the whole content the minimum height, so that the scroll area around the
// view does the scrolling. `resizeEvent` calls this as well, so an unchanged height is not set
// again.
void TagChipsView::fitHeight()
{
    const int height = heightForWidth(width());
    if (height != minimumHeight())
        setMinimumHeight(height);
    updateGeometry();
    viewport()->update();
}

std::optional<QRectF> TagChipsView::chipRect(qint64 tagId) const
{
    const int row = model_->rowOf(tagId);
    if (row < 0)
        return std::nullopt;
    return cellRect(row);
}

std::optional<qint64> TagChipsView::focusedTag() const
{
    const int row = currentRow();
    if (row < 0)
        return std::nullopt;
    return model_->tagAt(row).tagId;
}

void TagChipsView::showFocusForPreview(qint64 tagId)
{
    setShowsCurrentWithoutFocus(true);
    setCurrentRow(model_->rowOf(tagId));
}

QSize TagChipsView::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

void TagChipsView::resizeEvent(QResizeEvent *event)
{
    PaintedGridView::resizeEvent(event);
    // A narrower view can wrap its chips onto more lines, so the height is worked out again after
    // each resize.
    fitHeight();
}

void TagChipsView::paintBackdrop(QPainter &painter, const QRect &)
{
    QList<Block> blocks;
    // The blocks are worked out at each painting and not stored, so there is no copy to renew when
    // the sections or the width change.
    layOut(width(), nullptr, &blocks);
    const QColor card = standardThemeAt(this).card;
    for (const Block &block : blocks) {
        // Font and pen are set again for each block, because drawing the card of the block before
        // took the pen away.
        painter.setFont(titleFont());
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(block.titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(titleFont()).elidedText(block.title, Qt::ElideRight, block.titleRect.width()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(card);
        painter.drawRoundedRect(block.card, kCardRadius, kCardRadius);
    }
}

QCoro::Task<> chooseTags(QWidget *context, std::optional<QString> sBid,
                         std::function<void(const QList<TagBean> &)> onResult, QList<TagBean> tags)
{
    TagChoosePage::Options body;
    body.sBid = sBid;
    body.tags = std::move(tags);
    body.onResult = std::move(onResult);
    // Makes the page leave out its own bar; the button for the tag manager goes into the dialog's
    // title bar below instead.
    body.isInDialog = true;
    auto *page = new TagChoosePage(body);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择标签"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.backgroundColor = ZyContextExtensions::pageBackgroundColor();
    QPointer<QWidget> guard = page;
    ZyIconButton::Options look;
    look.iconSize = 24;
    auto *manager = new ZyIconButton(
        AppIcon::label,
        [guard, sBid] {
            // The button belongs to the dialog and not to the page, so it checks that the page
            // still exists before asking for its window.
            if (!guard)
                return;
            QCoro::Task<> opening = openTagManagerFromSheet(guard->window(), sBid);
            Q_UNUSED(opening);
        },
        look);
    manager->setObjectName(QStringLiteral("TagManagerButton"));
    options.actions.append(manager);
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    // The dialog's answer is not read: each tick has already gone out through `onResult`, so
    // closing it in whatever way keeps the choice.
    co_await dialog;
}

QCoro::Task<> openTagManagerFromSheet(QWidget *context, std::optional<QString> sBid)
{
    if (isLocal(sBid)) {
        QCoro::Task<> page = ChooserPages::openTagManager(context);
        co_await page;
        co_return;
    }
    // The tag page of a shared book needs both a known book and a registered builder. Without
    // either, or when the builder gives no page, the call ends quietly and opens no dialog.
    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid);
    const ChooserPages::ShareBookTagsPageHooks &hooks = ChooserPages::shareBookTagsPage();
    if (!book || !hooks.build)
        co_return;
    QWidget *page = hooks.build(*book);
    if (!page)
        co_return;
    QPointer<QWidget> guard = page;
    // Copied out of the shared hooks because the buttons call them long after this point; each
    // button tests its own copy, as a hook may be unset.
    const auto closeWithConfirm = hooks.closeWithConfirm;
    const auto saveAndClose = hooks.saveAndClose;
    ZyDialogOptions options;
    options.title = translateArgs(QStringLiteral("%s · 标签"), {book->name});
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // Unsaved tag edits leave only through the page, which asks first.
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    auto *back = new ZyBackButton([guard, closeWithConfirm] {
        if (guard && closeWithConfirm) {
            QCoro::Task<> closing = closeWithConfirm(guard);
            Q_UNUSED(closing);
        }
    });
    back->setObjectName(QStringLiteral("ShareBookTagsBack"));
    options.leading = back;
    auto *save = new ZyTextButton(new QLabel(translate(QStringLiteral("保存"))), [guard, saveAndClose] {
        if (guard && saveAndClose) {
            QCoro::Task<> saving = saveAndClose(guard);
            Q_UNUSED(saving);
        }
    });
    save->setObjectName(QStringLiteral("ShareBookTagsSave"));
    options.actions.append(save);
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    co_await dialog;
}
