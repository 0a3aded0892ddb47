/*
 * Shows recurring bills and installment plans as card lists and places those lists in tabs,
 * dialogs, a pushed page and a picker sheet. The controller's streams deliver whole lists; a page
 * stores the newest one and hands its RecycleCardFlow a count and a builder, and the flow creates
 * cards only around the visible part of its scroll area. Each new list replaces header, cards and
 * footer together, so builders may look up entries by index in the page's stored list. The add
 * actions go the other way: a floating bubble menu or a key press starts a coroutine that opens an
 * edit page with a prepared plan.
 */
#include "features/functions/recycle_bill/recycle_bill_list_page.h"

#include "app/app_navigator.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/watched_query.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/recycle_bill/recycle_bill_cards.h"
#include "features/functions/recycle_bill/recycle_bill_edit_page.h"
#include "features/functions/recycle_bill/recycle_bill_figures.h"
#include "features/home/more/overview_more.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/animation/floating_action_bubble.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tid a new plan starts with: this one for type 1, the next one for type 2. Type 0 passes
// none.
constexpr qint64 kRepaymentTid = 498;
constexpr qint64 kMortgageTid = 496;


// A scrolling column with the flow in it, which builds what its view shows.
QWidget *recycleListScroller(RecycleCardFlow *flow, const QMargins &margins = QMargins(8, 8, 8, 90))
{
    // The area comes back without a parent, so the caller has to put it into a layout.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(margins);
    column->addWidget(flow);
    // The stretch takes up spare height, so a short list stays at the top instead of being spread
    // over the view.
    column->addStretch(1);
    auto *area = new FittedScrollArea(body);
    // The flow works out which rows to build from the visible span of this area, so it has to know
    // which area scrolls it.
    flow->setScrollArea(area);
    return area;
}

QWidget *recycleListEmpty(const QString &title, QWidget *link)
{
    // The link becomes part of the empty view. A caller that passes one here must not hand the
    // same widget to the flow as its footer as well.
    EmptyViewOptions options;
    options.title = title;
    options.bottom = link;
    return new EmptyView(options);
}

QList<Bubble> recycleListBubbles(QWidget *place, std::function<void()> consumer, std::function<void()> repayment,
                                 std::function<void()> mortgage)
{
    // `place` serves only to look up the colours. They are read once, at this call, and stored in
    // the bubbles.
    const QColor accent = ZyContextExtensions::tintColor(place);
    const QColor ink = ZyContextExtensions::blackOrWhiteOnTintColor(place);
    const auto make = [&](AppIcon icon, const QString &title, std::function<void()> onPress) {
        Bubble bubble;
        bubble.icon = icon;
        bubble.iconColor = ink;
        bubble.bubbleColor = accent;
        bubble.title = translate(title);
        bubble.titleStyle.size = 16;
        bubble.titleStyle.color = ink;
        bubble.onPress = std::move(onPress);
        return bubble;
    };
    return {make(AppIcon::shoppingCart, QStringLiteral("消费分期"), std::move(consumer)),
            make(AppIcon::creditCard, QStringLiteral("还款分期"), std::move(repayment)),
            make(AppIcon::home, QStringLiteral("房贷分期"), std::move(mortgage))};
}

// Puts the bubble 16 pixels from the right and bottom edges. On a page of 400 x 600, a bubble of
// 56 x 56 lands at x = 400 - 56 - 16 = 328 and y = 600 - 56 - 16 = 528.
void recycleListPlaceBubble(QWidget *page, FloatingActionBubble *bubble)
{
    if (!bubble)
        return;
    const QSize size = bubble->sizeHint();
    bubble->setGeometry(page->width() - size.width() - 16, page->height() - size.height() - 16, size.width(),
                        size.height());
    // The bubble is in no layout and overlaps the list, so it has to be lifted above its siblings.
    bubble->raise();
}

// The title bar with its back action over a scrolling card flow.
RecycleCardFlow *recycleListCompletedFrame(QWidget *owner, const QString &title, std::function<void()> onBack)
{
    auto *column = bareColumn(owner);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(title);
    // A page that was pushed brings its own way back. Without one the surrounding dialog is
    // closed, and an owner that sits in no dialog is merely hidden.
    bar.leading = new ZyBackButton([owner, onBack] {
        if (onBack)
            onBack();
        else if (!closeZyDialog(owner))
            owner->hide();
    });
    bar.borderRadius = CornerRadii {ResponsiveNavigator::kTopRadius, ResponsiveNavigator::kTopRadius, 0, 0};
    column->addWidget(new CustomCupertinoPageBar(bar));
    auto *flow = new RecycleCardFlow;
    column->addWidget(recycleListScroller(flow), 1);
    return flow;
}

// A completed list: the default empty view, or one card per entry.
template<class T, class Card> void recycleListShowCompleted(RecycleCardFlow *flow, const QList<T> &items, Card card)
{
    if (items.isEmpty()) {
        flow->setItems(recycleListEmpty(QString(), nullptr), 0, {}, nullptr);
        return;
    }
    // The builder holds its own copy of the list, which QList shares cheaply, so a card built
    // later while scrolling still sees the list this count came from.
    flow->setItems(
        nullptr, int(items.size()), [items, card](int index) -> QWidget * { return card(items.at(index), items); },
        nullptr);
}

