/*
 * Draws the detail page of one item and hands the taps made on it to an ItemDetailController,
 * which the page registers under a tag and removes again on destruction. The item, logs and tab
 * are observables of that controller: a change of item or logs asks for a joined rebuild, a change
 * of tab refills the rows below the tab bar at once. Taps that start a coroutine go through `run`,
 * which guards against a page that is gone and logs exceptions. Log rows are built in batches as
 * the list scrolls, and links to bills stay hidden until a watched query has found the bill. The
 * shown figures and row texts are also kept as plain values for the accessors near the end.
 */
#include "features/functions/item/item_detail_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "features/auth/auth_text_scale.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_form_rows.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "widgets/animation/animated_quick_use_button.h"
#include "widgets/app_icons.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/empty_view.h"
#include "widgets/plain_tap_box.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_sliding_control.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// The 80 × 5 bar under a target figure.
class ItemTargetBar : public QWidget
{
public:
    // A progress that is not finite, as a division by zero can give, becomes 0 before the clamp,
    // since a NaN would pass through std::clamp unchanged. 1.4 becomes 1.0 and fills the bar, -0.2
    // leaves it empty.
    ItemTargetBar(double progress, QColor color)
        : progress_(std::clamp(std::isfinite(progress) ? progress : 0.0, 0.0, 1.0))
        , color_(color)
    {
        setFixedSize(80, 5);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The track is painted first over the full width, then the filled part on top of it; the
        // reverse order would cover the progress.
        PageKit::fillRounded(painter, rect(), ZyContextExtensions::color12(this), 2.5);
        painter.setBrush(color_);
        // The filled part grows from the left: a progress of 0.25 covers 20 of the 80 pixels.
        painter.drawRoundedRect(QRectF(0, 0, width() * progress_, height()), 2.5, 2.5);
    }

private:
    // Within 0 to 1 from the constructor on, so that painting never runs past the track.
    double progress_;
    QColor color_;
};

