/*
 * Previews a shared theme with the user's own data and applies its parts from two or three tabs:
 * the home layout, the bill types if the theme has them, and the settings. The
 * ThemeShareApplyController holds the working cards, the target book and the done flags; handlers
 * write to it, and its change signals rebuild the grid and refresh the bars. The segments and the
 * TabPager both turn tabs and are kept in step by index. Sheets and questions are awaited as
 * coroutines, which check that the page still exists before they go on. The page owns the
 * controller, so its destructor removes the pager with the tabs first.
 */
#include "features/functions/theme_share/theme_share_resource_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/beans/profile/app_setting.h"
#include "core/beans/profile/bill_setting.h"
#include "core/beans/profile/profile_bean.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/managers/book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/home_card_params/home_card_config.h"
#include "features/functions/home_edit/home_card_type_sheet.h"
#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/theme_share_apply_bill_type_page.h"
#include "features/functions/theme_share/theme_share_apply_controller.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "features/functions/theme_share/theme_share_bar_parts.h"
#include "features/functions/theme_share/theme_share_resource_parts.h"
#include "features/home/cards/card_frame.h"
#include "features/home/dashboard/app_home_page.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/layout_card_overlay.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

QVBoxLayout *themeTabColumn(QWidget *tab)
{
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void ThemeSettingsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(card, ZyContextExtensions::secondaryBackgroundColor(this));
}

