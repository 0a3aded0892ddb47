/*
 * Lets the user pick bill types of one book and hand them to the share controller. The chosen ids
 * live in the controller's selectedTypeIds: a toggle copies the set, changes the copy and sets it
 * back, and the changed signal repaints the widgets, which ask the page for their state while
 * painting. Changing the book sets bookId first and then runs reload(), which copies the types,
 * chooses them and rebuilds the body. Confirming awaits shareTypes() and the success step, then
 * closes the page before the list of shares may open.
 */
#include "features/functions/theme_share/theme_share_share_bill_type_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/contact/group_detail_header.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_type_section_header.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/styled_font.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_tap_surface.h"
#include "widgets/zy_text_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QColor kShareGreen(0xFF4CAF50);

// A painted part of the page that a click, Space or Enter toggles.
class ToggleSurface : public ZyTapSurface
{
public:
    // The paint callback receives the surface itself, so it can take rect and colours from the
    // widget it draws on. Callbacks that capture the owning card rely on the surface being that
    // card's child and going away with it.
    ToggleSurface(std::function<void()> onTap, std::function<void(QPainter &, ToggleSurface *)> paint, QWidget *parent)
        : ZyTapSurface(WithoutAction::inert, parent)
        , paint_(std::move(paint))
    {
        setOnTap(std::move(onTap));
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        paint_(painter, this);
        if (showsFocus()) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

private:
    std::function<void(QPainter &, ToggleSurface *)> paint_;
};

} // namespace

// A section's header over the page's own figures (title, chosen count,
// select-all).
class ThemeShareShareBillTypePage::SectionHeader : public ThemeTypeSectionHeader
{
public:
    // The callbacks take the kind as an argument and read the page's current state when called, so
    // a header stores no count of its own and a repaint is enough after a change.
    SectionHeader(ThemeShareShareBillTypePage *page, qint64 kind, QWidget *parent)
        : ThemeTypeSectionHeader({[page](qint64 of) { return page->sectionTitle(of); },
                                  [page](qint64 of) { return page->sectionSelectedCount(of); },
                                  [page](qint64 of) { return page->sectionWhollySelected(of); },
                                  [page](qint64 of) { page->toggleSection(of); }},
                                 kind, kSectionHeight, parent)
    {
    }
};

// A sub-type as a chip: its icon unless it is a letter icon, the name cut
// to one line, and a check mark while chosen.
class ThemeShareShareBillTypePage::Chip : public ZyTapSurface
{
public:
    Chip(ThemeShareShareBillTypePage *page, BillTypeBean type, QWidget *parent)
        : ZyTapSurface(WithoutAction::inert, parent)
        , page_(page)
        , type_(std::move(type))
    {
        setFixedHeight(kChipHeight);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(type_.shortname());
        setOnTap([this] { page_->toggleOne(type_.tid.value_or(0)); });
    }

    QSize sizeHint() const override
    {
        // Room for the icon is reserved under the same useWord() condition that paintEvent() uses
        // to leave it out; the two must change together or the name no longer fits its chip.
        return QSize(
            ThemeTypeChipPaint::chipWidth(this, type_.shortname(), !type_.useWord(), ThemeTypeChipPaint::shareLook()),
            kChipHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        const bool chosen = page_->isSelected(type_.tid.value_or(0));
        // A letter icon is left out of the chip.
        ThemeTypeChipPaint::paintChip(painter, this, type_.shortname(),
                                      type_.useWord() ? std::nullopt : std::optional<BillTypeBean>(type_), chosen,
                                      ThemeTypeChipPaint::shareLook());
        if (showsFocus()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 8, 8);
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
            painter.drawPath(shape);
        }
    }

private:
    ThemeShareShareBillTypePage *page_;
    BillTypeBean type_;
};

