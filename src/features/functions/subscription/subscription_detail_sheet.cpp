/*
 * Shows one subscription and follows its row in the database. The constructor mounts the frame
 * once; after that each value from `row_` replaces `subscription_` and runs `rebuild`, which
 * clears the content and lays it out anew from the record and the current time. Archive, restore,
 * delete and stop go through the list controller, and the sheet catches up through the stream
 * instead of editing its own widgets. Callbacks that may run later hold the sheet in a QPointer,
 * because it can close while they wait. `subscriptionRepurchase` works on beans alone and touches
 * neither widgets nor the database.
 */
#include "features/functions/subscription/subscription_detail_sheet.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/bill_query_filter.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/functions/recycle_bill/recycle_bill_cards.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/expandable_controller.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/plain_tap_box.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/sheet/bill_row_block.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kDetailDefaultIcon = QStringLiteral("assets/images/def_subscription_icon.svg");
const QColor kDetailPurple(0xFF9C27B0);
const QColor kDetailGrey(0xFF9E9E9E);
const QColor kDetailBlue(0xFF2196F3);
const QColor kDetailRed(0xFFF44336);
const QColor kDetailGreen(0xFF4CAF50);

QString detailDate(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Gives default values when the extra info is missing or of another kind, so callers need no null
// check. The result is a copy: a change to it reaches the record only through `setExtraInfo`.
SubscriptionExtra detailExtraOf(const AssetBean &subscription)
{
    const auto parsed = std::dynamic_pointer_cast<SubscriptionExtra>(subscription.extraInfo());
    return parsed ? *parsed : SubscriptionExtra();
}

} // namespace

AssetBean subscriptionRepurchase(const AssetBean &subscription, const QDateTime &now)
{
    AssetBean copy = subscription.copy();
    // Without an `aid`, `SubscriptionEditController::isModify` is false, so the editor opens this
    // copy as an addition and not as a change to the original.
    copy.aid.reset();
    copy.del.reset();
    copy.sort.reset();
    SubscriptionExtra values = detailExtraOf(subscription);
    // Both dates move by the same number of milliseconds, which keeps the length: 1 January to 31
    // January, bought again on 10 March at the same time of day, runs to 9 April. If either date
    // is missing, neither is moved.
    if (const std::optional<QDateTime> end = values.endDate(); end && subscription.date) {
        const qint64 shift = subscription.date->msecsTo(now);
        copy.date = now;
        values.setEndDate(end->addMSecs(shift));
    }
    if (values.autoRenew() == true)
        values.setStopDate(std::nullopt);
    // Both links belong to the original's payments. Left in place, `rebuild` would show the old
    // bill or recurring bill under the new subscription.
    values.setRbid(std::nullopt);
    copy.rid.reset();
    // The copy has no calendar event yet: saving it must not replace the
    // original's.
    if (std::optional<NotifyBean> reminder = values.notification()) {
        reminder->notifyId.reset();
        values.setNotification(reminder);
    }
    // `values` is a separate object, so the shifted end, the cleared stop date, the dropped link
    // and the reminder reach the copy only with this call. It has to stay after the last change to
    // `values`.
    copy.setExtraInfo(values);
    return copy;
}