// How high `widget` wants to be at `width`.
int recycleFlowHeightOf(const QWidget *widget, int width)
{
    // Follows what a layout would grant: the wanted height, raised to the minimums, then capped by
    // the maximum. A widget wanting 80 with a minimum hint of 96 gets 96, or 90 if its maximum is
    // 90.
    const int wanted = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    const int height = std::max({wanted >= 0 ? wanted : widget->sizeHint().height(),
                                 widget->minimumSizeHint().height(), widget->minimumHeight()});
    return std::min(height, widget->maximumHeight());
}

// Takes `widget` into `flow`, shown unless it was hidden on purpose (as a
// layout would).
void recycleFlowAdopt(QWidget *flow, QWidget *widget)
{
    if (!widget)
        return;
    // Must be read before setParent, which hides the widget. A new widget also counts as hidden,
    // but only an explicit hide or show sets the attribute, and that tells the two cases apart.
    const bool wanted = !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
    widget->setParent(flow);
    if (wanted)
        widget->show();
}

// Takes the widget out of sight at once and leaves its deletion to the event loop. Callers must
// forget their pointer to it right after, by erasing the entry or overwriting the member.
void recycleFlowDrop(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    // An action of the card may still be on the stack.
    widget->deleteLater();
}

bool recycleFlowTakesTab(const QWidget *widget)
{
    // isVisibleTo asks whether the widget would show if its window did, so a stop inside a card
    // counts even while the window itself is not on screen.
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled()
        && widget->isVisibleTo(widget->window());
}

// The first widget of `card` that Tab would stop at, in its focus chain.
QWidget *recycleFlowFirstTabStop(QWidget *card)
{
    if (recycleFlowTakesTab(card))
        return card;
    // The focus chain is a ring through the whole window. The walk ends as soon as it leaves the
    // card or comes round to it again.
    for (QWidget *step = card->nextInFocusChain(); step && step != card && card->isAncestorOf(step);
         step = step->nextInFocusChain())
        if (recycleFlowTakesTab(step))
            return step;
    return nullptr;
}

// The page in a dialog without header, 400 wide and at most 70 % high.
QCoro::Task<> recycleListShowHeaderless(QWidget *context, QWidget *page)
{
    // The dialog goes over the application's navigator if there is one, otherwise over the
    // caller's widget.
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over) {
        // No dialog will take over the page here, so it has to be deleted by hand.
        delete page;
        co_return;
    }
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, page, options);
}

// Goes by direction and not only by the end state: a press while the menu is still opening turns
// it back, and one while it is closing opens it again.
void recycleListToggle(AnimationController *menu)
{
    if (menu->status() == AnimationController::Status::completed
        || menu->status() == AnimationController::Status::forward)
        menu->reverse();
    else
        menu->forward();
}

} // namespace

// ---- RecycleCardFlow ----

namespace {

// How far beyond the view rows are built ahead, in pixels; rows further
// than one view away are dropped.
constexpr int kRecycleFlowAhead = 200;

} // namespace

RecycleCardFlow::RecycleCardFlow(QWidget *parent)
    : ScrollWindowedView(parent)
{
    // The height depends on the width, through the column count and the card heights, so layouts
    // must ask heightForWidth rather than rely on a fixed hint.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

RecycleCardFlow::~RecycleCardFlow() = default;

// Replaces the whole content. The flow takes over header and footer and deletes the previous ones,
// so both must be new widgets on each call. `build` is kept and called later, whenever a row comes
// near the view, so what it reads must stay valid for every index below `count` until the next
// call.
void RecycleCardFlow::setItems(QWidget *header, int count, CardBuilder build, QWidget *footer)
{
    recycleFlowDrop(header_);
    for (const auto &entry : built_)
        recycleFlowDrop(entry.second);
    recycleFlowDrop(footer_);
    built_.clear();
    rowHeights_.clear();
    // The pinned index belonged to the old list and would keep an unrelated card alive in the new
    // one.
    pinned_ = -1;
    header_ = header;
    footer_ = footer;
    count_ = std::max(0, count);
    build_ = std::move(build);
    recycleFlowAdopt(this, header_);
    recycleFlowAdopt(this, footer_);
    // A list often arrives several times in one turn of the event loop (one
    // read per written row): the cards are built once, for the last.
    fill(false);
    postFill();
}

QWidget *RecycleCardFlow::builtCard(int index) const
{
    const auto found = built_.find(index);
    return found == built_.end() ? nullptr : found->second;
}

// Returns the card at `index`, building it even if it lies far outside the view. Indexes outside
// the list give null, which is how keyboard focus finds out that it has reached either end.
QWidget *RecycleCardFlow::cardAt(int index)
{
    if (index < 0 || index >= count_ || !build_)
        return nullptr;
    if (QWidget *card = builtCard(index))
        return card;
    QWidget *card = build_(index);
    card->setParent(this);
    card->ensurePolished();
    built_[index] = card;
    // Pinned before fill runs, because fill drops cards more than one view away and would
    // otherwise delete the one just built. Only one card is pinned at a time.
    pinned_ = index;
    fill();
    card->show();
    return card;
}

// The measured height of a row, or the running estimate for a row that has not been measured since
// the heights were last cleared.
int RecycleCardFlow::rowHeight(int row) const
{
    const auto found = rowHeights_.find(row);
    return found == rowHeights_.end() ? estimate_ : found->second;
}

// Adds up the same parts in the same order as fill, with a gap between them but none at the ends.
// Three rows of 100 without header and footer make 100 + 10 + 100 + 10 + 100 = 320.
int RecycleCardFlow::heightForWidth(int width) const
{
    const int columns = RecycleBillFigures::columnCount(width);
    const int gap = int(RecycleBillFigures::kCardGap);
    int height = 0;
    bool any = false;
    const auto add = [&](int part) {
        height += (any ? gap : 0) + part;
        any = true;
    };
    if (header_ && !header_->isHidden())
        add(recycleFlowHeightOf(header_, width));
    // Rounds up, so a last row that is only partly filled counts too: 7 cards in 3 columns give (7
    // + 2) / 3 = 3 rows.
    const int rows = (count_ + columns - 1) / columns;
    // Measured heights belong to the present column count. For a width that gives another count
    // the rows would hold other cards, so the estimate stands in.
    for (int row = 0; row < rows; ++row)
        add(columns == columns_ ? rowHeight(row) : estimate_);
    if (footer_ && !footer_->isHidden())
        add(footer_->sizeHint().height());
    return height;
}

QSize RecycleCardFlow::sizeHint() const
{
    return QSize(width(), heightForWidth(width()));
}

QSize RecycleCardFlow::minimumSizeHint() const
{
    // No minimum of its own, so the tall content does not force a size on the surrounding layout.
    return QSize(0, 0);
}

// The index of the built card that is `widget` or contains it, or -1 for null and for widgets
// outside the cards, such as those in the header or footer.
int RecycleCardFlow::indexHolding(const QWidget *widget) const
{
    if (!widget)
        return -1;
    for (const auto &[index, card] : built_)
        if (card == widget || card->isAncestorOf(widget))
            return index;
    return -1;
}

void RecycleCardFlow::postFill()
{
    // Several requests in one turn of the event loop share a single queued fill.
    if (fillPosted_)
        return;
    fillPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the call, so a request made during the fill can queue another one.
            fillPosted_ = false;
            fill();
        },
        Qt::QueuedConnection);
}

