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
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr qint64 kRepaymentTid = 498;
constexpr qint64 kMortgageTid = 496;


// A scrolling column with the flow in it.
QWidget *recycleListScroller(QWidget *inner)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 90);
    column->addWidget(inner);
    column->addStretch(1);
    return new FittedScrollArea(body);
}

QWidget *recycleListEmpty(const QString &title, QWidget *link)
{
    EmptyViewOptions options;
    options.title = title;
    options.bottom = link;
    return new EmptyView(options);
}

QList<Bubble> recycleListBubbles(QWidget *place, std::function<void()> consumer, std::function<void()> repayment,
                                 std::function<void()> mortgage)
{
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

void recycleListPlaceBubble(QWidget *page, FloatingActionBubble *bubble)
{
    if (!bubble)
        return;
    const QSize size = bubble->sizeHint();
    bubble->setGeometry(page->width() - size.width() - 16, page->height() - size.height() - 16, size.width(),
                        size.height());
    bubble->raise();
}

// The title bar with its back action over a scrolling card flow.
RecycleCardFlow *recycleListCompletedFrame(QWidget *owner, const QString &title, std::function<void()> onBack)
{
    auto *column = bareColumn(owner);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(title);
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
        flow->setItems(recycleListEmpty(QString(), nullptr), {}, nullptr);
        return;
    }
    QList<QWidget *> cards;
    for (const T &item : items)
        cards.append(card(item, items));
    flow->setItems(nullptr, cards, nullptr);
}

// The page in a dialog without header, 400 wide and at most 70 % high.
QCoro::Task<> recycleListShowHeaderless(QWidget *context, QWidget *page)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    if (!over) {
        delete page;
        co_return;
    }
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, page, options);
}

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

RecycleCardFlow::RecycleCardFlow(QWidget *parent)
    : QWidget(parent)
    , grid_(new QGridLayout(this))
{
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(int(RecycleBillFigures::kCardGap));
    grid_->setVerticalSpacing(int(RecycleBillFigures::kCardGap));
}

void RecycleCardFlow::setItems(QWidget *header, QList<QWidget *> items, QWidget *footer)
{
    const auto drop = [](QWidget *widget) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    };
    drop(header_);
    for (QWidget *item : items_)
        drop(item);
    drop(footer_);
    header_ = header;
    items_ = std::move(items);
    footer_ = footer;
    columns_ = 0;
    arrange();
}

void RecycleCardFlow::arrange()
{
    const int columns = RecycleBillFigures::columnCount(width());
    if (columns == columns_ && grid_->count() > 0)
        return;
    columns_ = columns;
    while (grid_->count() > 0)
        delete grid_->takeAt(0);
    for (int column = 0; column < 6; ++column)
        grid_->setColumnStretch(column, column < columns ? 1 : 0);
    int row = 0;
    if (header_)
        grid_->addWidget(header_, row++, 0, 1, columns);
    for (int index = 0; index < items_.size(); ++index)
        grid_->addWidget(items_[index], row + index / columns, index % columns, Qt::AlignTop);
    row += int((items_.size() + columns - 1) / columns);
    if (footer_)
        grid_->addWidget(footer_, row, 0, 1, columns, Qt::AlignHCenter);
    for (QWidget *item : items_)
        item->show();
}

void RecycleCardFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (RecycleBillFigures::columnCount(width()) != columns_)
        arrange();
}

// ---- RecycleCompletedLink ----