// Mounts the title bar and the content column once; later passes refill only `content_` and set
// the title text. The record passed in is shown straight away and then replaced by whatever the
// row's stream delivers.
SubscriptionDetailSheet::SubscriptionDetailSheet(AssetBean subscription, bool inDialog,
                                                 std::function<void()> closeCallback, QWidget *parent)
    : QWidget(parent)
    , controller_(&SubscriptionManagerController::findOrRegister())
    , subscription_(std::move(subscription))
    , inDialog_(inDialog)
    , closeCallback_(std::move(closeCallback))
{
    setObjectName(QStringLiteral("SubscriptionDetailSheet"));
    // Archived here, the sheet takes the new state as its own.
    RecordPresenceWatch::attach(
        this,
        {QStringLiteral("assets"), QStringLiteral("aid"), subscription_->aid.value_or(0), {}, {QStringLiteral("del")}});
    setFocusPolicy(Qt::StrongFocus);
    // Both folds must exist before the first `rebuild`, which hands them to the panels. They
    // belong to the sheet and not to a panel, so a rebuild does not fold or unfold anything.
    billExpanded_ = DetailFrame::storedFold(this, kBillExpandedKey, true);
    autoRenewExpanded_ = DetailFrame::storedFold(this, kAutoRenewExpandedKey, true);

    QPointer<SubscriptionDetailSheet> self(this);
    title_ = PageKit::text(subscription_->name, PageKit::TextLook {.size = 17, .weight = QFont::DemiBold});
    DetailFrame::TitleBar bar;
    bar.isDialog = inDialog;
    bar.title = title_;
    bar.onBack = [self] {
        if (self)
            self->handleClose();
    };
    content_ = DetailFrame::mount(this, bar);
    // An empty value means that the row is gone. It is stored like any other, and `rebuild` then
    // shows the empty view in place of the figures.
    row_.follow(controller().assetStream(subscription_->aid.value_or(0)), [self](const std::optional<AssetBean> &row) {
        if (!self)
            return;
        self->subscription_ = row;
        self->rebuild();
    });
    // Does not wait for the stream: the record given to the constructor fills the sheet at once.
    rebuild();
}

SubscriptionDetailSheet::~SubscriptionDetailSheet() = default;