// Lays out header, rows and footer from top to bottom, building cards near the view and dropping
// distant ones on the way. With `mayBuildNow` false it only places what already exists, which
// gives the scroll area a height before the queued call builds the cards.
void RecycleCardFlow::fill(bool mayBuildNow)
{
    // Placing and showing children can lead back here. A nested run would change built_ while the
    // loops below are still using it.
    if (filling_)
        return;
    filling_ = true;
    const int width = this->width();
    const int columns = RecycleBillFigures::columnCount(width);
    // With another column count each row holds other cards, so the old row heights no longer
    // apply. Going from a width of 700 to 1000 changes 1 column into 3.
    if (columns != columns_) {
        columns_ = columns;
        rowHeights_.clear();
    }
    const double cardWidth = RecycleBillFigures::cardWidth(width, columns_);
    const int gap = int(RecycleBillFigures::kCardGap);
    const ViewSpan view = viewSpan();
    const int viewTop = view.top;
    const int viewHeight = view.height;
    const int viewBottom = view.bottom();
    // A hidden flow (the other tab) builds nothing until it is shown.
    const bool mayBuild = mayBuildNow && isVisible() && build_;
    // The card with the keyboard focus is kept however far it is scrolled away, since deleting it
    // would lose the focus.
    const QWidget *focus = QApplication::focusWidget();
    const int holder = indexHolding(focus);

    int y = 0;
    bool any = false;
    // Puts the gap before every part except the first, so neither a hidden header nor a missing
    // one leaves an empty strip at the top.
    const auto advance = [&] {
        if (any)
            y += gap;
        any = true;
    };
    if (header_ && !header_->isHidden()) {
        advance();
        const int height = recycleFlowHeightOf(header_, width);
        header_->setGeometry(0, y, width, height);
        y += height;
    }
    const int rows = (count_ + columns_ - 1) / columns_;
    for (int row = 0; row < rows; ++row) {
        advance();
        const int first = row * columns_;
        const int last = std::min(count_, first + columns_);
        int height = rowHeight(row);
        // Two bands around the view, the inner one for building and the outer one for keeping.
        // With a view from 1000 to 1600, rows touching 800 to 1800 are built and rows touching 400
        // to 2200 are kept. The band between them stops small scroll movements from building and
        // deleting the same cards again and again.
        const bool near = y + height >= viewTop - kRecycleFlowAhead && y <= viewBottom + kRecycleFlowAhead;
        const bool kept = y + height >= viewTop - viewHeight && y <= viewBottom + viewHeight;
        if (near && mayBuild) {
            for (int index = first; index < last; ++index) {
                if (built_.count(index))
                    continue;
                QWidget *card = build_(index);
                card->setParent(this);
                // Applies the style first, so that the heights measured below use the final fonts
                // and margins.
                card->ensurePolished();
                built_[index] = card;
            }
        }
        int measured = 0;
        for (int index = first; index < last; ++index) {
            const auto found = built_.find(index);
            if (found == built_.end())
                continue;
            QWidget *card = found->second;
            if (!kept && index != holder && index != pinned_) {
                recycleFlowDrop(card);
                built_.erase(found);
                continue;
            }
            const int column = index - first;
            // Both edges are rounded, rather than the width, so rounding errors do not add up
            // across a row. At width 1000 with 3 columns a card is 326.67 wide; the columns run
            // from 0 to 327, 337 to 663 and 673 to 1000.
            const int left = qRound(column * (cardWidth + gap));
            const int right = qRound(column * (cardWidth + gap) + cardWidth);
            const int cardHeight = recycleFlowHeightOf(card, right - left);
            // The tallest card sets the height of the row, while each card keeps its own height
            // and sits at the top of the row.
            measured = std::max(measured, cardHeight);
            card->setGeometry(left, y, right - left, cardHeight);
            if (card->isHidden())
                card->show();
        }
        // Only a whole row of built cards gives the row its height.
        if (measured > 0 && built_.count(first) && built_.count(last - 1)) {
            // The height is remembered after the cards are dropped, so the rows below do not jump
            // while scrolling. It also becomes the estimate for rows not yet measured, including
            // those further down in this same pass.
            rowHeights_[row] = measured;
            estimate_ = measured;
            height = measured;
        }
        y += height;
    }
    if (footer_ && !footer_->isHidden()) {
        advance();
        const QSize hint = footer_->sizeHint();
        footer_->setGeometry((width - hint.width()) / 2, y, hint.width(), hint.height());
        y += hint.height();
    }
    // Reset before the new height is announced, so a fill that follows from it is not turned away.
    filling_ = false;
    // Layouts are told only about a real change; announcing the same height after each fill would
    // start needless layout passes.
    if (y != reportedHeight_) {
        reportedHeight_ = y;
        updateGeometry();
    }
}