RecycleCompletedLink::RecycleCompletedLink(const QString &text, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("recycleCompletedLink"));
    auto *row = new QVBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    QLabel *label = recycleBillLabel(text, 12, QFont::Normal, ZyContextExtensions::color54(this));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    auto *button = new ZyTextButton(label, std::move(onTap));
    button->setAccessibleName(text);
    row->addWidget(button, 0, Qt::AlignHCenter);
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
    , flow_(new RecycleCardFlow)
{
    setObjectName(QStringLiteral("periodicTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(recycleListScroller(flow_));
    try {
        active_ = RecycleController::instance().recycleBillsAsStream(0);
        active_->listen(this, [this](const QList<RecycleBillBean> &records) {
            records_ = records;
            loaded_ = true;
            rebuild();
        });
        ended_ = RecycleController::instance().recycleBillsAsStream(1);
        ended_->listen(this, [this](const QList<RecycleBillBean> &records) {
            const bool has = !records.isEmpty();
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
    auto *link = new RecycleCompletedLink(translate(QStringLiteral("查看已完成的周期记账 >")),
                                          [this] { CompletedPeriodicPage::open(this); });
    link->setAvailable(hasCompleted_);
    if (!loaded_ || records_.isEmpty()) {
        flow_->setItems(recycleListEmpty(translate(QStringLiteral("没有执行中的周期记账")), link), {}, nullptr);
        return;
    }
    QList<QWidget *> cards;
    for (const RecycleBillBean &record : records_)
        cards.append(new PeriodicCard(record, records_));
    flow_->setItems(nullptr, cards, link);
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
            plans_ = ofAccount(plans);
            loaded_ = true;
            rebuild();
        });
        completed_ = RecycleController::instance().installmentsOfStateAsStream(1);
        completed_->listen(this, [this](const QList<InstallmentBean> &plans) {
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
    if (!cid_)
        return plans;
    QList<InstallmentBean> kept;
    for (const InstallmentBean &plan : plans)
        if (plan.cid == cid_)
            kept.append(plan);
    return kept;
}

QStringList InstallmentTab::headerTexts() const
{
    QStringList texts;
    for (const QLabel *label : headerValues_)
        texts.append(label->text());
    return texts;
}

QWidget *InstallmentTab::buildHeader()
{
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
        QLabel *name = recycleBillLabel(translate(title), 12, QFont::Normal, text54);
        name->setAlignment(align);
        lines->addWidget(name);
        QLabel *figure = recycleBillLabel(NumExtension::numCurrencyWithCode(value), 16, QFont::DemiBold, text87);
        figure->setAlignment(align);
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
    headerValues_.clear();
    if (!loaded_ || plans_.isEmpty()) {
        flow_->setItems(recycleListEmpty(translate(QStringLiteral("没有执行中的分期")), link), {}, nullptr);
        return;
    }
    QList<QWidget *> cards;
    for (const InstallmentBean &plan : plans_)
        cards.append(new InstallmentCard(plan, plans_));
    flow_->setItems(showHeader_ ? buildHeader() : nullptr, cards, link);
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
    return menu_->status() == AnimationController::Status::completed;
}

void RecycleBillListPage::collapseMenu()
{
    if (menu_->value() > 0)
        menu_->reverse();
}

void RecycleBillListPage::selectTab(int tab)
{
    tab = tab == 1 ? 1 : 0;
    collapseMenu();
    selectedTab_ = tab;
    tabs_->setValue(tab);
    stack_->setCurrentIndex(tab);
    settings_->setVisible(tab == 1);
}

void RecycleBillListPage::onMainButton()
{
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
    QPointer<RecycleBillListPage> self(this);
    CashChooseSheet::Inputs inputs;
    inputs.mustChoose = true;
    inputs.creditAccount = true;
    inputs.noCreate = true;
    const std::optional<CashBean> chosen = co_await CashChooseSheet::show(this, inputs);
    if (!self || !chosen)
        co_return;
    co_await InstallmentEditPage::show(this, cashInstallmentStart(1, *chosen));
}

QCoro::Task<> RecycleBillListPage::startMortgage()
{
    collapseMenu();
    co_await InstallmentEditPage::show(this, InstallmentCalculator::from(2, std::nullopt, std::nullopt, kMortgageTid));
}

QCoro::Task<> RecycleBillListPage::openSettings()
{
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
    placeBubble();
}

void RecycleBillListPage::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab switches between the two tabs; Ctrl+N adds.
    if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_Tab) {
        selectTab(1 - selectedTab_);
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier) && event->key() == Qt::Key_N) {
        onMainButton();
        return;
    }
    if (event->key() == Qt::Key_Escape && isMenuExpanded()) {
        collapseMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- CompletedPeriodicPage ----

CompletedPeriodicPage::CompletedPeriodicPage(std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("completedPeriodicPage"));
    RecycleCardFlow *flow = recycleListCompletedFrame(this, QStringLiteral("已完成的周期记账"), std::move(onBack));
    try {
        ended_ = RecycleController::instance().recycleBillsAsStream(1);
        ended_->listen(this, [this, flow](const QList<RecycleBillBean> &records) {
            records_ = records;
            recycleListShowCompleted(flow, records, [](const RecycleBillBean &record, const QList<RecycleBillBean> &all) {
                return new PeriodicCard(record, all);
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

QCoro::Task<> CompletedPeriodicPage::open(QWidget *context)
{
    if (!ResponsiveNavigator::maybeOf(context)) {
        co_await show(context);
        co_return;
    }
    co_await ResponsiveLayoutPush::pushOrShow(context, [](int, bool, std::function<void()> close) -> QWidget * {
        return new CompletedPeriodicPage(std::move(close));
    });
}

// ---- CompletedInstallmentPage ----

CompletedInstallmentPage::CompletedInstallmentPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("completedInstallmentPage"));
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
{
    setObjectName(QStringLiteral("selectRecycleBillSheet"));
    auto *column = bareColumn(this);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("选择周期账单"));
    column->addWidget(new CustomCupertinoPageBar(bar));
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 12);
    rows->setSpacing(8);
    column->addWidget(new FittedScrollArea(body), 1);
    try {
        active_ = RecycleController::instance().recycleBillsAsStream(0);
        active_->listen(this, [this, rows](const QList<RecycleBillBean> &records) {
            records_ = records;
            while (QLayoutItem *item = rows->takeAt(0)) {
                if (QWidget *widget = item->widget())
                    widget->deleteLater();
                delete item;
            }
            if (records.isEmpty()) {
                rows->addWidget(new ZyCard(recycleListEmpty(QString(), nullptr)));
                return;
            }
            for (int index = 0; index < records.size(); ++index) {
                auto *content = new PeriodicContent(records[index], true);
                auto *tap = new ZyTextButton(content, [this, index] { choose(index); });
                tap->setObjectName(QStringLiteral("selectRecycleBill%1").arg(index));
                rows->addWidget(tap);
            }
            rows->addStretch(1);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("select periodic bill"), error);
    }
}

SelectRecycleBillSheet::~SelectRecycleBillSheet() = default;

void SelectRecycleBillSheet::choose(int index)
{
    if (index < 0 || index >= records_.size())
        return;
    closeZyDialog(this, QVariant::fromValue(records_.at(index)));
}

QCoro::Task<std::optional<RecycleBillBean>> SelectRecycleBillSheet::show()
{
    QWidget *over = AppNavigator::global();
    if (!over)
        co_return std::nullopt;
    ZyDialogOptions options;
    options.showHeader = false;
    const bool dark = ZyContextExtensions::isDarkAt(over);
    options.barrierColor = dark ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66);
    SizeLimits limits;
    limits.maxWidth = 400;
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
    std::optional<double> amount;
    std::optional<qint64> tid;
    if (type == 1) {
        const RecycleBillFigures::RepaymentStart start = RecycleBillFigures::repaymentStart(cash.balance());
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
    tip.dismissKey = QString::fromLatin1(RecycleBillListPage::kTipKey);
    column->addWidget(new TipView(translate(QStringLiteral("侧滑列表项可以修改、删除或排序")), tip));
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
    recycleListToggle(menu_);
}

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

QCoro::Task<> CashInstallmentPage::show(CashBean cash)
{
    QWidget *over = AppNavigator::global();
    if (!over)
        co_return;
    ZyDialogOptions options;
    options.title = translateArgs(QStringLiteral("%s · 分期"), {cash.name});
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(over, new CashInstallmentPage(std::move(cash)), options);
}

void installRecycleBillPages()
{
    MorePages::setPageBuilder(MoreEntry::recycleBill,
                              [](QWidget *, const QVariant &) -> QWidget * { return new RecycleBillListPage; });
}