// A log's remark (wrapped) and pictures on a grey box, the remark also
// added to `texts`; none when it has neither. `photoTag` names the pictures'
// viewer.
QWidget *logNote(const AssetLog &log, const QString &photoTag, QStringList &texts)
{
    // A missing remark and an empty one are treated alike. The early return leaves `texts`
    // untouched, and callers must test the result for null before adding it to a layout.
    const QString remark = log.remark.value_or(QString());
    const QStringList photos = log.photoUrls();
    if (remark.isEmpty() && photos.isEmpty())
        return nullptr;
    // Created without a parent: the layout the caller puts it into takes it over.
    auto *box = new QWidget;
    // The style sheet below selects by this name, which keeps the grey background and the rounding
    // on the box itself; a rule without a selector would reach the labels and pictures inside as
    // well.
    box->setObjectName(QStringLiteral("ItemDetailLogNote"));
    box->setStyleSheet(QStringLiteral("#ItemDetailLogNote { background: rgba(128,128,128,25); border-radius: 6px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(8, 6, 8, 6);
    if (!remark.isEmpty()) {
        boxColumn->addWidget(
            PageKit::text(remark, PageKit::TextLook {.size = 13, .color = ZyContextExtensions::color54, .wrap = true}));
        texts << remark;
    }
    if (!photos.isEmpty())
        boxColumn->addWidget(new BillPhotoPreview(photos, 60, photoTag));
    return box;
}

QString itemQuantityText(double value)
{
    return NumExtension::toStringAsFixedWithoutZero(value, 6);
}

QColor itemExpenseColor()
{
    // Read from DataCenter on each call and not stored, so a rebuild after a change of colours
    // picks up the new one.
    return DataCenter::instance().downColor();
}

QColor itemIncomeColor()
{
    return DataCenter::instance().upColor();
}

QWidget *itemSmallButton(AppIcon icon, const ThemeColor &color, const QString &name, std::function<void()> onTap)
{
    ZyIconButtonOptions options;
    options.iconSize = 16;
    options.color = color;
    options.constraints = QSize(28, 28);
    options.padding = QMargins(4, 4, 4, 4);
    auto *button = new ZyIconButton(icon, std::move(onTap), options);
    // The button shows an icon and no text, so this name is what assistive tools have to announce.
    button->setAccessibleName(name);
    return button;
}

} // namespace

// The registry key of a page's controller. An item with aid 42 gives "item_detail_42", the same
// for every page on that item; an item without an id takes a hash of the page's address instead,
// which keeps unsaved items apart from saved ones.
QString ItemDetailPage::tagOf(const AssetBean &item, const void *identity)
{
    return QString::fromLatin1(ItemDetailController::kTagPrefix)
        + (item.aid ? QString::number(*item.aid) : QString::number(qHash(quintptr(identity))));
}

// The order matters here: the controller comes first because the widgets and connections read it,
// then the layouts, tab bars and add button, and the two rebuild calls last, since they fill
// `base_` and `tabRows_` and touch `tabs_` and `add_`.
ItemDetailPage::ItemDetailPage(AssetBean item, bool inDialog, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("ItemDetailPage"));
    // Archived here, the page takes the new state as its own.
    RecordPresenceWatch::attach(
        this, {QStringLiteral("assets"), QStringLiteral("aid"), item.aid.value_or(0), {}, {QStringLiteral("del")}});
    // Must run before the next statement, which moves `item` away.
    tag_ = tagOf(item, this);
    // The registry owns the controller and the page keeps a plain pointer to it. The destructor
    // gives it back by the same tag.
    controller_
        = &PageControllerRegistry::instance().put(tag_, std::make_unique<ItemDetailController>(std::move(item)));
    connect(controller_, &ItemDetailController::archiveToggled, this, [this] {
        if (RecordPresenceWatch *watch = RecordPresenceWatch::of(this))
            watch->retake();
    });
    // Callbacks below capture this guarded pointer by value. It turns null when the page is
    // destroyed, so a tap or signal that arrives late does nothing.
    QPointer<ItemDetailPage> self(this);

    // Makes one title bar button whose tap passes `step` to `run`. The outer lambda captures by
    // reference and is used within this constructor alone; the inner one outlives it and therefore
    // copies `self` and `step`.
    const auto action = [&](AppIcon icon, const ThemeColor &color, const char *name, auto step) {
        ZyIconButtonOptions options;
        options.color = color;
        options.iconSize = 22;
        auto *button = new ZyIconButton(
            icon,
            [self, step] {
                if (self)
                    self->run(step);
            },
            options);
        button->setObjectName(QStringLiteral("ItemDetailAction"));
        button->setAccessibleName(translate(QString::fromUtf8(name)));
        return button;
    };
    QList<QWidget *> actions {
        action(AppIcon::libraryBooks, QColor(0x21, 0x96, 0xF3), "归档",
               [](ItemDetailController *c, QWidget *page) -> QCoro::Task<> {
                   // The toggle runs straight away without a form or question in between, so the
                   // record's presence is checked right before it. The controller method returns
                   // nothing, and the co_return statements turn this step into the task that `run`
                   // expects.
                   if (!ensureRecordPresent(page))
                       co_return;
                   c->onToggleArchiveTap();
                   co_return;
               }),
        action(AppIcon::contentCopy, QColor(0x4C, 0xAF, 0x50), "复制",
               [](ItemDetailController *c, QWidget *page) { return c->onCopyTap(page); }),
        action(AppIcon::deleteOutline, QColor(0xF4, 0x43, 0x36), "删除",
               [](ItemDetailController *c, QWidget *page) -> QCoro::Task<> {
                   // The page can be destroyed while the deletion is awaited, so it is held by a
                   // guarded pointer and tested again afterwards. A deletion that did not take
                   // place leaves the page open.
                   QPointer<QWidget> shown(page);
                   const bool deleted = co_await c->onDeleteTap();
                   if (deleted && shown)
                       zyPopRoute(shown);
               }),
        action(AppIcon::edit, ZyContextExtensions::foregroundColor, "编辑",
               [](ItemDetailController *c, QWidget *page) { return c->onEditTap(page); }),
    };

    add_ = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (!self)
            return;
        // The tab is read at the moment of the tap, not when the button is built: tab 0 adds a
        // stock log, tab 1 a use log. Tab 2 has nothing to add, and the button is hidden there.
        if (self->controller_->tabIndex.get() == 0)
            self->run([](ItemDetailController *c, QWidget *page) { return c->onLogAddTap(page); });
        else if (self->controller_->tabIndex.get() == 1)
            self->run([](ItemDetailController *c, QWidget *page) { return c->onUseLogAddTap(page); });
    });
    add_->setObjectName(QStringLiteral("ItemDetailAdd"));
    add_->setAccessibleName(translate(QStringLiteral("添加")));

    DetailFrame::TitleBar bar;
    bar.isDialog = inDialog;
    bar.title = new QWidget;
    bar.actions = actions;
    bar.floatingButton = add_;
    bar.insets = QMargins(12, 8, 12, 90);
    // `close_` may be empty, in which case the back button does nothing.
    bar.onBack = [self] {
        if (self && self->close_)
            self->close_();
    };
    QVBoxLayout *column = DetailFrame::mount(this, bar);
    // This layout keeps its place at the top of the column for the life of the page; `rebuildBase`
    // empties and refills it, so the tabs and rows below never have to be moved.
    base_ = new QVBoxLayout;
    base_->setSpacing(10);
    column->addLayout(base_);

    ZySlidingControlOptions tabOptions;
    tabOptions.height = 50;
    tabOptions.fixedWidth = 100;
    // The tab bar, and its pinned copy over the scrolling list.
    const auto tabBar = [self, tabOptions](QWidget *parent) {
        return new ZySlidingControl(
            0,
            [self](const QVariant &value) {
                if (self)
                    self->setTab(value.toInt());
            },
            {{0, translate(QStringLiteral("物品日志"))},
             {1, translate(QStringLiteral("使用记录"))},
             {2, translate(QStringLiteral("其他信息"))}},
            tabOptions, parent);
    };
    tabs_ = tabBar(nullptr);
    tabs_->setObjectName(QStringLiteral("ItemDetailTabs"));
    tabs_->setAccessibleName(translate(QStringLiteral("物品日志")));
    column->addWidget(tabs_, 0, Qt::AlignHCenter);
    tabRows_ = new QVBoxLayout;
    tabRows_->setSpacing(8);
    column->addLayout(tabRows_);
    column->addStretch(1);

    QScrollArea *scroll = DetailFrame::scrollOf(column);
    scroll_ = scroll;
    // An item may hold thousands of logs: rows are built a screenful at a
    // time as the list comes near its end.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { appendRowsIfNearTheEnd(); });
    // The range changes when rows are added or the window is resized, without any scrolling.
    // Listening to it lets a list that does not yet fill the view load further rows, where there
    // would be no scroll bar to move.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { appendRowsIfNearTheEnd(); });

    // The tab bar stays at the top once it would scroll away: a second bar
    // over the list, showing and switching the same tab.
    auto *pinned = tabBar(scroll);
    // The copy is a child of the scroll area and not of the scrolled content, so it stays in place
    // while the rows move beneath it.
    pinned->setObjectName(QStringLiteral("ItemDetailPinnedTabs"));
    pinned->hide();
    const auto place = [scroll, pinned, self] {
        if (!self)
            return;
        // The position is taken inside the scrolled content, so it does not change with scrolling
        // and compares directly with the scroll bar's value. With the tab bar at 420 the copy
        // stays hidden at a value of 420 and appears at 421.
        const int top = self->tabs_->mapTo(scroll->widget(), QPoint(0, 0)).y();
        const bool pin = scroll->verticalScrollBar()->value() > top;
        pinned->setVisible(pin);
        if (pin) {
            // No layout manages the copy, so it has to be sized, centred and raised by hand. In a
            // viewport 600 wide a bar of 300 is placed at x = 150.
            pinned->adjustSize();
            pinned->move((scroll->viewport()->width() - pinned->width()) / 2, 0);
            pinned->raise();
        }
    };
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, pinned, place);
    // Keeps the copy on the same tab however the change came about: by either bar, the arrow keys
    // or the controller.
    connect(&controller_->tabIndex, &ObservableBase::changed, pinned,
            [this, pinned] { pinned->setValue(controller_->tabIndex.get()); });

    connect(&controller_->item, &ObservableBase::changed, this, [this] { scheduleRebuild(); });
    connect(&controller_->logs, &ObservableBase::changed, this, [this] { scheduleRebuild(); });
    // The figures above do not depend on the tab, so a switch refills the rows alone and does not
    // wait for the joined rebuild.
    connect(&controller_->tabIndex, &ObservableBase::changed, this, [this] { rebuildTab(); });
    // The figures and log chips take the payout and income colours, which are
    // the text colour in the dark theme.
    ThemeFollow::rebuildOnChange(this, [this] { scheduleRebuild(); });
    // Called directly, not scheduled, so the page already has its content when the constructor
    // returns.
    rebuildBase();
    rebuildTab();
}