// The tab view: the tabs side by side, one showing; a sideways drag or a
// sideways wheel turns to the next or previous tab, which the owner hears.
class ThemeShareResourcePage::TabPager : public QWidget
{
public:
    // Two values describe the state: `current_` is the tab settled on or headed for, `position_`
    // is where the strip stands, and place() lays the tabs out from the latter.
    TabPager(std::function<void(int)> onSwiped, QWidget *parent)
        : QWidget(parent)
        , onSwiped_(std::move(onSwiped))
        , slide_(new QVariantAnimation(this))
    {
        slide_->setDuration(kTabSlideMs);
        slide_->setEasingCurve(QEasingCurve::OutCubic);
        // The slide moves `position_` alone; turnTo has already set `current_` to the target.
        connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            position_ = value.toDouble();
            place();
        });
        // Presses and wheel turns go to the widgets inside the tabs, so the pager watches the
        // application to see them first. eventFilter then narrows them down to its own widgets.
        qApp->installEventFilter(this);
    }
    ~TabPager() override { qApp->removeEventFilter(this); }

    void addPage(QWidget *page)
    {
        // Parenting makes the pager the owner, so deleting it takes the tabs along. The order of
        // adding gives the tabs their index.
        page->setParent(this);
        pages_.append(page);
        place();
    }
    int current() const { return current_; }
    // Goes to a tab, clamped to those present, and needs at least one page for the clamp to be
    // valid. It does not call `onSwiped_`, so an owner that turns the pager does not hear its own
    // call back.
    void turnTo(int index, bool animated)
    {
        index = std::clamp(index, 0, int(pages_.size()) - 1);
        current_ = index;
        slide_->stop();
        // A hidden pager jumps straight to the tab, since nobody would see the slide.
        if (!animated || !isVisible()) {
            position_ = index;
            place();
            return;
        }
        // Starts from where the strip stands, say 0.3 after a drag, so the tabs do not jump first.
        slide_->setStartValue(position_);
        slide_->setEndValue(double(index));
        slide_->start();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The application's events all pass through here, so the cheap test on the type comes
        // first.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
            && type != QEvent::Wheel)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Events outside the pager go on untouched, as do those for objects that are no widgets,
        // and with a single tab there is nothing to turn to.
        if (!widget || !(widget == this || isAncestorOf(widget)) || pages_.size() < 2)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *press = static_cast<QMouseEvent *>(event);
            if (press->button() == Qt::LeftButton) {
                // Global coordinates keep the distance right whichever child widget receives the
                // later moves. The press itself is passed on, so buttons in the tabs still work.
                pressAt_ = press->globalPosition();
                dragging_ = false;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            if (!pressAt_ || !(move->buttons() & Qt::LeftButton))
                return false;
            const QPointF delta = move->globalPosition() - *pressAt_;
            // A move becomes a drag past 24 pixels sideways and more than twice as far across as
            // down: 30 across and 10 down counts, 30 across and 20 down stays with the widget
            // below.
            if (!dragging_ && std::abs(delta.x()) > 24 && std::abs(delta.x()) > 2 * std::abs(delta.y()))
                dragging_ = true;
            if (dragging_) {
                slide_->stop();
                // Dragging left raises the position: in a pager 400 wide, 100 pixels to the left
                // from tab 0 give 0.25. The clamp holds the strip at the first and last tab, and
                // the floor of 1 avoids a division by zero.
                position_ = std::clamp(current_ - delta.x() / std::max(1, width()), 0.0, double(pages_.size() - 1));
                place();
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            // Read before the reset, because the flag decides below whether this release belongs
            // to the pager.
            const bool dragged = dragging_;
            dragging_ = false;
            pressAt_.reset();
            if (!dragged)
                return false;
            const double moved = position_ - current_;
            // More than a quarter of the width turns the tab: 0.3 goes on to the next one, while
            // exactly 0.25 slides back.
            settle(moved > 0.25 ? current_ + 1 : moved < -0.25 ? current_ - 1 : current_);
            // The end of a drag is swallowed, so a button under the pointer does not take it for a
            // click.
            return true;
        }
        case QEvent::Wheel: {
            auto *wheel = static_cast<QWheelEvent *>(event);
            // Pixel deltas are used when the device reports them, otherwise the angle.
            const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
            if (std::abs(delta.x()) <= std::abs(delta.y()) || scrollsSideways(widget))
                return false;
            // One gesture sends many events, so while a slide runs they cause no further turn.
            // Those, and steps under 40, are still swallowed below.
            if (slide_->state() != QAbstractAnimation::Running && std::abs(delta.x()) >= 40)
                settle(delta.x() < 0 ? current_ + 1 : current_ - 1);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // A sideways wheel over a strip that scrolls sideways (the covers) is
    // the strip's.
    bool scrollsSideways(QWidget *widget) const
    {
        // Climbs from the widget under the pointer to the pager; a scroll area with a horizontal
        // maximum above 0 has something to scroll and keeps the wheel.
        for (QWidget *place = widget; place && place != this; place = place->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(place);
                area && area->horizontalScrollBar()->maximum() > 0)
                return true;
        }
        return false;
    }
    // Slides to `index` and tells the owner if the tab really changed. turnTo clamps, so a swipe
    // past the last tab leaves `current_` as it was and slides back without a call.
    void settle(int index)
    {
        const int before = current_;
        turnTo(index, true);
        if (current_ != before && onSwiped_)
            onSwiped_(current_);
        else if (current_ == before)
            turnTo(current_, true);
    }
    // At position 0.25 and a width of 400, tab 0 stands at -100 and tab 1 at 300, both visible. A
    // tab a full width away is hidden, so at rest one tab shows.
    void place()
    {
        for (int index = 0; index < pages_.size(); ++index) {
            QWidget *page = pages_.at(index);
            const int left = int(std::round((index - position_) * width()));
            page->setGeometry(left, 0, width(), height());
            page->setVisible(left > -width() && left < width());
        }
    }

    std::function<void(int)> onSwiped_;
    QVariantAnimation *slide_;
    QList<QWidget *> pages_;
    // Already the target while the slide is still on its way.
    int current_ = 0;
    // Counted in tabs from 0, with a fraction during a drag or slide.
    double position_ = 0;
    // Set by a left press and cleared by a release; while it is empty, moves are ignored.
    std::optional<QPointF> pressAt_;
    bool dragging_ = false;
};