// The builder holds its own copy of the record, since it may run after the caller's has gone.
// Awaiting the push lets the caller go on only when the pushed page or dialog has given its
// result.
QCoro::Task<> SubscriptionDetailSheet::show(QWidget *context, AssetBean subscription)
{
    ResponsivePushPageBuilder builder = [subscription](int, bool isDialog, std::function<void()> close) -> QWidget * {
        return new SubscriptionDetailSheet(subscription, isDialog, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), true,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

// The QPointer turns null when the controller object is destroyed, and that is what makes the
// lookup run again. Call this each time instead of keeping the reference, which would not notice
// the change.
SubscriptionManagerController &SubscriptionDetailSheet::controller()
{
    if (!controller_)
        controller_ = &SubscriptionManagerController::findOrRegister();
    return *controller_;
}

// Tries three ways out in order: the callback of whoever opened the sheet, then popping its route,
// and closing it as a dialog only when `popRoute` returns false. The sheet may be on its way out
// afterwards, so callers take what they need from it first.
void SubscriptionDetailSheet::handleClose()
{
    if (closeCallback_)
        closeCallback_();
    else if (!ResponsiveNavigator::popRoute(this))
        closeZyDialog(this);
}

// Lays out everything below the title bar from `subscription_`. It first resets what the getters
// report, so a branch that is not taken leaves an empty mark or a false flag and not the previous
// record's.
void SubscriptionDetailSheet::rebuild()
{
    PageKit::clearLayout(content_);
    grid_.clear();
    actions_.clear();
    mark_.clear();
    billBlock_ = false;
    recycleBlock_ = false;
    // The old stream's callback holds a bare pointer to a slot in the layout just cleared. It is
    // cancelled before anything new is built, or a late delivery would put its card into a layout
    // that is no longer there.
    recycle_.cancel();
    empty_ = nullptr;
    // The title bar keeps the last known name, because the title is set only further down.
    if (!subscription_) {
        empty_ = DetailFrame::addGone(content_);
        empty_->setObjectName(QStringLiteral("SubscriptionDetailEmpty"));
        content_->addStretch(1);
        return;
    }
    QPointer<SubscriptionDetailSheet> self(this);
    // A copy for the whole pass. The action callbacks capture it too, so they act on the record as
    // it was drawn, even if `subscription_` is replaced in the meantime.
    const AssetBean subscription = *subscription_;
    const SubscriptionExtra values = detailExtraOf(subscription);
    // Read once, so that the expired mark, the next renewal, the total and the number of periods
    // agree with each other.
    const QDateTime now = Clock::now();
    // Three states come out of two values. Renewal on with a stop date gives `renewsOn` true,
    // `stopped` true and `renewing` false: the grid still shows the renewal figures, but the edit
    // action is left out and repurchase takes the place of stop.
    const bool renewsOn = values.autoRenew() == true;
    const bool stopped = renewsOn && values.stopDate().has_value();
    const bool renewing = renewsOn && !stopped;
    title_->setText(subscription.name);

    // Header card.
    const DetailFrame::Summary header = DetailFrame::summary();
    QVBoxLayout *headerColumn = header.column;
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    ZyImageOptions image;
    const QStringList photos = subscription.photoUrls();
    image.image = photos.isEmpty() ? kDetailDefaultIcon : photos.first();
    image.defaultImage = kDetailDefaultIcon;
    image.width = 60;
    image.height = 60;
    image.borderRadius = CornerRadii::all(10);
    auto *icon = new ZyImage(image);
    icon->setFixedSize(60, 60);
    top->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(PageKit::text(subscription.name, PageKit::TextLook {.size = 16, .weight = QFont::Bold}));
    names->addWidget(PageKit::text(
        values.category().value_or(QString()),
        PageKit::TextLook {
            .size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54, .colorBySheet = true}));
    names->addStretch(1);
    top->addLayout(names, 1);
    auto *priceColumn = new QVBoxLayout;
    priceColumn->setSpacing(4);
    // The payout colour is the theme's text colour in the dark theme, so it is
    // read again at each switch.
    const ThemeColor payout([](const QWidget *) { return DataCenter::instance().payoutColor().value_or(kDetailRed); });
    QLabel *price
        = PageKit::text(NumExtension::numCurrencyWithCode(subscription.unitPrice, values.currency()),
                        PageKit::TextLook {.size = 18, .weight = QFont::Bold, .color = payout, .colorBySheet = true});
    price->setObjectName(QStringLiteral("SubscriptionDetailPrice"));
    priceColumn->addWidget(price, 0, Qt::AlignRight);
    // Adds the dot and its text under the price and records the text in `mark_`, which
    // `statusMark` returns.
    const auto markRow = [&](const QString &text, const QColor &color) {
        auto *markBox = new QHBoxLayout;
        markBox->setSpacing(4);
        markBox->addStretch(1);
        auto *dot = new QLabel;
        dot->setFixedSize(6, 6);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(color.name()));
        markBox->addWidget(dot, 0, Qt::AlignVCenter);
        markBox->addWidget(PageKit::text(
            text, PageKit::TextLook {.size = 11, .weight = QFont::Normal, .color = color, .colorBySheet = true}));
        priceColumn->addLayout(markBox);
        mark_ = text;
    };
    // At most one mark is shown. A running renewal gets the purple one; without renewal a
    // subscription of a type other than 1 gets the grey one once its end lies before `now`. A
    // stopped renewal gets neither, whatever its dates.
    if (renewing) {
        markRow(translate(QStringLiteral("自动续费")), kDetailPurple);
    } else if (!renewsOn && values.type() != 1) {
        if (const std::optional<QDateTime> end = values.endDate(); end && *end < now)
            markRow(translate(QStringLiteral("已过期")), kDetailGrey);
    }
    priceColumn->addStretch(1);
    top->addLayout(priceColumn);
    headerColumn->addLayout(top);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,40);"));
    headerColumn->addWidget(divider);

    // The details grid: two entries a row, each row 50 high.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    int cell = 0;
    // Fills the grid left to right by a running count: the third entry has `cell` 2 and lands in
    // row 1, column 0. Entries left out by the conditions below therefore leave no gap. Caption
    // and value also go to `grid_` as a pair, which `gridTexts` relies on.
    const auto entry = [&](const QString &caption, const QString &value) {
        auto *box = new QWidget;
        box->setFixedHeight(50);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 4, 0, 4);
        boxColumn->setSpacing(2);
        boxColumn->addWidget(PageKit::text(
            caption,
            PageKit::TextLook {
                .size = 11, .weight = QFont::Normal, .color = ZyContextExtensions::color54, .colorBySheet = true}));
        boxColumn->addWidget(PageKit::text(value, PageKit::TextLook {.size = 14, .weight = QFont::Bold}));
        grid->addWidget(box, cell / 2, cell % 2);
        ++cell;
        grid_ << caption << value;
    };
    const QDateTime start = subscription.date.value_or(now);
    entry(translate(QStringLiteral("订阅类型")), values.typeDescription());
    // A type other than 0 has no cycle, end or renewal to show, so its grid stops after the type
    // and the start.
    if (values.type() != 0) {
        entry(translate(QStringLiteral("开始时间")), detailDate(start));
    } else {
        QString cycle = values.recycleDescription();
        // Cycle 0 has no fixed length. While renewal is on, the time from start to end serves as
        // the cycle, so the entry names that number of days in place of the general description.
        if (renewsOn && values.recycle() == 0 && values.endDate())
            cycle = translateArgs(QStringLiteral("每%s天"),
                                  {QString::number(DateTimeUtils::getDaysDifference(start, *values.endDate()))});
        entry(translate(QStringLiteral("订阅周期")), cycle);
        entry(translate(QStringLiteral("订阅时间")), detailDate(start));
        if (!renewsOn && values.endDate())
            entry(translate(QStringLiteral("到期时间")), detailDate(*values.endDate()));
        if (renewsOn) {
            // A running renewal is reckoned from `now`. A stopped one is reckoned from its stop
            // date, and the renewal that would have come next is shown as the end of the term;
            // that date stays the same however long ago the stop was.
            if (!stopped) {
                if (const std::optional<QDateTime> next = values.getNextRenewDate(start, now))
                    entry(translate(QStringLiteral("下次续费")), detailDate(*next));
            } else {
                if (const std::optional<QDateTime> end = values.getNextRenewDate(start, *values.stopDate()))
                    entry(translate(QStringLiteral("到期时间")), detailDate(*end));
                entry(translate(QStringLiteral("停止续费")), detailDate(*values.stopDate()));
            }
            entry(translate(QStringLiteral("总支出")),
                  NumExtension::numCurrencyWithCode(subscription.cacluteSubscriptionTotalCost(now), values.currency(),
                                                    true));
            entry(translate(QStringLiteral("已订阅期数")),
                  translateArgs(QStringLiteral("%s 期"), {QString::number(values.getTotalPeriods(start, now))}));
        }
    }
    headerColumn->addLayout(grid);
    const QString remark = subscription.remark.value_or(QString());
    if (!remark.isEmpty()) {
        auto *remarkBox = DetailFrame::tapBox([remark] {
            QApplication::clipboard()->setText(remark);
            showToast(translate(QStringLiteral("备注内容已复制到剪贴板")));
        });
        // The style rule below selects by this object name, so the two have to stay equal.
        remarkBox->setObjectName(QStringLiteral("SubscriptionDetailRemark"));
        // A plain widget paints no background from a style sheet unless this attribute is set.
        remarkBox->setAttribute(Qt::WA_StyledBackground);
        ThemeFollow::setStyleSheet(remarkBox, [](const QWidget *) {
            // The theme counts as dark when the background's lightness is below 128. It is read
            // inside the callback so that a theme switch picks the other fill.
            const bool dark = ZyContextExtensions::backgroundColor().lightness() < 128;
            return QStringLiteral("#SubscriptionDetailRemark { border-radius: 6px; background: %1; }")
                .arg(dark ? QStringLiteral("rgba(255,255,255,26)") : QStringLiteral("#F5F5F5"));
        });
        auto *remarkLayout = new QVBoxLayout(remarkBox);
        remarkLayout->setContentsMargins(8, 6, 8, 6);
        QLabel *remarkText = PageKit::text(remark, PageKit::TextLook {.size = 13});
        remarkText->setWordWrap(true);
        remarkLayout->addWidget(remarkText);
        headerColumn->addWidget(remarkBox);
    }
    DetailFrame::addCard(content_, header.body);

    const auto panel
        = [this](const QString &heading, ExpandableController *state, QWidget *panelBody, const QString &name) {
              DetailFrame::addPanel(content_, heading, state, panelBody, name);
          };
    // The single bill belongs to a subscription without renewal; with renewal on, the recurring
    // bill below takes its place. The bill is looked up once per rebuild and not followed, and one
    // that cannot be found leaves the panel out.
    if (subscription.rid && !renewsOn) {
        if (const std::optional<BillBean> bill = BillController::instance().billOf(*subscription.rid)) {
            panel(translate(QStringLiteral("账单")), billExpanded_,
                  new BillRowBlock(BillRowBlock::sheetRowOptions(), {*bill}),
                  QStringLiteral("SubscriptionDetailBillPanel"));
            billBlock_ = true;
        }
    }
    // An empty place is put into the column now, because the recurring bill arrives later. Without
    // it the card would land below the action row instead of under the header card.
    QVBoxLayout *recycleSlot = nullptr;
    if (renewsOn && values.rbid()) {
        recycleSlot = new QVBoxLayout;
        content_->addLayout(recycleSlot);
        const qint64 rbid = *values.rbid();
        // Remembers the card of the last delivery across calls of the callback, which is why it is
        // shared. The inner QPointer turns null when a rebuild deletes that card, so the next
        // delivery does not delete it a second time.
        auto holder = std::make_shared<QPointer<QWidget>>();
        recycle_.follow(dbInstance().dao<RecycleBillDao>().findRecycleBillWithLidAsStream(rbid),
                        [self, recycleSlot, rbid, holder](const std::optional<RecycleBillBean> &recycle) {
                            if (!self)
                                return;
                            if (*holder)
                                (*holder)->deleteLater();
                            *holder = nullptr;
                            // Set on each delivery: a recurring bill deleted while the sheet is
                            // open takes its card away, and the flag follows.
                            self->recycleBlock_ = recycle.has_value();
                            if (!recycle)
                                return;
                            auto *summary = DetailFrame::tapBox([self, rbid] {
                                if (self)
                                    openSubscriptionRecurringBills(self, rbid);
                            });
                            summary->setObjectName(QStringLiteral("SubscriptionDetailRecycleSummary"));
                            auto *summaryLayout = new QVBoxLayout(summary);
                            summaryLayout->setContentsMargins(0, 0, 0, 0);
                            summaryLayout->addWidget(new PeriodicContent(*recycle, nullptr, true));
                            auto *box = new QWidget;
                            auto *boxColumn = new QVBoxLayout(box);
                            boxColumn->setContentsMargins(0, 0, 0, 0);
                            auto *toggle = new QPushButton;
                            toggle->setObjectName(QStringLiteral("SubscriptionDetailRecyclePanel"));
                            toggle->setFlat(true);
                            toggle->setCursor(Qt::PointingHandCursor);
                            toggle->setStyleSheet(
                                QStringLiteral("QPushButton { text-align: left; border: none; padding: 10px 12px; "
                                               "font-size: 15px; font-weight: 600; }"));
                            ExpandableController *state = self->autoRenewExpanded_;
                            const QString heading = translate(QStringLiteral("周期账单"));
                            // Reads the fold at the moment it is called, so the same function
                            // serves the first text and each later change.
                            const auto label = [heading, state] {
                                return heading + (state->isExpanded() ? QStringLiteral("  ▴") : QStringLiteral("  ▾"));
                            };
                            toggle->setText(label());
                            summary->setVisible(state->isExpanded());
                            // The click only flips the stored fold. Showing the summary and
                            // turning the arrow happen in the handler below, so a change made
                            // through `autoRenewPanel` looks the same as a click.
                            QObject::connect(toggle, &QPushButton::clicked, state, [state] { state->toggle(); });
                            // `summary` is the context of this connection: when its card is
                            // deleted the connection goes too, while `state` lives on with the
                            // sheet and would otherwise call into deleted widgets.
                            QObject::connect(state, &ExpandableController::expandedChanged, summary,
                                             [summary, toggle, label](bool on) {
                                                 summary->setVisible(on);
                                                 toggle->setText(label());
                                             });
                            boxColumn->addWidget(toggle);
                            boxColumn->addWidget(summary);
                            auto *card = new ZyCard(box);
                            recycleSlot->addWidget(card);
                            *holder = card;
                        });
    }

    // The options row.
    DetailFrame::ActionBar actionRow({.namePrefix = QStringLiteral("SubscriptionDetailAction_"),
                                      .minimumHeight = 56,
                                      .radius = 10,
                                      .tinted = true,
                                      .glyphIcon = true,
                                      .spacing = 6});
    const auto action = [&](const char *title, AppIcon glyph, const ThemeColor &color, std::function<void()> run) {
        actionRow.add(title, glyph, color, this, std::move(run));
    };
    // An unset `del` means that the subscription is not archived, so archive and restore never
    // stand in the row together.
    if (!subscription.del) {
        action("归档", AppIcon::libraryBooks, kDetailGrey, [self, subscription] {
            if (!self)
                return;
            self->controller().onArchiveTap(subscription);
            // Comes after the write, so that the watch takes the sheet's own change of `del` for
            // the known state and not for a change made elsewhere. The watch may be absent, hence
            // the check.
            if (RecordPresenceWatch *watch = RecordPresenceWatch::of(self))
                watch->retake();
            showToast(translate(QStringLiteral("已归档")));
        });
    } else {
        action("恢复", AppIcon::restore, kDetailBlue, [self, subscription] {
            if (!self)
                return;
            self->controller().onUnarchiveTap(subscription);
            if (RecordPresenceWatch *watch = RecordPresenceWatch::of(self))
                watch->retake();
            showToast(translate(QStringLiteral("已取消归档")));
        });
    }
    // The task object can be dropped here: a QCoro task starts at once and runs on without it.
    // What happens after the question is handled inside `remove`.
    action("删除", AppIcon::deleteOutline, kDetailRed, [self] {
        if (self) {
            QCoro::Task<> removing = self->remove();
            Q_UNUSED(removing);
        }
    });
    // A stopped renewal can be archived or restored, deleted or bought again, but not edited.
    if (!stopped) {
        action("编辑", AppIcon::edit, ZyContextExtensions::foregroundColor, [self, subscription] {
            if (self) {
                QCoro::Task<> editing = SubscriptionEditPage::open(self, subscription);
                Q_UNUSED(editing);
            }
        });
    }
    // Exactly one of the two is offered: stop while the renewal runs, repurchase otherwise, which
    // covers a stopped renewal as well as a subscription that never renews.
    if (!renewing) {
        action("重购", AppIcon::shoppingCart, kDetailGreen, [self] {
            if (self)
                self->repurchase();
        });
    } else {
        action("停止", AppIcon::cancel, kDetailPurple, [self, subscription] {
            if (self) {
                QCoro::Task<> stopping = self->controller().onStopTap(subscription);
                Q_UNUSED(stopping);
            }
        });
    }
    actionRow.addTo(content_);
    actions_ = actionRow.names();
    content_->addStretch(1);
}