ItemDetailPage::~ItemDetailPage()
{
    // The watch goes first, so its listener cannot run while the rest of the page is taken down.
    linkedBills_.reset();
    // Another page on the same item shares the tag and may have registered its own controller
    // since. Removing by tag without comparing the pointers would then destroy that page's
    // controller.
    if (PageControllerRegistry::instance().find<ItemDetailController>(tag_) == controller_)
        PageControllerRegistry::instance().remove(tag_);
}

// Opens the page and completes when the push does. The builder holds its own copy of the item and
// passes on a copy on each call, so it can be called more than once and after this call's argument
// is gone.
QCoro::Task<> ItemDetailPage::show(QWidget *context, AssetBean item)
{
    ResponsivePushPageBuilder builder = [item](int, bool isDialog, std::function<void()> close) -> QWidget * {
        return new ItemDetailPage(item, isDialog, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), true,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

// Starts `step` as a coroutine that nobody waits for; control returns to the caller at the first
// suspension. As no caller can receive an exception, those derived from std::exception end here in
// the log.
void ItemDetailPage::run(std::function<QCoro::Task<>(ItemDetailController *, QWidget *)> step)
{
    // The page and the work are passed as parameters and not captured: parameters are copied into
    // the coroutine's frame, while captures would die with this temporary lambda at the end of the
    // statement. The frame also keeps `work` alive while it is awaited, which steps that capture a
    // log and suspend depend on.
    [](QPointer<ItemDetailPage> page,
       std::function<QCoro::Task<>(ItemDetailController *, QWidget *)> work) -> QCoro::Task<> {
        if (!page)
            co_return;
        try {
            co_await work(page->controller_, page);
        } catch (const std::exception &error) {
            logError(QStringLiteral("item detail"), error);
        }
    }(QPointer<ItemDetailPage>(this), std::move(step));
}

// The common way in for both tab bars and the arrow keys. Clamping lets a caller step past the
// ends: left from tab 0 asks for -1 and stays on 0, right from tab 2 asks for 3 and stays on 2.
// Setting the observable is what leads to `rebuildTab`.
void ItemDetailPage::setTab(int index)
{
    index = std::clamp(index, 0, 2);
    tabs_->setValue(index);
    controller_->tabIndex.set(index);
    add_->setVisible(index != 2);
}

// Empties the upper part and builds it anew from the controller's present state: pictures, header,
// remark and the card of figures. The recorded figures and colours are cleared along with the
// widgets, so that the accessors never mix two states.
void ItemDetailPage::rebuildBase()
{
    PageKit::clearLayout(base_);
    figures_.clear();
    figureColors_.clear();
    QPointer<ItemDetailPage> self(this);
    const ItemDetailController *c = controller_;
    // A local copy, so what is read from it below belongs to one state of the item.
    const AssetBean shown = c->item.get();
    const AssetExtra &values = *shown.extraInfo();
    const ThemeColor dim = ZyContextExtensions::color54;
    const QString unit = translate(values.unit());

    const QStringList photos = shown.photoUrls();
    if (!photos.isEmpty()) {
        auto *preview = new BillPhotoPreview(photos, 80, QStringLiteral("item"));
        preview->setObjectName(QStringLiteral("ItemDetailPhotos"));
        base_->addWidget(preview);
    }

    auto *header = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name = PageKit::text(shown.name, PageKit::TextLook {.size = 20, .weight = QFont::Bold});
    name->setObjectName(QStringLiteral("ItemDetailName"));
    name->setWordWrap(true);
    names->addWidget(name);
    subtitle_ = translate(shown.typeName());
    // Items of type 5 show their type name alone; others add the location after a dot when they
    // have one.
    if (shown.type != 5 && !shown.location.value_or(QString()).isEmpty())
        subtitle_ += QStringLiteral(" · ") + *shown.location;
    QLabel *subtitle = PageKit::text(subtitle_, PageKit::TextLook {.size = 13, .color = dim});
    subtitle->setObjectName(QStringLiteral("ItemDetailSubtitle"));
    names->addWidget(subtitle);
    header->addLayout(names, 1);
    archivedBadge_ = shown.del == 1;
    // An archived item offers no quick use, and neither does one in mode -1. The two flags can
    // therefore never both be true, and the header has room for one badge or button.
    quickUse_ = !archivedBadge_ && values.quickUseMode() != -1;
    if (archivedBadge_) {
        QLabel *badge = PageKit::text(translate(QStringLiteral("已归档")),
                                      PageKit::TextLook {.size = 12, .color = QColor(Qt::white)});
        badge->setObjectName(QStringLiteral("ItemDetailArchived"));
        badge->setStyleSheet(QStringLiteral("background: #9E9E9E; border-radius: 6px; padding: 3px 8px;"));
        header->addWidget(badge, 0, Qt::AlignTop);
    } else if (quickUse_) {
        // Calls the controller directly, since this action returns no task for `run` to await.
        auto *quick = new AnimatedQuickUseButton(
            [self] {
                if (self)
                    self->controller_->onQuicklyUseLogAddTap();
            },
            values.quickUseButtonText(), 80);
        quick->setObjectName(QStringLiteral("ItemDetailQuickUse"));
        header->addWidget(quick, 0, Qt::AlignTop);
    }
    base_->addLayout(header);
    if (!shown.remark.value_or(QString()).isEmpty()) {
        QLabel *remark = PageKit::text(*shown.remark, PageKit::TextLook {.size = 13, .color = dim});
        remark->setWordWrap(true);
        base_->addWidget(remark);
    }

    // The figures.
    auto *grid = new QWidget;
    auto *wrap = new WrapLayout(grid, 12, 12);
    wrap->setContentsMargins(12, 12, 12, 12);
    const double scale = authTextScale();
    // Adds one cell to the grid and records the same figure in `figures_` and, if it has a colour,
    // in `figureColors_` under its label. An empty unit or second line and a null `below` are left
    // out. It captures by reference and must not outlive this method.
    const auto figure
        = [&](const QString &label, const QString &value, const QString &valueUnit = QString(),
              std::optional<QColor> color = std::nullopt, QWidget *below = nullptr, const QString &second = QString()) {
              auto *cell = new QWidget;
              cell->setObjectName(QStringLiteral("ItemDetailFigure"));
              cell->setFixedWidth(100);
              // A minimum that follows the text scale, 84 at a scale of 1.2, so a cell with a
              // second line or a target bar can still grow taller.
              cell->setMinimumHeight(int(70 * scale));
              auto *cellColumn = new QVBoxLayout(cell);
              cellColumn->setContentsMargins(0, 0, 0, 0);
              cellColumn->setSpacing(2);
              cellColumn->addWidget(PageKit::text(label, PageKit::TextLook {.size = 12, .color = dim}));
              auto *valueLine = new QHBoxLayout;
              valueLine->setSpacing(3);
              QLabel *unitLabel = valueUnit.isEmpty()
                  ? nullptr
                  : PageKit::text(valueUnit, PageKit::TextLook {.size = 11, .color = dim});
              QLabel *shownValue
                  = PageKit::text(value, PageKit::TextLook {.size = 15, .weight = QFont::Bold, .color = color});
              // One line, cut with an ellipsis where it does not fit beside its unit.
              const int room = 100 - (unitLabel ? unitLabel->sizeHint().width() + 3 : 0);
              // The value gets what the unit leaves of the 100 pixels: beside a unit 20 wide that
              // is 100 - 20 - 3 = 77. A very wide unit still leaves it 24. The tooltip keeps the
              // full text.
              shownValue->setText(shownValue->fontMetrics().elidedText(value, Qt::ElideRight, std::max(24, room)));
              shownValue->setToolTip(value);
              valueLine->addWidget(shownValue);
              if (unitLabel)
                  valueLine->addWidget(unitLabel, 0, Qt::AlignBottom);
              valueLine->addStretch(1);
              cellColumn->addLayout(valueLine);
              if (!second.isEmpty())
                  cellColumn->addWidget(PageKit::text(second, PageKit::TextLook {.size = 11, .color = color}));
              if (below)
                  cellColumn->addWidget(below);
              cellColumn->addStretch(1);
              wrap->addWidget(cell);
              // Records the uncut value, joined to its unit by a space; the second line is not
              // part of it.
              figures_.append({label, valueUnit.isEmpty() ? value : value + QLatin1Char(' ') + valueUnit});
              if (color)
                  figureColors_.insert(label, *color);
          };
    // The adjustments are signed: a cost of 100 with an adjustment of -130 gives -30, shown as a
    // gain of 30 with a plus. The zero test catches sums that rounding left a hair below zero,
    // which count as spending and not as a gain.
    const double spent = shown.totalCost + shown.adjustCost.value_or(0);
    if (spent > 0 || NumExtension::isZero(spent))
        figure(translate(QStringLiteral("总花费")), NumExtension::numCurrencyWithCode(spent), QString(),
               itemExpenseColor());
    else
        figure(translate(QStringLiteral("总盈利")),
               QStringLiteral("+") + NumExtension::numCurrencyWithCode(std::abs(spent)), QString(), itemIncomeColor());
    // `consumed` is a signed change to the starting quantity, hence the addition: 10 with a
    // `consumed` of -3 shows 7.
    figure(translate(QStringLiteral("当前库存")), itemQuantityText(shown.quantity + shown.consumed.value_or(0)), unit);
    // A price per unit says little about a single unit, so it is left out when the total quantity
    // is 1. The tolerance is there because the total is a double and may miss 1 by a rounding
    // error.
    if (std::abs(c->totalQuantity() - 1) > 0.000001) {
        if (shown.unitPrice > 0)
            figure(translate(QStringLiteral("均价")), NumExtension::numCurrencyWithCode(shown.unitPrice),
                   QStringLiteral("/") + unit, itemExpenseColor());
        else
            figure(translate(QStringLiteral("盈利均价")),
                   QStringLiteral("+") + NumExtension::numCurrencyWithCode(std::abs(shown.unitPrice)),
                   QStringLiteral("/") + unit, itemIncomeColor());
    }
    figure(translate(QStringLiteral("已陪伴")), QString::number(shown.usedDays()), translate(QStringLiteral("天")));
    // Mode 1 shows the cost per day and mode 2 the number of uses with the cost per use; any other
    // mode shows neither.
    const int avgMode = values.avgMode();
    const QColor pay = DataCenter::instance().payoutColor().value_or(itemExpenseColor());
    if (avgMode == 1)
        figure(translate(QStringLiteral("日均成本")), NumExtension::numCurrencyWithCode(shown.dailyAvg()),
               QStringLiteral("/") + translate(QStringLiteral("天")), pay);
    if (avgMode == 2) {
        const int used = c->totalUsedCount();
        figure(translate(QStringLiteral("已使用")), QString::number(used), translate(QStringLiteral("次")));
        // The stored per-use cost counts the adjustments too, as the cards show it.
        if (used > 0)
            figure(translate(QStringLiteral("次均成本")), NumExtension::numCurrencyWithCode(values.countAvg()),
                   QStringLiteral("/") + translate(QStringLiteral("次")));
    }
    // Mode 0 means no target. Mode 1 shows an amount per day, 2 a number of days, and any other
    // value an amount per use.
    if (const int target = values.targetMode(); target != 0) {
        const double progress = shown.targetProgress();
        // Green from the point where the target is reached. A progress of 0.9999995 already
        // counts, being within 0.000001 of 1, while 0.99 keeps the payout colour.
        const QColor barColor = progress > 1 || std::abs(progress - 1) <= 0.000001 ? QColor(0x4C, 0xAF, 0x50) : pay;
        if (target == 1)
            figure(translate(QStringLiteral("目标日均")), NumExtension::numCurrencyWithoutZero(values.targetAmount()),
                   QStringLiteral("/") + translate(QStringLiteral("天")), std::nullopt,
                   new ItemTargetBar(progress, barColor));
        else if (target == 2)
            figure(translate(QStringLiteral("目标天数")), QString::number(values.targetDays()),
                   translate(QStringLiteral("天")), std::nullopt, new ItemTargetBar(progress, barColor));
        else
            figure(translate(QStringLiteral("目标次均")), NumExtension::numCurrencyWithoutZero(values.targetAmount()),
                   QStringLiteral("/") + translate(QStringLiteral("次")), std::nullopt,
                   new ItemTargetBar(progress, barColor));
    }
    if (!shown.channel.value_or(QString()).isEmpty())
        figure(translate(QStringLiteral("购买渠道")), *shown.channel);
    if (!shown.subcategory.value_or(QString()).isEmpty())
        figure(translate(QStringLiteral("物品分类")), *shown.subcategory);
    if (shown.date)
        figure(translate(QStringLiteral("购买日期")),
               formatDateSkeleton(shown.date->date(), QStringLiteral("yMd"), DataCenter::instance().languageCode()));
    // Keys a fact lacks come back as invalid variants: they turn into empty strings, which
    // `figure` leaves out, and into no colour, which keeps the default text colour.
    for (const QVariantMap &fact : c->validInfo()) {
        const QVariant color = fact.value(QStringLiteral("color"));
        figure(fact.value(QStringLiteral("text")).toString(), fact.value(QStringLiteral("value")).toString(),
               fact.value(QStringLiteral("unit")).toString(),
               color.isValid() ? std::optional<QColor>(color.value<QColor>()) : std::nullopt, nullptr,
               fact.value(QStringLiteral("subValue")).toString());
    }
    base_->addWidget(new ZyCard(grid));
}

// Builds the card of one stock log. Besides returning it, the call adds one entry to `rowTexts_`
// and, for a log tied to a bill, one link to `billLinks_`, so it should run once for each row that
// is really shown.
QWidget *ItemDetailPage::logRow(const AssetLog &log)
{
    QPointer<ItemDetailPage> self(this);
    const ThemeColor dim = ZyContextExtensions::color54;
    const QString unit = translate(controller_->item.get().extraInfo()->unit());
    // The creation entry has no log id. It is shown as a starting amount, without a plus sign, and
    // without buttons, as there is no log behind it to copy, edit or delete.
    const bool creation = log.alid.value_or(0) == 0;
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    QStringList texts;

    auto *first = new QHBoxLayout;
    const QString reason = log.reason.value_or(translate(QStringLiteral("未知")));
    first->addWidget(PageKit::text(reason, PageKit::TextLook {.size = 15, .weight = QFont::Bold}));
    texts << reason;
    const double amount = log.amount.value_or(0);
    if (log.amount && !NumExtension::isZero(amount)) {
        // A positive amount is money spent: 25 reads "- " in the expense colour, while -25 reads
        // "+ " in the income colour. The sign is written here, so the number itself is formatted
        // without one.
        const bool paid = amount > 0;
        const QString chipText = (paid ? QStringLiteral("- ") : QStringLiteral("+ "))
            + NumExtension::numCurrencyWithCode(std::abs(amount));
        const QColor color = paid ? itemExpenseColor() : itemIncomeColor();
        QLabel *chip = PageKit::text(chipText, PageKit::TextLook {.size = 12, .color = color});
        chip->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,30); border-radius: 4px; padding: 1px 5px;")
                                .arg(color.red())
                                .arg(color.green())
                                .arg(color.blue()));
        first->addWidget(chip);
        texts << chipText;
    }
    first->addStretch(1);
    const double quantity = log.quantity.value_or(0);
    if (log.quantity && !NumExtension::isZero(quantity)) {
        // Only a plus has to be added, as a negative number brings its own minus: 3 shows as "+3"
        // and -2 as "-2", followed by the unit. The creation entry shows a plain 3.
        const QString text
            = (quantity > 0 && !creation ? QStringLiteral("+") : QString()) + itemQuantityText(quantity) + unit;
        first->addWidget(PageKit::text(text, PageKit::TextLook {.size = 15, .weight = QFont::DemiBold}));
        texts << text;
    }
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    QString when = log.date ? formatDate(*log.date, true) : QString();
    // The price per unit needs both an amount and a quantity other than zero, which also rules out
    // dividing by zero. For a quantity of 1 or -1 it would repeat the amount and is left out. An
    // amount of 30 with a quantity of -4 gives 7.5.
    if (log.amount && !NumExtension::isZero(amount) && log.quantity && !NumExtension::isZero(quantity)
        && std::abs(std::abs(quantity) - 1) > 0.000001)
        when += QStringLiteral("  ·  ") + translate(QStringLiteral("均价")) + QLatin1Char(' ')
            + NumExtension::numCurrencyWithCode(std::abs(amount) / std::abs(quantity));
    second->addWidget(PageKit::text(when, PageKit::TextLook {.size = 12, .color = dim}));
    texts << when;
    second->addStretch(1);
    if (log.rid.value_or(0) >= 1) {
        const qint64 rid = *log.rid;
        auto *link = new ZyCupertinoButton(
            PageKit::text(translate(QStringLiteral("查看关联账单")),
                          PageKit::TextLook {.size = 12, .color = ZyContextExtensions::tintColor}),
            [self, rid] {
                if (self) {
                    // The task is dropped on purpose; the sheet goes on without this handler
                    // waiting for it.
                    QCoro::Task<> showing = BillDetailSheet::show(self, rid);
                    Q_UNUSED(showing);
                }
            });
        link->setObjectName(QStringLiteral("ItemDetailBillLink"));
        link->setStyleSheet(QStringLiteral("text-decoration: underline;"));
        link->hide();
        // Shown only while the bill exists (one live watch for every row,
        // set up once the list is built).
        billLinks_.insert(rid, link);
        second->addWidget(link);
    }
    column->addLayout(second);

    // Runs before the texts are joined below, because `logNote` adds the remark to them.
    if (QWidget *note = logNote(log, QStringLiteral("item_log"), texts))
        column->addWidget(note);
    if (!creation) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // The buttons capture the log by value. `log` refers to an element of `unbuiltRows_`,
        // which `appendRows` removes as soon as the batch is built.
        buttons->addWidget(itemSmallButton(
            AppIcon::contentCopy, QColor(0x4C, 0xAF, 0x50), translate(QStringLiteral("复制")), [self, log] {
                if (self)
                    self->run([log](ItemDetailController *c, QWidget *page) { return c->onLogCopyTap(page, log); });
            }));
        buttons->addWidget(itemSmallButton(
            AppIcon::deleteOutline, QColor(0xF4, 0x43, 0x36), translate(QStringLiteral("删除")), [self, log] {
                // `run` takes steps without a result, so this small coroutine awaits the deletion
                // and drops its bool. The row is not removed here: it goes when the controller's
                // logs change and the tab is rebuilt.
                if (self)
                    self->run([log](ItemDetailController *c, QWidget *) -> QCoro::Task<> {
                        co_await c->onLogDeleteTap(log);
                    });
            }));
        buttons->addWidget(itemSmallButton(
            AppIcon::edit, ZyContextExtensions::foregroundColor, translate(QStringLiteral("编辑")), [self, log] {
                if (self)
                    self->run([log](ItemDetailController *c, QWidget *page) { return c->onLogEditTap(page, log); });
            }));
        column->addLayout(buttons);
    }
    rowTexts_ << texts.join(QLatin1Char(' '));
    return new ZyCard(holder);
}