// One cell of the layout grid: the card's veil over its view, as wide as
// the card's shape makes it and as high as the view asks.
class ThemeShareResourcePage::CardCell : public QWidget
{
public:
    CardCell(HomeCardSlot *slot, QWidget *top, int width)
        : slot_(slot)
        , top_(top)
    {
        // The cell owns the overlay and keeps the slot just to ask it for heights.
        top_->setParent(this);
        setFixedWidth(width);
        // The view inside the veil asks for another height once its
        // figures are in; the grid hears it through the cell.
        slot_->installEventFilter(this);
    }
    HomeCardSlot *slot() const { return slot_; }
    bool hasHeightForWidth() const override { return true; }
    // The height is the slot's answer, because the overlay is merely stretched over the cell.
    int heightForWidth(int width) const override { return slot_->heightForWidth(width); }
    QSize sizeHint() const override { return QSize(width(), slot_->heightForWidth(width())); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A layout request on the slot means its content changed size; updateGeometry passes that
        // on to the grid. The event itself goes on to the slot.
        if (watched == slot_ && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The cell has no layout of its own, so the overlay is fitted by hand.
        top_->setGeometry(rect());
    }

private:
    HomeCardSlot *slot_;
    QWidget *top_;
};

// Moves the theme into the controller, which the tab builders read, so it is made before the body
// runs. The signals are connected once the tabs stand, since their handlers use widgets from them.
ThemeShareResourcePage::ThemeShareResourcePage(ThemeShareBean theme, QWidget *parent)
    : QWidget(parent)
    , controller_(
          std::make_unique<ThemeShareApplyController>(DataCenter::instance().currentBookId().get(), std::move(theme)))
{
    confirm = [](QString title, QString message) { return showAlertDialog(std::move(title), std::move(message)); };
    bookChooser = [](QWidget *context, BillBookBean current) {
        return BookChooseSheet::show(context, ChooseType::allAll, std::move(current));
    };
    actionSheet = [](QWidget *context, QString title, QVariantList items) {
        return showActionSheetDialog(context, std::move(title), std::move(items));
    };
    cardTypeSheet = [](QWidget *context, qint64 bid, bool isShare, CardShape shape, HomeCardBean::Params params) {
        return HomeCardTypeSheet::show(context, bid, isShare, shape, std::move(params));
    };

    // The page has to be able to take the focus for Escape to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());
    // After a swipe the pager has already turned, so just `tab_` and the segments follow.
    pager_ = new TabPager(
        [this](int index) {
            tab_ = index;
            segments_->setValue(index);
        },
        this);
    // The order and the test on `hasBillTypes` must match tabLabels, because segments and tabs are
    // paired by index alone.
    tabs_.append(buildLayoutTab());
    if (controller_->theme.hasBillTypes)
        tabs_.append(new ThemeShareApplyBillTypePage(controller_.get()));
    tabs_.append(buildSettingsTab());
    for (QWidget *tab : std::as_const(tabs_))
        pager_->addPage(tab);
    column->addWidget(pager_, 1);

    connect(&controller_->layoutCards, &ObservableBase::changed, this, [this] { rebuildGrid(); });
    // The cards are built for one book id, so a new target book needs a new grid as well as a new
    // bar.
    connect(&controller_->bookId, &ObservableBase::changed, this, [this] {
        rebuildGrid();
        refreshLayoutBar();
        refreshTargetBook();
    });
    connect(&controller_->layoutDone, &ObservableBase::changed, this, [this] { refreshLayoutBar(); });
    connect(&controller_->selectedSettingKeys, &ObservableBase::changed, this, [this] { refreshSettings(); });
    connect(&controller_->keepOtherSettings, &ObservableBase::changed, this, [this] { refreshSettings(); });
    connect(&controller_->settingsDone, &ObservableBase::changed, this, [this] { refreshSettingsBar(); });
    // The signals tell of later changes only, so the first state is filled in by hand.
    rebuildGrid();
    refreshLayoutBar();
    refreshSettings();
}

ThemeShareResourcePage::~ThemeShareResourcePage()
{
    // The tabs read the controller while they go.
    delete pager_;
}

QCoro::Task<> ThemeShareResourcePage::show(QWidget *context, ThemeShareBean theme)
{
    auto *page = new ThemeShareResourcePage(std::move(theme));
    ZyDialogOptions options;
    options.showHeader = false;
    co_await showZyDialog(context, page, options);
}

QStringList ThemeShareResourcePage::tabLabels() const
{
    QStringList labels {translate(QStringLiteral("首页布局"))};
    if (controller_->theme.hasBillTypes)
        labels.append(translate(QStringLiteral("分类")));
    labels.append(translate(QStringLiteral("APP设置")));
    return labels;
}

int ThemeShareResourcePage::settingsTabIndex() const
{
    // The settings tab is added last: index 2 with bill types, 1 without.
    return int(tabs_.size()) - 1;
}

QWidget *ThemeShareResourcePage::tabPage(int index) const
{
    // QList::value answers an index out of range with null, so callers may pass one.
    return tabs_.value(index);
}

// Turns both the segments and the pager. The segments call it when tapped, and code may call it
// directly, which is why it also sets their value.
void ThemeShareResourcePage::setCurrentTab(int index)
{
    index = std::clamp(index, 0, int(tabs_.size()) - 1);
    tab_ = index;
    segments_->setValue(index);
    pager_->turnTo(index, true);
}

QWidget *ThemeShareResourcePage::buildTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    auto *back = new ZyBackButton([this] { closeZyDialog(this); }, std::nullopt, bar);
    back->setAccessibleName(translate(QStringLiteral("返回")));
    row->addWidget(back);
    row->addStretch(1);
    QList<std::pair<int, std::optional<QString>>> items;
    const QStringList labels = tabLabels();
    for (int index = 0; index < labels.size(); ++index)
        items.append({index, labels.at(index)});
    ZySlidingControlOptions options;
    options.fixedWidth = kSegmentWidth;
    segments_ = ZySlidingControl::create<int>(
        tab_, [this](const int &index) { setCurrentTab(index); }, items, options, bar);
    row->addWidget(segments_);
    row->addStretch(1);
    // Balances the back button so that the segments stand in the middle.
    auto *balance = new QWidget(bar);
    balance->setFixedSize(back->sizeHint());
    row->addWidget(balance);
    return bar;
}