// A top-level type: its own row (icon, name, check), the circle that
// chooses the whole family when it has sub-types, and the sub-type chips.
class ThemeShareShareBillTypePage::TopCard : public QWidget
{
public:
    // The sub-types are looked up once, here, to build the widgets, while the toggles look them up
    // again through the page. The kind is not kept as a member, so the circle's callbacks capture
    // it.
    TopCard(ThemeShareShareBillTypePage *page, qint64 kind, BillTypeBean top, QWidget *parent)
        : QWidget(parent)
        , page_(page)
        , top_(std::move(top))
    {
        const QList<BillTypeBean> subs = page_->subTypes(kind, top_);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(8);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        own_
            = new ToggleSurface([this] { page_->toggleOne(top_.tid.value_or(0)); },
                                [this](QPainter &painter, ToggleSurface *place) { paintOwnRow(painter, place); }, this);
        own_->setFixedHeight(30);
        own_->setAccessibleName(top_.shortname());
        row->addWidget(own_, 1);
        if (!subs.isEmpty()) {
            // Built just for a top type with sub-types; otherwise circle_ stays null and circle()
            // returns null.
            circle_
                = new ToggleSurface([this, kind] { page_->toggleFamily(kind, top_); },
                                    [this, kind](QPainter &painter, ToggleSurface *place) {
                                        const bool whole = page_->familyWhollySelected(kind, top_);
                                        AppIcons::paint(painter, QRectF(5, 5, 18, 18),
                                                        whole ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked,
                                                        ZyContextExtensions::foregroundColor(place), 18);
                                    },
                                    this);
            // The 18 wide icon is drawn at offset 5, which centres it in this square: (28 - 18) /
            // 2 = 5.
            circle_->setFixedSize(28, 28);
            circle_->setAccessibleName(translate(QStringLiteral("全选")));
            row->addWidget(circle_);
        }
        column->addLayout(row);
        if (!subs.isEmpty()) {
            auto *chips = new QWidget(this);
            auto *wrap = new WrapLayout(chips, 4, 5);
            for (const BillTypeBean &sub : subs) {
                auto *chip = new Chip(page_, sub, chips);
                wrap->addWidget(chip);
                // The page repaints chips through this list, so a card registers its own.
                // rebuildBody() has to empty the list before it builds new cards.
                page_->chips_.append(chip);
            }
            column->addWidget(chips);
        }
    }

    const BillTypeBean &topType() const { return top_; }
    QWidget *circle() const { return circle_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(card, ZyContextExtensions::popupBackgroundColor(this));
    }

private:
    void paintOwnRow(QPainter &painter, QWidget *place) const
    {
        ThemeTypeChipPaint::paintParentRow(painter, place, top_.shortname(), top_,
                                           page_->isSelected(top_.tid.value_or(0)), ThemeTypeChipPaint::shareLook());
    }

    ThemeShareShareBillTypePage *page_;
    BillTypeBean top_;
    ToggleSurface *own_ = nullptr;
    ToggleSurface *circle_ = nullptr;
};

// The widgets are made before the first reload(): that call fills bodyColumn_ and writes the count
// into the button of actions_, and refreshBottomBar() needs the layout of bookSlot_.
ThemeShareShareBillTypePage::ThemeShareShareBillTypePage(QWidget *parent)
    : QWidget(parent)
    , shareController_(new ThemeShareEditController(true, this))
{
    setObjectName(QStringLiteral("ThemeShareShareBillTypePage"));
    bookChooser = [](QWidget *context, ChooseType type, std::optional<BillBookBean> current) {
        return BookChooseSheet::show(context, type, std::move(current));
    };
    QPointer<ThemeShareShareBillTypePage> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *back = new ZyBackButton([self] {
        if (self)
            self->leave(std::nullopt);
    });
    back->setObjectName(QStringLiteral("ShareTypesBack"));
    auto *mine = new ZyAppbarColorfulIconButton(
        [self] {
            if (self && themeSharePages().myShares) {
                // The task is dropped on purpose: a QCoro coroutine starts at once and runs on
                // without its task object.
                QCoro::Task<> opening = themeSharePages().myShares(self);
                Q_UNUSED(opening);
            }
        },
        QStringLiteral("assets/images/share.png"), kShareGreen, translate(QStringLiteral("我的分享1")));
    mine->setObjectName(QStringLiteral("ShareTypesMyShares"));
    myShares_ = mine;
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("分享我的分类"));
    bar.leading = back;
    bar.trailing = mine;
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *bodyHolder = new QWidget;
    bodyColumn_ = new QVBoxLayout(bodyHolder);
    bodyColumn_->setContentsMargins(0, 0, 0, 0);
    bodyColumn_->setSpacing(0);
    column->addWidget(bodyHolder, 1);

    // A slot with a layout of its own lets refreshBottomBar() swap the book button without
    // rebuilding the action bar.
    bookSlot_ = new QWidget;
    auto *bookRow = new QHBoxLayout(bookSlot_);
    bookRow->setContentsMargins(0, 0, 0, 0);
    ZyBottomActionsOptions options;
    options.left = bookSlot_;
    actions_ = new ZyBottomActions(
        confirmText(),
        [self] {
            if (self)
                self->confirmShare();
        },
        options);
    actions_->setObjectName(QStringLiteral("ShareTypesActions"));
    column->addWidget(actions_);

    // Both signals come from the controller, so a change made through shareController() from
    // outside refreshes the page too.
    connect(&shareController_->selectedTypeIds, &ObservableBase::changed, this, [this] { refreshSelection(); });
    connect(&shareController_->bookId, &ObservableBase::changed, this, [this] { refreshBottomBar(); });
    reload();
    refreshBottomBar();
}