// Builds the card of one use log. A tap on the row opens the log for editing, and the small button
// in front deletes it. Like `logRow` it adds one entry to `rowTexts_`.
QWidget *ItemDetailPage::useRow(const AssetLog &log)
{
    QPointer<ItemDetailPage> self(this);
    const ThemeColor dim = ZyContextExtensions::color54;
    auto *holder = DetailFrame::tapBox([self, log] {
        if (self)
            self->run([log](ItemDetailController *c, QWidget *page) { return c->onUseLogEditTap(page, log); });
    });
    holder->setObjectName(QStringLiteral("ItemDetailUseRow"));
    holder->setAccessibleName(translate(QStringLiteral("编辑使用记录")));
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(8, 6, 12, 6);
    auto *line = new QHBoxLayout;
    line->addWidget(itemSmallButton(AppIcon::removeCircleOutline, QColor(0xF4, 0x43, 0x36),
                                    translate(QStringLiteral("删除")), [self, log] {
                                        if (self)
                                            self->run([log](ItemDetailController *c, QWidget *) -> QCoro::Task<> {
                                                co_await c->onLogDeleteTap(log);
                                            });
                                    }));
    const QString when = formatDateTimeSkeleton(log.date.value_or(Clock::now()), QStringLiteral("yMMMdHm"),
                                                DataCenter::instance().languageCode());
    line->addWidget(PageKit::text(when, PageKit::TextLook {.size = 14}));
    line->addStretch(1);
    const double count = log.quantity.value_or(0);
    const QString countText = (count > 0 ? QStringLiteral("+") : QString()) + itemQuantityText(count);
    line->addWidget(PageKit::text(countText, PageKit::TextLook {.size = 15, .weight = QFont::DemiBold}));
    column->addLayout(line);
    QStringList texts {when, countText};
    if (QWidget *note = logNote(log, QStringLiteral("item_use"), texts)) {
        auto *indent = new QHBoxLayout;
        // The indent moves the note past the delete button, which is 28 wide, so that it stands
        // under the time.
        indent->setContentsMargins(32, 0, 0, 0);
        indent->addWidget(note);
        column->addLayout(indent);
    }
    rowTexts_ << texts.join(QLatin1Char(' '));
    return new ZyCard(holder);
}