// ---- The layout tab ----

QWidget *ThemeShareResourcePage::buildLayoutTab()
{
    auto *tab = new QWidget;
    QVBoxLayout *column = themeTabColumn(tab);
    auto *content = new QWidget;
    layoutColumn_ = new QVBoxLayout(content);
    layoutColumn_->setContentsMargins(0, 0, 0, 0);
    layoutColumn_->setSpacing(0);
    // The tip takes index 0 and the stretch the end; rebuildGrid puts its body at index 1, between
    // the two, and relies on that order.
    layoutColumn_->addWidget(
        new TipView(translate(QStringLiteral("以下使用自己的数据展示分享的布局，可点击组件进行设置或者替换组件"))));
    layoutColumn_->addStretch(1);
    layoutScroll_ = PageKit::plainScroll(content, PageKit::Sideways::clipped);
    column->addWidget(layoutScroll_, 1);

    auto *left = new QWidget(tab);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(8);
    // Starts empty; refreshLayoutBar fills its row with the book button and, once the layout is
    // applied, the home button.
    layoutBookSlot_ = new QWidget(left);
    auto *bookRow = new QHBoxLayout(layoutBookSlot_);
    bookRow->setContentsMargins(0, 0, 0, 0);
    leftRow->addWidget(layoutBookSlot_);
    ZyBottomActionsOptions options;
    options.left = left;
    layoutActions_ = new ZyBottomActions(
        translate(QStringLiteral("应用布局")),
        [this] {
            // The handle goes out of scope at once, while the coroutine runs on without it.
            QCoro::Task<> applying = applyLayoutTap();
            Q_UNUSED(applying);
        },
        options, tab);
    column->addWidget(layoutActions_);
    return tab;
}

double ThemeShareResourcePage::gridWidth() const
{
    // The grid's margins and room for the scroll bar, so that a scroll bar
    // coming or going never makes the cards wider than their row.
    return std::max(200.0, double(width()) - 16 - kScrollBarRoom);
}