ThemeShareShareBillTypePage::~ThemeShareShareBillTypePage() = default;

// The page draws its own bar, hence both dialog headers are off. A result that is missing or not a
// bool becomes none, which is also what the back button and a finished share pass to leave().
QCoro::Task<std::optional<bool>> ThemeShareShareBillTypePage::open(QWidget *context)
{
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showFullscreenDialogHeader = false;
    options.showHeader = false;
    const std::optional<QVariant> result
        = co_await showZyDialog(context, new ThemeShareShareBillTypePage, std::move(options));
    if (!result || result->typeId() != QMetaType::Bool)
        co_return std::nullopt;
    co_return result->toBool();
}

// Setting the ids may already signal refreshSelection() while the old widgets stand, so it runs
// again after rebuildBody() to reach the new ones. Choices made before the call are replaced by
// the full set.
void ThemeShareShareBillTypePage::reload()
{
    const BillBookBean book = shareController_->book();
    expenseList_.clear();
    incomeList_.clear();
    for (const BillTypeBean &type : book.payoutTypesOrAll())
        expenseList_.append(type.copy());
    for (const BillTypeBean &type : book.incomeTypesOrAll())
        incomeList_.append(type.copy());
    QSet<qint64> all;
    for (const QList<BillTypeBean> *list : {&expenseList_, &incomeList_}) {
        for (const BillTypeBean &type : *list) {
            // A type without an id cannot be named in the set, so it starts unchosen.
            if (type.tid)
                all.insert(*type.tid);
        }
    }
    shareController_->selectedTypeIds.set(all);
    rebuildBody();
    refreshSelection();
}

const QList<BillTypeBean> &ThemeShareShareBillTypePage::sectionList(qint64 kind) const
{
    return kind == 1 ? incomeList_ : expenseList_;
}

// Keeps the order of the list. With ids 5 (no father), 6 (father 5) and 9 (father 40, not in the
// list), the result is 5 and 9: a type whose father is absent gets a card of its own instead of
// vanishing, and 6 becomes a chip of 5.
QList<BillTypeBean> ThemeShareShareBillTypePage::topTypes(qint64 kind) const
{
    const QList<BillTypeBean> &list = sectionList(kind);
    QSet<qint64> present;
    for (const BillTypeBean &type : list)
        present.insert(type.tid.value_or(0));
    QList<BillTypeBean> tops;
    for (const BillTypeBean &type : list) {
        const qint64 father = type.fatherTid.value_or(0);
        if (father < 1 || !present.contains(father))
            tops.append(type);
    }
    return tops;
}

QList<BillTypeBean> ThemeShareShareBillTypePage::subTypes(qint64 kind, const BillTypeBean &top) const
{
    QList<BillTypeBean> subs;
    // Without this return an absent id would equal an absent fatherTid, and types without a father
    // would all turn up as sub-types.
    if (!top.tid)
        return subs;
    for (const BillTypeBean &type : sectionList(kind)) {
        if (type.fatherTid == top.tid && type.tid != top.tid)
            subs.append(type);
    }
    return subs;
}

bool ThemeShareShareBillTypePage::isSelected(qint64 tid) const
{
    return shareController_->selectedTypeIds.get().contains(tid);
}

// Counts top types and sub-types alike, so the figure can exceed the number of cards in the
// section.
int ThemeShareShareBillTypePage::sectionSelectedCount(qint64 kind) const
{
    int count = 0;
    for (const BillTypeBean &type : sectionList(kind))
        count += isSelected(type.tid.value_or(0));
    return count;
}

// An empty section counts as whole, since 0 equals 0; rebuildBody() places no section in the list
// for one.
bool ThemeShareShareBillTypePage::sectionWhollySelected(qint64 kind) const
{
    return sectionSelectedCount(kind) == sectionList(kind).size();
}

// A partly chosen section is completed first and cleared by the next call: 3 of 5 become 5, then
// 0. The state is read once before the loop, and the set goes back in one step. Ids of the other
// section stay as they are unless both lists share one.
void ThemeShareShareBillTypePage::toggleSection(qint64 kind)
{
    QSet<qint64> chosen = shareController_->selectedTypeIds.get();
    const bool whole = sectionWhollySelected(kind);
    for (const BillTypeBean &type : sectionList(kind)) {
        if (whole)
            chosen.remove(type.tid.value_or(0));
        else if (type.tid)
            chosen.insert(*type.tid);
    }
    shareController_->selectedTypeIds.set(chosen);
}