// Replaces the live watch that shows or hides the bill links. It covers all links collected so
// far, so it has to be called again after each batch that may have added some. With no links it
// returns early, and a watch left from before finds an empty map and changes nothing.
void ItemDetailPage::watchLinkedBills()
{
    if (billLinks_.isEmpty())
        return;
    // The ids travel as one JSON array in a single bound parameter, for example [3,7,12], which
    // json_each unfolds into rows. The statement thus stays the same for any number of links.
    nlohmann::ordered_json rids = nlohmann::ordered_json::array();
    for (const qint64 rid : billLinks_.keys())
        rids.push_back(rid);
    const QString bound = QString::fromStdString(rids.dump());
    // A deleted bill's link goes at once, before the next recomputation
    // clears it: one statement for the whole list, run again on every change
    // of the bills.
    auto query = std::make_unique<WatchedQuery<QSet<qint64>>>(
        &dbInstance().changeListener(), QStringLiteral("bill_record"), [bound] {
            QSet<qint64> existing;
            for (const SqlRow &row : dbInstance().database().rawQuery(
                     QStringLiteral("SELECT rid FROM bill_record WHERE rid IN (SELECT value FROM json_each(?1))"),
                     {SqlValue(bound)}))
                existing.insert(row.integer(QStringLiteral("rid")));
            return existing;
        });
    QPointer<ItemDetailPage> self(this);
    // Every link is set on every result, in both directions: it hides when its bill goes and shows
    // again if the bill comes back. The null test covers links whose widget no longer exists.
    query->listen(this, [self](const QSet<qint64> &existing) {
        if (!self)
            return;
        for (auto it = self->billLinks_.begin(); it != self->billLinks_.end(); ++it)
            if (it.value())
                it.value()->setVisible(existing.contains(it.key()));
    });
    // Assigning destroys the former watch, so no more than one stays alive for the page.
    linkedBills_ = std::move(query);
}