// Moves Tab and Shift+Tab through the cards in list order. The window's focus chain cannot do this
// alone, because it follows the order in which widgets were created and knows nothing of cards
// that are not built.
bool RecycleCardFlow::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const int index = indexHolding(focus);
    // Focus is not in a card, for example on the footer link, so the normal chain applies.
    if (index < 0)
        return QWidget::focusNextPrevChild(next);
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // First the card's own stops (its action buttons), in chain order.
    QWidget *card = built_.at(index);
    for (QWidget *step = next ? focus->nextInFocusChain() : focus->previousInFocusChain();
         step && step != focus && card->isAncestorOf(step);
         step = next ? step->nextInFocusChain() : step->previousInFocusChain()) {
        if (recycleFlowTakesTab(step)) {
            step->setFocus(reason);
            return true;
        }
    }
    // Then the card before or after it in the list, which may not be built.
    QWidget *neighbour = cardAt(index + (next ? 1 : -1));
    QWidget *stop = neighbour ? recycleFlowFirstTabStop(neighbour) : nullptr;
    // Either end of the list, or a neighbour with nothing to stop at, hands the focus on to the
    // rest of the window.
    if (!stop)
        return QWidget::focusNextPrevChild(next);
    stop->setFocus(reason);
    if (QScrollArea *area = scrollArea())
        area->ensureWidgetVisible(neighbour, 0, 0);
    return true;
}

// ---- RecycleCompletedLink ----

RecycleCompletedLink::RecycleCompletedLink(const QString &text, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recycleCompletedLink"));
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    QLabel *label = PageKit::text(text, PageKit::TextLook {.size = 12, .color = ZyContextExtensions::color54});
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    auto *button = new ZyTextButton(label, std::move(onTap));
    button->setAccessibleName(text);
    row->addWidget(button, 0, Qt::AlignHCenter);
    // This explicit hide is what recycleFlowAdopt respects: a link that is not available stays
    // hidden in the flow and adds neither height nor gap.
    setVisible(false);
}

void RecycleCompletedLink::setAvailable(bool available)
{
    available_ = available;
    setVisible(available);
}

// ---- PeriodicTab ----