// Asks and deletes through the controller, then closes the sheet only on success. Returns without
// a word if the row is already gone.
QCoro::Task<> SubscriptionDetailSheet::remove()
{
    if (!subscription_)
        co_return;
    QPointer<SubscriptionDetailSheet> self(this);
    const SubscriptionManagerController::DeleteOutcome outcome
        = co_await controller().deleteSubscription(this, *subscription_);
    // The sheet may have been closed while the question was open, so no member is touched before
    // this check.
    if (!self)
        co_return;
    switch (outcome) {
    case SubscriptionManagerController::DeleteOutcome::deleted:
        handleClose();
        break;
    case SubscriptionManagerController::DeleteOutcome::declined:
        showToast(translate(QStringLiteral("操作已取消")));
        break;
    case SubscriptionManagerController::DeleteOutcome::billQuestionDismissed:
        // The question said so already.
        break;
    }
}

// Closes the sheet and opens the editor on a copy that is not yet written. Nothing is stored
// unless the user saves there.
void SubscriptionDetailSheet::repurchase()
{
    if (!subscription_)
        return;
    // The copy and the window are taken before `handleClose`, since the sheet may not outlive it
    // for long. The delayed call below uses only these two and nothing of the sheet.
    const AssetBean copy = subscriptionRepurchase(*subscription_, Clock::now());
    QPointer<QWidget> opener(window());
    handleClose();
    // Waits for the next turn of the event loop, so the call that closes the sheet has returned
    // before the editor opens.
    QTimer::singleShot(0, [opener, copy] {
        if (!opener)
            return;
        QCoro::Task<> editing = SubscriptionEditPage::open(opener, copy);
        Q_UNUSED(editing);
    });
    showToast(translate(QStringLiteral("已复制")));
}

void SubscriptionDetailSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        handleClose();
        return;
    }
    QWidget::keyPressEvent(event);
}