void ItemDetailPage::scheduleRebuild()
{
    // The item and its logs change together after a save: one rebuild.
    rebuildLater_.request();
}

// Moves the next batch from `unbuiltRows_` into the tab: 95 logs come as 40, 40 and 15. With
// nothing left it adds no row.
void ItemDetailPage::appendRows()
{
    // Enough rows for a tall window; more follow as the list scrolls.
    constexpr qsizetype kRowsAtATime = 40;
    const qsizetype count = std::min(kRowsAtATime, unbuiltRows_.size());
    for (qsizetype i = 0; i < count; ++i) {
        const AssetLog &log = unbuiltRows_.at(i);
        tabRows_->addWidget(unbuiltAreStockLogs_ ? logRow(log) : useRow(log));
    }
    // Removed after the loop, since the loop works with references into this list.
    unbuiltRows_.remove(0, count);
    // Use rows carry no bill links. Links of the new stock rows start hidden, and the renewed
    // watch is what makes them appear.
    if (unbuiltAreStockLogs_)
        watchLinkedBills();
}

void ItemDetailPage::appendRowsIfNearTheEnd()
{
    // The third tab and a fully built list have nothing waiting. The flag holds back further
    // requests while one is pending, since a single change of layout can send both scroll bar
    // signals.
    if (unbuiltRows_.isEmpty() || appendPending_ || !scroll_)
        return;
    // Within a screen of the end; the layout settles before the next look.
    const QScrollBar *bar = scroll_->verticalScrollBar();
    // With a maximum of 5000 and a view 800 high, a value of 4100 leaves 900 and does nothing,
    // while 4200 leaves 800 and loads more. Small windows use 600 instead, to stay ahead of the
    // scrolling.
    if (bar->maximum() - bar->value() > std::max(600, scroll_->viewport()->height()))
        return;
    appendPending_ = true;
    // Deferred to the event loop, because adding rows inside a scroll bar signal would change the
    // range that is just being reported. With the page as context the call is dropped if the page
    // is destroyed first. The new rows change the range, which leads to the next check.
    QTimer::singleShot(0, this, [this] {
        appendPending_ = false;
        appendRows();
    });
}