PeriodicTab::PeriodicTab(QWidget *parent)
    : QWidget(parent)
    , counts_(new RecycleGeneratedCounts(this))
    , flow_(new RecycleCardFlow)
{
    setObjectName(QStringLiteral("periodicTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(recycleListScroller(flow_));
    // If a stream cannot be opened the error is logged and the tab still comes up, because rebuild
    // runs after this block in either case.
    try {
        active_ = RecycleController::instance().recycleBillsAsStream(0);
        active_->listen(this, [this](const QList<RecycleBillBean> &records) {
            // Stored before rebuild, because the card builder reads records_ and not the list
            // passed in here.
            records_ = records;
            loaded_ = true;
            rebuild();
        });
        ended_ = RecycleController::instance().recycleBillsAsStream(1);
        ended_->listen(this, [this](const QList<RecycleBillBean> &records) {
            const bool has = !records.isEmpty();
            // Of the finished bills only their presence matters here, as it decides about the
            // link. Rebuilding on every change would throw away all built cards for nothing.
            if (has == hasCompleted_)
                return;
            hasCompleted_ = has;
            rebuild();
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("periodic tab"), error);
    }
    rebuild();
}

PeriodicTab::~PeriodicTab() = default;

void PeriodicTab::rebuild()
{
    // A new link for each rebuild, since the flow or the empty view deletes the former one along
    // with its other content.
    auto *link = new RecycleCompletedLink(translate(QStringLiteral("查看已完成的周期记账 >")),
                                          [this] { CompletedPeriodicPage::open(this); });
    link->setAvailable(hasCompleted_);
    // Nothing until the list has been read, rather than a passing "none".
    if (!loaded_) {
        flow_->setItems(nullptr, 0, {}, link);
        return;
    }
    if (records_.isEmpty()) {
        // The link moves into the empty view here, so no footer is passed.
        flow_->setItems(recycleListEmpty(translate(QStringLiteral("没有执行中的周期记账")), link), 0, {}, nullptr);
        return;
    }
    // Cards are made later from records_ by index. That holds because the listener changes
    // records_ and the count together, with no event handled in between.
    flow_->setItems(
        nullptr, int(records_.size()),
        [this](int index) -> QWidget * { return new PeriodicCard(records_.at(index), records_, counts_); }, link);
}

// ---- InstallmentTab ----

InstallmentTab::InstallmentTab(std::optional<qint64> cid, bool showHeader, QWidget *parent)
    : QWidget(parent)
    , cid_(cid)
    , showHeader_(showHeader)
    , flow_(new RecycleCardFlow)
{
    setObjectName(QStringLiteral("installmentTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(recycleListScroller(flow_));
    try {
        active_ = RecycleController::instance().installmentsOfStateAsStream(0);
        active_->listen(this, [this](const QList<InstallmentBean> &plans) {
            // Only the plans of this tab's account are kept, so the header totals cover the same
            // plans as the cards.
            plans_ = ofAccount(plans);
            loaded_ = true;
            rebuild();
        });
        completed_ = RecycleController::instance().installmentsOfStateAsStream(1);
        completed_->listen(this, [this](const QList<InstallmentBean> &plans) {
            // The finished plans are filtered too, so those of other accounts do not bring up the
            // link.
            const bool has = !ofAccount(plans).isEmpty();
            if (has == hasCompleted_)
                return;
            hasCompleted_ = has;
            rebuild();
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("installment tab"), error);
    }
    rebuild();
}

InstallmentTab::~InstallmentTab() = default;

QList<InstallmentBean> InstallmentTab::ofAccount(const QList<InstallmentBean> &plans) const
{
    // Without an account id all plans pass. With id 7 only plans whose cid is 7 remain, and a plan
    // that has no cid never matches.
    if (!cid_)
        return plans;
    QList<InstallmentBean> kept;
    for (const InstallmentBean &plan : plans)
        if (plan.cid == cid_)
            kept.append(plan);
    return kept;
}

// The header's figures as displayed, in the order total, this month, next month. The list is empty
// while no header is shown.
QStringList InstallmentTab::headerTexts() const
{
    QStringList texts;
    for (const QLabel *label : headerValues_)
        texts.append(label->text());
    return texts;
}

QWidget *InstallmentTab::buildHeader()
{
    // The totals are worked out for the moment the header is built and stay as they are until the
    // next rebuild.
    const RecycleBillFigures::InstallmentTotals totals = RecycleBillFigures::installmentTotals(plans_, Clock::now());
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 14, 16, 14);
    headerValues_.clear();
    const QColor text54 = ZyContextExtensions::color54(this);
    const QColor text87 = ZyContextExtensions::color87(this);
    const auto item = [&](const QString &title, double value, Qt::Alignment align) {
        auto *block = new QWidget;
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        QLabel *name = PageKit::text(translate(title), PageKit::TextLook {.size = 12, .color = text54});
        name->setAlignment(align);
        lines->addWidget(name);
        QLabel *figure = PageKit::text(NumExtension::numCurrencyWithCode(value),
                                       PageKit::TextLook {.size = 16, .weight = QFont::DemiBold, .color = text87});
        figure->setAlignment(align);
        // These pointers refer to labels owned by the header card, so they are valid only as long
        // as that card is.
        headerValues_.append(figure);
        lines->addWidget(figure);
        row->addWidget(block, 1);
    };
    item(QStringLiteral("待还总额"), totals.totalDue, Qt::AlignLeft);
    item(QStringLiteral("本月待还"), totals.dueThisMonth, Qt::AlignHCenter);
    item(QStringLiteral("下月待还"), totals.dueNextMonth, Qt::AlignRight);
    auto *card = new ZyCard(content);
    card->setObjectName(QStringLiteral("installmentHeader"));
    return card;
}

void InstallmentTab::rebuild()
{
    auto *link = new RecycleCompletedLink(translate(QStringLiteral("查看已完成的分期 >")),
                                          [this] { CompletedInstallmentPage::show(this); });
    link->setAvailable(hasCompleted_);
    // Emptied before setItems gives up the old header, so headerTexts cannot reach labels that are
    // about to be deleted. buildHeader fills the list again.
    headerValues_.clear();
    if (!loaded_) {
        flow_->setItems(nullptr, 0, {}, link);
        return;
    }
    if (plans_.isEmpty()) {
        flow_->setItems(recycleListEmpty(translate(QStringLiteral("没有执行中的分期")), link), 0, {}, nullptr);
        return;
    }
    flow_->setItems(
        showHeader_ ? buildHeader() : nullptr, int(plans_.size()),
        [this](int index) -> QWidget * { return new InstallmentCard(plans_.at(index), plans_); }, link);
}

// ---- RecycleBillListPage ----

RecycleBillListPage::RecycleBillListPage(QWidget *parent)
    : QWidget(parent)
    , menu_(new AnimationController(std::chrono::milliseconds(260), this))
{
    setObjectName(QStringLiteral("recycleBillListPage"));
    auto *column = bareColumn(this);
    ZySlidingControlOptions segment;
    segment.fixedWidth = 80;
    tabs_ = ZySlidingControl::create<int>(
        0, [this](const int &tab) { selectTab(tab); },
        {{0, translate(QStringLiteral("周期记账"))}, {1, translate(QStringLiteral("分期管理"))}}, segment);
    tabs_->setObjectName(QStringLiteral("recycleTabs"));
    ZyIconButtonOptions look;
    look.iconSize = 22;
    look.key = QStringLiteral("installmentSettings");
    settings_ = new ZyIconButton(
        AppIcon::settings, [this] { openSettings(); }, look);
    settings_->setAccessibleName(translate(QStringLiteral("分期管理设置")));
    CustomCupertinoPageBar::Options bar;
    bar.middle = tabs_;
    bar.trailing = settings_;
    // Only the top corners are rounded, and only inside a dialog or where the navigator asks for
    // it. Both are checked once, during construction.
    if (isInZyDialog(this) || ResponsiveNavigator::useMaterialAppBarTopRadius())
        bar.borderRadius = CornerRadii {ResponsiveNavigator::kTopRadius, ResponsiveNavigator::kTopRadius, 0, 0};
    column->addWidget(new CustomCupertinoPageBar(bar));
    // Only the installment tab has settings.
    settings_->setVisible(false);
    TipView::Options tip;
    tip.dismissKey = QString::fromLatin1(kTipKey);
    column->addWidget(new TipView(translate(QStringLiteral("侧滑列表项可以修改、删除或排序")), tip));
    stack_ = new QStackedWidget;
    periodic_ = new PeriodicTab;
    installments_ = new InstallmentTab(std::nullopt, true);
    stack_->addWidget(periodic_);
    stack_->addWidget(installments_);
    column->addWidget(stack_, 1);
    // The menu actions start coroutines and do not wait for them. The guarded pointer makes an
    // action do nothing if the page no longer exists when it runs.
    QPointer<RecycleBillListPage> self(this);
    bubble_ = new FloatingActionBubble(
        recycleListBubbles(
            this, [self] { if (self) self->startConsumerInstallment(); },
            [self] { if (self) self->startRepaymentInstallment(); }, [self] { if (self) self->startMortgage(); }),
        [self] {
            if (self)
                self->onMainButton();
        },
        menu_, ZyContextExtensions::blackOrWhiteOnTintColor(this), ZyContextExtensions::tintColor(this), AppIcon::add, this);
    placeBubble();
}

RecycleBillListPage::~RecycleBillListPage() = default;

bool RecycleBillListPage::isMenuExpanded() const
{
    // True only once the opening animation has finished, not while the menu is moving.
    return menu_->status() == AnimationController::Status::completed;
}

void RecycleBillListPage::collapseMenu()
{
    // Tests the value rather than the status, so a half-open menu closes as well, and a fully
    // closed one is left alone.
    if (menu_->value() > 0)
        menu_->reverse();
}

void RecycleBillListPage::selectTab(int tab)
{
    // Anything but 1 counts as the first tab, so the stack never receives an index it does not
    // have.
    tab = tab == 1 ? 1 : 0;
    // The menu belongs to the second tab. On the first one the main button opens the editor, so it
    // could not close a menu left open.
    collapseMenu();
    selectedTab_ = tab;
    tabs_->setValue(tab);
    stack_->setCurrentIndex(tab);
    settings_->setVisible(tab == 1);
}

void RecycleBillListPage::onMainButton()
{
    // Recurring bills come in one kind and go straight to the editor; installments come in three,
    // so the button opens the menu.
    if (selectedTab_ == 0) {
        RecycleBillEditPage::show(this);
        return;
    }
    recycleListToggle(menu_);
}

QCoro::Task<> RecycleBillListPage::startConsumerInstallment()
{
    collapseMenu();
    co_await InstallmentEditPage::show(this, InstallmentCalculator::from(0));
}

QCoro::Task<> RecycleBillListPage::startRepaymentInstallment()
{
    collapseMenu();
    // The page may be destroyed while the sheet is open. `this` must not be used after the wait
    // until `self` has been checked.
    QPointer<RecycleBillListPage> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.mustChoose = true;
    inputs.creditAccount = true;
    inputs.noCreate = true;
    const std::optional<CashBean> chosen = co_await CashChooseSheet::show(this, inputs);
    // Also ends here when the sheet closes without a chosen account.
    if (!self || !chosen)
        co_return;
    co_await InstallmentEditPage::show(this, cashInstallmentStart(1, *chosen));
}

QCoro::Task<> RecycleBillListPage::startMortgage()
{
    collapseMenu();
    // The two empty arguments are the amount and the account. Started from this page, neither is
    // known yet.
    co_await InstallmentEditPage::show(this, InstallmentCalculator::from(2, std::nullopt, std::nullopt, kMortgageTid));
}

QCoro::Task<> RecycleBillListPage::openSettings()
{
    // The settings page can outlive this one, so after the wait the page is reached only through
    // the guarded pointer.
    QPointer<RecycleBillListPage> self(this);
    co_await InstallmentSettingPage::show(this);
    if (self)
        self->update();
}

void RecycleBillListPage::placeBubble()
{
    recycleListPlaceBubble(this, bubble_);
}

void RecycleBillListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout moves the bubble, so every change of size has to place it again.
    placeBubble();
}

bool RecycleBillListPage::event(QEvent *event)
{
    // Ctrl+N adds here rather than opening the bill editor of the main
    // window's shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_N && key->modifiers().testFlag(Qt::ControlModifier)) {
            // Accepting the override makes Qt send the combination as an ordinary key press, which
            // keyPressEvent handles, instead of triggering the window's shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void RecycleBillListPage::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab switches between the two tabs; Ctrl+N adds.
    if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_Tab) {
        // Turns 0 into 1 and 1 into 0.
        selectTab(1 - selectedTab_);
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_N) {
        onMainButton();
        return;
    }
    // Escape is used up only by a fully open menu. Otherwise it goes on to the parents, where a
    // surrounding dialog can react to it.
    if (event->key() == Qt::Key_Escape && isMenuExpanded()) {
        collapseMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- CompletedPeriodicPage ----

CompletedPeriodicPage::CompletedPeriodicPage(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , counts_(new RecycleGeneratedCounts(this))
{
    setObjectName(QStringLiteral("completedPeriodicPage"));
    RecycleCardFlow *flow = recycleListCompletedFrame(this, QStringLiteral("已完成的周期记账"), std::move(onBack));
    try {
        ended_ = RecycleController::instance().recycleBillsAsStream(1);
        // The raw `flow` pointer is usable here because the flow is a child of this page and the
        // listener is bound to the page.
        ended_->listen(this, [this, flow](const QList<RecycleBillBean> &records) {
            records_ = records;
            recycleListShowCompleted(flow, records,
                                     [this](const RecycleBillBean &record, const QList<RecycleBillBean> &all) {
                                         return new PeriodicCard(record, all, counts_);
                                     });
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("completed periodic page"), error);
    }
}

CompletedPeriodicPage::~CompletedPeriodicPage() = default;

QCoro::Task<> CompletedPeriodicPage::show(QWidget *context)
{
    co_await recycleListShowHeaderless(context, new CompletedPeriodicPage);
}

// Without a responsive navigator around `context` the page opens as a dialog; otherwise the
// responsive push decides how to present it.
QCoro::Task<> CompletedPeriodicPage::open(QWidget *context)
{
    if (!ResponsiveNavigator::maybeOf(context)) {
        co_await show(context);
        co_return;
    }
    // The close function supplied by the push becomes the page's back action. A page opened
    // through show has none, so its back button closes the dialog instead.
    co_await ResponsiveLayoutPush::pushOrShow(context, [](int, bool, std::function<void()> close) -> QWidget * {
        return new CompletedPeriodicPage(std::move(close));
    });
}

// ---- CompletedInstallmentPage ----

CompletedInstallmentPage::CompletedInstallmentPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("completedInstallmentPage"));
    // No back function is passed, so the back button closes the dialog the page was opened in.
    RecycleCardFlow *flow = recycleListCompletedFrame(this, QStringLiteral("已完成的分期"), {});
    try {
        completed_ = RecycleController::instance().installmentsOfStateAsStream(1);
        completed_->listen(this, [this, flow](const QList<InstallmentBean> &plans) {
            plans_ = plans;
            recycleListShowCompleted(flow, plans, [](const InstallmentBean &plan, const QList<InstallmentBean> &all) {
                return new InstallmentCard(plan, all);
            });
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("completed installment page"), error);
    }
}

CompletedInstallmentPage::~CompletedInstallmentPage() = default;

QCoro::Task<> CompletedInstallmentPage::show(QWidget *context)
{
    co_await recycleListShowHeaderless(context, new CompletedInstallmentPage);
}

// ---- SelectRecycleBillSheet ----

SelectRecycleBillSheet::SelectRecycleBillSheet(QWidget *parent)
    : QWidget(parent)
    , counts_(new RecycleGeneratedCounts(this))
{
    setObjectName(QStringLiteral("selectRecycleBillSheet"));
    auto *column = bareColumn(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("选择周期账单"));
    column->addWidget(new CustomCupertinoPageBar(bar));
    auto *flow = new RecycleCardFlow;
    column->addWidget(recycleListScroller(flow, QMargins(0, 0, 0, 12)), 1);
    try {
        active_ = RecycleController::instance().recycleBillsAsStream(0);
        active_->listen(this, [this, flow](const QList<RecycleBillBean> &records) {
            records_ = records;
            if (records.isEmpty()) {
                // The flow accepts no cards for an empty list, so the empty view goes in as the
                // header, wrapped in a card.
                flow->setItems(new ZyCard(recycleListEmpty(QString(), nullptr)), 0, {}, nullptr);
                return;
            }
            flow->setItems(
                nullptr, int(records.size()),
                [this](int index) -> QWidget * {
                    // The content is wrapped in a button, so a tap anywhere on the entry chooses
                    // it. Only the index is stored, and choose looks it up in records_.
                    auto *content = new PeriodicContent(records_.at(index), counts_, true);
                    auto *tap = new ZyTextButton(content, [this, index] { choose(index); });
                    tap->setObjectName(QStringLiteral("selectRecycleBill%1").arg(index));
                    return tap;
                },
                nullptr);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("select periodic bill"), error);
    }
}

SelectRecycleBillSheet::~SelectRecycleBillSheet() = default;

void SelectRecycleBillSheet::choose(int index)
{
    // The lookup uses the list as it is at the time of the tap, so an index past its end is
    // ignored.
    if (index < 0 || index >= records_.size())
        return;
    // The chosen bill travels as the dialog's answer inside a QVariant, which show unpacks.
    closeZyDialog(this, QVariant::fromValue(records_.at(index)));
}

// Gives the chosen bill, or nothing when there is no navigator to open over, when the sheet closes
// without an answer, or when the answer is not a bill.
QCoro::Task<std::optional<RecycleBillBean>> SelectRecycleBillSheet::show()
{
    QWidget *over = AppNavigator::global();
    if (!over)
        co_return std::nullopt;
    ZyDialogOptions options;
    options.showHeader = false;
    const bool dark = ZyContextExtensions::isDarkAt(over);
    // A dark theme gets a white veil of about 24 % (61 of 255), a light one a black veil of about
    // 26 % (66 of 255).
    options.barrierColor = dark ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    SizeLimits limits;
    limits.maxWidth = 400;
    // Measured once, on opening: over a window 800 high the sheet may grow to 680.
    limits.maxHeight = over->height() * 0.85;
    options.constraints = limits;
    const std::optional<QVariant> answer = co_await showZyDialog(over, new SelectRecycleBillSheet, options);
    if (!answer || !answer->canConvert<RecycleBillBean>())
        co_return std::nullopt;
    co_return answer->value<RecycleBillBean>();
}

// ---- CashInstallmentPage ----

InstallmentBean cashInstallmentStart(qint64 type, const CashBean &cash)
{
    // Amount and tid stay unset unless the type supplies them. Type 2 on account 7 sets only the
    // tid, while type 1 takes its amount from the account's balance as well.
    std::optional<double> amount;
    std::optional<qint64> tid;
    if (type == 1) {
        const RecycleBillFigures::RepaymentStart start = RecycleBillFigures::repaymentStart(cash.balance());
        // Owing nothing does not stop the start: the toast appears and the plan begins with an
        // amount of 0.
        if (start.nothingOwed)
            showToast(translate(QStringLiteral("当前无需还款")));
        amount = start.amount;
        tid = kRepaymentTid;
    } else if (type == 2) {
        tid = kMortgageTid;
    }
    InstallmentBean plan = InstallmentCalculator::from(type, amount, cash.cid, tid);
    // The plan belongs to the account, so that the account's list shows it.
    plan.cid = cash.cid;
    return plan;
}

CashInstallmentPage::CashInstallmentPage(CashBean cash, QWidget *parent)
    : QWidget(parent)
    , cash_(std::move(cash))
    , menu_(new AnimationController(std::chrono::milliseconds(260), this))
{
    setObjectName(QStringLiteral("cashInstallmentPage"));
    auto *column = bareColumn(this);
    TipView::Options tip;
    // The same key as on the list page, so both tips go by one dismiss setting.
    tip.dismissKey = QString::fromLatin1(RecycleBillListPage::kTipKey);
    column->addWidget(new TipView(translate(QStringLiteral("侧滑列表项可以修改、删除或排序")), tip));
    // An account without an id filters by -1. Passing on the missing id would switch the filter
    // off and list the plans of every account.
    installments_ = new InstallmentTab(cash_.cid.value_or(-1), false);
    column->addWidget(installments_, 1);
    QPointer<CashInstallmentPage> self(this);
    bubble_ = new FloatingActionBubble(
        recycleListBubbles(
            this, [self] { if (self) self->startInstallment(0); }, [self] { if (self) self->startInstallment(1); },
            [self] { if (self) self->startInstallment(2); }),
        [self] {
            if (self)
                self->onMainButton();
        },
        menu_, ZyContextExtensions::blackOrWhiteOnTintColor(this), ZyContextExtensions::tintColor(this), AppIcon::add, this);
    recycleListPlaceBubble(this, bubble_);
}

CashInstallmentPage::~CashInstallmentPage() = default;

bool CashInstallmentPage::isMenuExpanded() const
{
    return menu_->status() == AnimationController::Status::completed;
}

void CashInstallmentPage::onMainButton()
{
    // There are no tabs here, so the main button always opens or closes the menu.
    recycleListToggle(menu_);
}

// The type is passed on unchanged: 0, 1 and 2 in the order of the bubbles. The account is already
// known, so type 1 needs no account sheet here.
QCoro::Task<> CashInstallmentPage::startInstallment(qint64 type)
{
    if (menu_->value() > 0)
        menu_->reverse();
    co_await InstallmentEditPage::show(this, cashInstallmentStart(type, cash_));
}

void CashInstallmentPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    recycleListPlaceBubble(this, bubble_);
}

// The account is taken by value, so it lives in the coroutine itself and does not depend on the
// caller's copy.
QCoro::Task<> CashInstallmentPage::show(CashBean cash)
{
    QWidget *over = AppNavigator::global();
    if (!over)
        co_return;
    ZyDialogOptions options;
    // The name must be read before the account is moved into the page below.
    options.title = translateArgs(QStringLiteral("%s · 分期"), {cash.name});
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, new CashInstallmentPage(std::move(cash)), options);
}

void installRecycleBillPages()
{
    // Registers how the entry's page is made, so this has to run before the entry is opened. Each
    // call of the builder gives a new page without a parent, which the receiver has to take over.
    MorePages::setPageBuilder(MoreEntry::recycleBill,
                              [](QWidget *, const QVariant &) -> QWidget * { return new RecycleBillListPage; });
}