bool ThemeShareShareBillTypePage::familyWhollySelected(qint64 kind, const BillTypeBean &top) const
{
    if (!isSelected(top.tid.value_or(0)))
        return false;
    for (const BillTypeBean &sub : subTypes(kind, top)) {
        if (!isSelected(sub.tid.value_or(0)))
            return false;
    }
    return true;
}

// Works like toggleSection() on the top type and its sub-types. For top 5 with subs 6 and 7, {5,
// 6} becomes {5, 6, 7}, and a further call removes all three.
void ThemeShareShareBillTypePage::toggleFamily(qint64 kind, const BillTypeBean &top)
{
    QSet<qint64> chosen = shareController_->selectedTypeIds.get();
    const bool whole = familyWhollySelected(kind, top);
    QList<BillTypeBean> family = subTypes(kind, top);
    family.prepend(top);
    for (const BillTypeBean &type : std::as_const(family)) {
        if (whole)
            chosen.remove(type.tid.value_or(0));
        else if (type.tid)
            chosen.insert(*type.tid);
    }
    shareController_->selectedTypeIds.set(chosen);
}

// Changes this one id and leaves father and sub-types alone, so a sub-type can be shared without
// its top type.
void ThemeShareShareBillTypePage::toggleOne(qint64 tid)
{
    QSet<qint64> chosen = shareController_->selectedTypeIds.get();
    // remove() returns false when the id was not in the set, which makes it the test as well as
    // the removal.
    if (!chosen.remove(tid))
        chosen.insert(tid);
    shareController_->selectedTypeIds.set(chosen);
}

QString ThemeShareShareBillTypePage::confirmText() const
{
    const qsizetype count = shareController_->selectedTypeIds.get().size();
    if (count == 0)
        return translate(QStringLiteral("分享"));
    return translateArgs(QStringLiteral("分享（%s）"), {QString::number(count)});
}

QString ThemeShareShareBillTypePage::sectionTitle(qint64 kind) const
{
    return translate(kind == 1 ? QStringLiteral("收入分类") : QStringLiteral("支出分类"));
}

// Id 0 stands for the book without an id; chooseBook() maps a missing bid to the same 0.
QString ThemeShareShareBillTypePage::bookName() const
{
    if (shareController_->bookId.get() == 0)
        return translate(QStringLiteral("个人账本"));
    return shareController_->book().name;
}

// The lists and pointers refer to widgets of the old body, so they are reset before anything new
// is built. With no types at all, scroll_ and pinned_ stay null, which refreshSelection() allows
// for.
void ThemeShareShareBillTypePage::rebuildBody()
{
    PageKit::clearLayout(bodyColumn_);
    headers_.clear();
    cards_.clear();
    chips_.clear();
    scroll_ = nullptr;
    empty_ = nullptr;
    pinned_ = nullptr;
    if (expenseList_.isEmpty() && incomeList_.isEmpty()) {
        EmptyViewOptions options;
        // The height follows the window's width with a floor of 200: a window 900 wide gives 900,
        // one 150 wide gives 200.
        options.height = window() ? std::max(200, window()->width()) : 400;
        auto *empty = new EmptyView(options);
        empty->setObjectName(QStringLiteral("ShareTypesEmpty"));
        empty_ = empty;
        ZyCardOptions card;
        card.margin = QMargins(12, 12, 12, 12);
        bodyColumn_->addWidget(new ZyCard(empty, card));
        bodyColumn_->addStretch(1);
        return;
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    // Expense (2) comes before income (1), and headers_ keeps that order.
    for (const qint64 kind : {qint64(2), qint64(1)}) {
        if (sectionList(kind).isEmpty())
            continue;
        auto *header = new SectionHeader(this, kind, content);
        headers_.append(header);
        column->addWidget(header);
        auto *grid = new QWidget(content);
        auto *masonry = new StaggeredGridLayout(2, grid);
        masonry->setContentsMargins(8, 0, 8, 8);
        masonry->setCrossAxisSpacing(8);
        masonry->setMainAxisSpacing(8);
        for (const BillTypeBean &top : topTypes(kind)) {
            auto *card = new TopCard(this, kind, top, grid);
            masonry->addWidget(card);
            cards_.append(card);
        }
        column->addWidget(grid);
    }
    column->addStretch(1);
    scroll_ = PageKit::plainScroll(content, PageKit::Sideways::clipped);
    scroll_->setObjectName(QStringLiteral("ShareTypesList"));
    bodyColumn_->addWidget(scroll_, 1);
    // A child of the viewport and not of the content, so scrolling the list does not carry it
    // away. It starts hidden and is handed to pin() whenever the scroll bar's value changes.
    pinned_ = new SectionHeader(this, 2, scroll_->viewport());
    pinned_->hide();
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updatePinned(); });
}