// Refills the area below the tab bar for the current tab, starting again from the first batch of
// rows.
void ItemDetailPage::rebuildTab()
{
    // Forgotten before the widgets are cleared, so that the bill watch has no links to removed
    // rows left to update.
    billLinks_.clear();
    PageKit::clearLayout(tabRows_);
    rowTexts_.clear();
    const int index = controller_->tabIndex.get();
    // Repeats what `setTab` does, because the tab can also change through the controller without
    // passing through it.
    tabs_->setValue(index);
    add_->setVisible(index != 2);
    // Emptied before the tab is chosen: a batch still pending from the former tab then finds the
    // new tab's rows or none, never the old ones.
    unbuiltRows_.clear();
    if (index == 0) {
        // No empty view is needed here, as the list ends with the creation entry even when there
        // are no stock logs.
        unbuiltRows_ = controller_->assetLogs();
        unbuiltAreStockLogs_ = true;
        appendRows();
        return;
    }
    if (index == 1) {
        const QList<AssetLog> uses = controller_->useLogs();
        if (uses.isEmpty()) {
            auto *holder = new QWidget;
            auto *column = new QVBoxLayout(holder);
            column->addWidget(new TipView(translate(QStringLiteral("使用记录可帮助追踪物品的使用频率和单次使用成本"))));
            EmptyViewOptions empty;
            empty.title = translate(QStringLiteral("还没有使用记录~"));
            empty.height = 300;
            column->addWidget(new EmptyView(empty));
            tabRows_->addWidget(new ZyCard(holder));
            rowTexts_ << empty.title;
            return;
        }
        unbuiltRows_ = uses;
        unbuiltAreStockLogs_ = false;
        appendRows();
        return;
    }
    const QList<QVariantMap> facts = controller_->otherInfo();
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    if (facts.isEmpty()) {
        EmptyViewOptions empty;
        // About as high as the page is wide, with a floor of 200: a page 900 wide gives 876.
        empty.height = std::max(200, width() - 24);
        column->addWidget(new EmptyView(empty));
    }
    for (const QVariantMap &fact : facts) {
        const QString name = fact.value(QStringLiteral("text")).toString();
        const QString value = fact.value(QStringLiteral("value")).toString();
        column->addWidget(ItemFormRows::row(
            name, PageKit::text(value, PageKit::TextLook {.size = 15, .color = ZyContextExtensions::color54}), {}));
        rowTexts_ << name + QLatin1Char(' ') + value;
    }
    tabRows_->addWidget(new ZyCard(holder));
}