// Replaces the whole body under the tip, either with the empty view or with one cell per card.
// Building anew keeps the indexes held by the overlays equal to the places in the controller's
// list at that moment.
void ThemeShareResourcePage::rebuildGrid()
{
    if (layoutBody_) {
        layoutColumn_->removeWidget(layoutBody_);
        layoutBody_->hide();
        // Taken out and hidden at once but deleted later, because a rebuild can be set off by a
        // handler of one of these very cards.
        layoutBody_->deleteLater();
    }
    // These pointed into the old body and must not outlive it.
    layoutBody_ = nullptr;
    layoutEmpty_ = nullptr;
    layoutGrid_ = nullptr;
    layoutCells_.clear();
    // Recorded for resizeEvent, which compares against it in whole pixels.
    builtWidth_ = int(gridWidth());

    const QList<HomeCardBean> &cards = controller_->layoutCards.get();
    if (cards.isEmpty()) {
        auto *card = new ThemeSettingsCard;
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(8, 8, 8, 8);
        auto *empty = new EmptyView(EmptyViewOptions {}, card);
        const QWidget *shown = window();
        // The empty view is as high as the surrounding window is wide, or the page itself when it
        // is its own window, and at least 200.
        empty->setFixedHeight(std::max(200, shown && shown != this ? shown->width() : width()));
        cardColumn->addWidget(empty);
        auto *holder = new QWidget;
        auto *holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(8, 8, 8, 8);
        holderColumn->addWidget(card, 0, Qt::AlignTop);
        layoutEmpty_ = empty;
        layoutBody_ = holder;
    } else {
        auto *grid = new QWidget;
        layoutGrid_ = new StaggeredGridLayout(HomeGrid::kColumns, grid);
        layoutGrid_->setContentsMargins(8, 8, 8, 8);
        layoutGrid_->setCrossAxisSpacing(HomeGrid::kGap);
        layoutGrid_->setMainAxisSpacing(HomeGrid::kGap);
        const double width = gridWidth();
        const qint64 bid = controller_->bookId.get();
        QPointer<ThemeShareResourcePage> self(this);
        for (int index = 0; index < cards.size(); ++index) {
            const HomeCardBean &card = cards.at(index);
            // Rounded down, so 133.7 becomes 133 and the cells of a row cannot add up to more than
            // the width.
            const int cellWidth = int(std::floor(cardWidthOf(card.shape, width)));
            auto *slot = new HomeCardSlot(card, bid, cellWidth, nullptr, true);
            // The overlay gets its own copy of the card, since the controller's list may be
            // replaced while it is shown. Its handlers hold the page by a guarded pointer and the
            // card by its index in this build.
            auto *overlay = new LayoutCardOverlay(
                std::make_shared<const HomeCardBean>(card), slot,
                [self, index] {
                    if (self) {
                        QCoro::Task<> exchange = self->onCardExchange(index);
                        Q_UNUSED(exchange);
                    }
                },
                [self, index] {
                    if (self) {
                        QCoro::Task<> config = self->onCardConfig(index);
                        Q_UNUSED(config);
                    }
                });
            auto *cell = new CardCell(slot, overlay, cellWidth);
            cell->setObjectName(QStringLiteral("themeLayoutCard%1").arg(card.key));
            layoutGrid_->addWidget(cell, HomeGrid::columnsOf(card.shape));
            layoutCells_.append(cell);
        }
        layoutBody_ = grid;
    }
    layoutColumn_->insertWidget(1, layoutBody_);
    // Shown now rather than on the layout's next pass: a grab right after a
    // rebuild shows the cards.
    layoutBody_->show();
}

QWidget *ThemeShareResourcePage::buildHomeButton()
{
    return ThemeShareBarParts::iconButton(
        AppIcon::home, translate(QStringLiteral("回首页")), [this] { backHome(); }, this);
}

QWidget *ThemeShareResourcePage::layoutHomeButton() const
{
    // Null until the layout has been applied to the chosen book.
    return layoutHome_.data();
}

// Refills the slot from the done flag and the target book. The book button is made anew each time,
// because its cover and name may differ.
void ThemeShareResourcePage::refreshLayoutBar()
{
    QLayout *slot = layoutBookSlot_->layout();
    // The home button is spared, so a refresh while the layout is done neither rebuilds it nor
    // repeats its fade.
    PageKit::clearLayout(slot, {layoutHome_.data()});
    layoutBook_ = nullptr;
    if (controller_->layoutDone.get()) {
        const bool fresh = !layoutHome_;
        if (fresh)
            layoutHome_ = buildHomeButton();
        slot->addWidget(layoutHome_);
        if (fresh)
            ThemeShareBarParts::fadeIn(layoutHome_, kHomeFadeMs);
    } else if (layoutHome_) {
        // Deleting it also clears the guarded pointer, so the next success builds and fades in a
        // new button.
        delete layoutHome_.data();
    }
    auto *book = new ZyCupertinoButton(new BookButton(controller_->book()), [this] {
        QCoro::Task<> choosing = chooseLayoutBook();
        Q_UNUSED(choosing);
    });
    book->setFocusPolicy(Qt::StrongFocus);
    book->setAccessibleName(controller_->book().name);
    slot->addWidget(book);
    layoutBook_ = book;
}

// Asks for a target book and stores its id in the controller. It returns the book just when a
// different one was chosen; closing the sheet or picking the present book both give nothing, so
// the caller leaves its done flag alone.
QCoro::Task<std::optional<BillBookBean>> ThemeShareResourcePage::pickBook()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<BillBookBean> chosen = co_await bookChooser(this, controller_->book());
    if (!self || !chosen)
        co_return std::nullopt;
    // A choice without an id counts as 0, which is then compared and stored like another id.
    const qint64 id = chosen->bid.value_or(0);
    if (id == controller_->bookId.get())
        co_return std::nullopt;
    controller_->bookId.set(id);
    co_return chosen;
}