void ThemeShareShareBillTypePage::updatePinned()
{
    ThemeTypeSectionHeader::pin(pinned_, scroll_, headers_);
}

// Schedules repaints and leaves the widgets in place, so the scroll position and focus survive a
// toggle. The search for children is recursive and therefore also reaches the surfaces inside a
// card.
void ThemeShareShareBillTypePage::refreshSelection()
{
    QList<QWidget *> painted = headers_;
    painted.append(cards_);
    painted.append(chips_);
    if (pinned_)
        painted.append(pinned_);
    for (QWidget *widget : std::as_const(painted)) {
        widget->update();
        for (QWidget *part : widget->findChildren<QWidget *>())
            part->update();
    }
    // The count is written into the button's existing label; with no bar or no label the step is
    // skipped.
    if (auto *label = actions_ ? actions_->confirmButton()->findChild<QLabel *>() : nullptr)
        label->setText(confirmText());
}

void ThemeShareShareBillTypePage::refreshBottomBar()
{
    QLayout *slot = bookSlot_->layout();
    PageKit::clearLayout(slot);
    // A copy, so the display name set next does not reach the controller's book.
    BillBookBean shown = shareController_->book();
    shown.name = bookName();
    QPointer<ThemeShareShareBillTypePage> self(this);
    auto *button = new ZyCupertinoButton(new BookButton(shown), [self] {
        if (self)
            self->chooseBook();
    });
    button->setObjectName(QStringLiteral("ShareTypesBook"));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAccessibleName(shown.name);
    bookButton_ = button;
    slot->addWidget(button);
    refreshSelection();
}

QCoro::Task<> ThemeShareShareBillTypePage::chooseBook()
{
    QPointer<ThemeShareShareBillTypePage> self(this);
    const std::optional<BillBookBean> chosen = co_await bookChooser(this, ChooseType::all, shareController_->book());
    if (!self || !chosen)
        co_return;
    const qint64 id = chosen->bid.value_or(0);
    // Picking the current book again must end here, because reload() would choose all types again
    // and drop the user's selection.
    if (id == shareController_->bookId.get())
        co_return;
    // The id goes in before reload(), which takes its types from the controller's book().
    shareController_->bookId.set(id);
    reload();
}

// Runs once at a time: sharing_ turns further clicks away until the controller has answered. A
// failed share, thrown or returned as false, leaves the page open with its selection, so the user
// can try again.
QCoro::Task<> ThemeShareShareBillTypePage::confirmShare()
{
    if (sharing_)
        co_return;
    sharing_ = true;
    QPointer<ThemeShareShareBillTypePage> self(this);
    bool shared = false;
    try {
        shared = co_await shareController_->shareTypes();
    } catch (const std::exception &error) {
        logError(QStringLiteral("share bill types"), error);
        hideLoading();
        showToast(translate(QStringLiteral("分类分享失败")));
    }
    // The page may be gone after the wait, so no member is touched before this check; the handler
    // above uses free functions alone.
    if (!self)
        co_return;
    sharing_ = false;
    if (!shared)
        co_return;
    // Taken while the page is still open: the shares open over the root window after this page has
    // closed.
    QWidget *context = zyRootContext();
    std::optional<bool> toMyShares;
    if (themeSharePages().shareSuccess)
        toMyShares = co_await themeSharePages().shareSuccess(self);
    // The market keeps its list: what was shared waits for review.
    if (self)
        self->leave(std::nullopt);
    // An empty optional does not equal true, so a dialog closed without an answer opens nothing.
    if (toMyShares == true && context && themeSharePages().myShares)
        co_await themeSharePages().myShares(context);
}

// When closeZyDialog() reports false, the widget is closed directly instead.
void ThemeShareShareBillTypePage::leave(std::optional<bool> result)
{
    if (!closeZyDialog(this, result ? std::optional<QVariant>(*result) : std::nullopt))
        close();
}

void ThemeShareShareBillTypePage::paintEvent(QPaintEvent *)
{
    // A full-window page: nothing of the window beneath shows through.
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}