QList<QPair<QString, QString>> ItemDetailPage::figures() const
{
    return figures_;
}

QColor ItemDetailPage::figureColor(const QString &label) const
{
    // A label without a recorded colour gives an invalid QColor.
    return figureColors_.value(label);
}

QStringList ItemDetailPage::tabRows() const
{
    // Covers the rows built so far; logs still waiting in `unbuiltRows_` are not in it.
    return rowTexts_;
}

QWidget *ItemDetailPage::addButton() const
{
    return add_;
}

QString ItemDetailPage::headerSubtitle() const
{
    return subtitle_;
}

bool ItemDetailPage::showsArchivedBadge() const
{
    return archivedBadge_;
}

bool ItemDetailPage::showsQuickUse() const
{
    return quickUse_;
}

void ItemDetailPage::keyPressEvent(QKeyEvent *event)
{
    // Without a close callback Escape is passed on to the base class, so that a parent can still
    // handle it.
    if (event->key() == Qt::Key_Escape && close_) {
        close_();
        return;
    }
    // The arrows switch tabs only while the tab bar has the focus; otherwise they go to the base
    // class. Steps past either end are caught by the clamp in `setTab`.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && tabs_->hasFocus()) {
        setTab(controller_->tabIndex.get() + (event->key() == Qt::Key_Left ? -1 : 1));
        return;
    }
    QWidget::keyPressEvent(event);
}