QCoro::Task<> ThemeShareResourcePage::chooseLayoutBook()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<BillBookBean> chosen = co_await pickBook();
    // The flag spoke of the former book, so a new target clears it and the home button goes with
    // it.
    if (self && chosen)
        controller_->layoutDone.set(false);
}

QCoro::Task<> ThemeShareResourcePage::applyLayoutTap()
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<bool> answer = co_await confirm(
        translate(QStringLiteral("提示")),
        translateArgs(QStringLiteral("确定应用该首页布局到账本「%s」吗？"), {controller_->book().name}));
    // No answer counts as a no.
    if (!self || !answer.value_or(false))
        co_return;
    const bool done = co_await controller_->applyLayout(true);
    // Applying may outlast the page, which owns the controller, so the pointer is tested again
    // before the flag is written. A failure stores false and the home button stays away.
    if (self)
        controller_->layoutDone.set(done);
}

namespace {

// Gives a copy, because the list may be replaced while a sheet is open; an index out of range
// gives nothing.
std::optional<HomeCardBean> themeCardAt(const ThemeShareApplyController &controller, int index)
{
    const QList<HomeCardBean> &cards = controller.layoutCards.get();
    if (index < 0 || index >= cards.size())
        return std::nullopt;
    return cards.at(index);
}

// Changes the card at `index` when it is still the card an edit began on:
// the grid may have been rebuilt meanwhile.
void changeThemeCard(ThemeShareApplyController &controller, int index, quint64 key,
                     const std::function<void(HomeCardBean &)> &change)
{
    // Works on a copy and hands the list back whole. If the edit began on the card with key 7 at
    // index 2 and another key stands there now, the change is dropped.
    QList<HomeCardBean> next = controller.layoutCards.get();
    if (index < 0 || index >= next.size() || next.at(index).key != key)
        return;
    change(next[index]);
    controller.layoutCards.replace(next);
}

} // namespace

QCoro::Task<> ThemeShareResourcePage::onCardExchange(int index)
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<HomeCardBean> card = themeCardAt(*controller_, index);
    if (!card)
        co_return;
    // The sheet opens with the card's present shape and parameters, or with empty ones if it has
    // none.
    const std::optional<HomeCardBean> chosen
        = co_await cardTypeSheet(this, controller_->bookId.get(), controller_->book().isShare(), card->shape,
                                 card->params.value_or(HomeCardBean::Params()));
    if (!self || !chosen)
        co_return;
    // The shape stays: the card keeps its place in the grid.
    changeThemeCard(*controller_, index, card->key, [&](HomeCardBean &kept) {
        kept.type = chosen->type;
        kept.params = chosen->params;
    });
}

QCoro::Task<> ThemeShareResourcePage::onCardConfig(int index)
{
    QPointer<ThemeShareResourcePage> self(this);
    const std::optional<HomeCardBean> card = themeCardAt(*controller_, index);
    if (!card)
        co_return;
    // Two layers of optional: the outer one is empty when the user gave up, the inner one when the
    // card is to have no parameters. The second case is an answer and is stored.
    const std::optional<std::optional<HomeCardBean::Params>> params
        = co_await HomeCardConfig::configureCard(this, *card, controller_->bookId.get());
    if (!self || !params)
        co_return;
    changeThemeCard(*controller_, index, card->key, [&](HomeCardBean &kept) { kept.params = *params; });
}

// A change of height alone keeps the cards; a new grid width builds them again.
void ThemeShareResourcePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cards are built at the width they are shown at.
    if (int(gridWidth()) != builtWidth_)
        rebuildGrid();
}

void ThemeShareResourcePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeZyDialog(this);
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

void ThemeShareResourcePage::backHome()
{
    // Every dialog of the window closes, this page's own with them.
    if (ZyDialogHost *host = ZyDialogHost::of(this, false)) {
        // The loop walks its own copy of the routes from the last to the first, so the host may
        // drop them as they close.
        const QList<ZyDialogRoute *> routes = host->routes();
        for (auto route = routes.crbegin(); route != routes.crend(); ++route)
            (*route)->close(std::nullopt);
    }
    // Called without touching a member, as this page's own dialog has been told to close by now.
    ThemeShareApplyDialog::leaveToHome();
}
