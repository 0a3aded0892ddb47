/*
 * Lists the hidden and the archived accounts in two tabs, with totals and group cards, and brings
 * an account back by a swipe action. load reads both lists together, setTab only changes which of
 * them is shown, and both end in rebuild, which throws the group cards away and builds new ones.
 * Because rebuild deletes the widgets a tap comes from, taps reach it through the event loop.
 * Callbacks hold the page in a QPointer, as they may run after it is gone.
 */
#include "features/home/cash_overview/cash_hide_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "features/home/cash/cash_page.h"
#include "features/home/cash_overview/cash_group_card.h"
#include "features/home/cash_overview/cash_net_asset_card.h"
#include "platform/key_value_store.h"
#include "widgets/cash_card_in_list.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/press_feedback.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_sliding_control.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

constexpr double kHidePageRadius = 10;
// Stands for the group without an id in collapsed_, which holds plain numbers.
constexpr qint64 kHideDefaultGroupKey = -1;

QWidget *hidePageEmptyCard(const QString &title)
{
    EmptyView::Options empty;
    empty.title = translate(title);
    empty.height = 200;
    ZyCard::Options options;
    options.margin = QMargins(0, 10, 0, 0);
    return new ZyCard(new EmptyView(empty), options);
}

} // namespace

CashHidePage::CashHidePage(int level, bool isDialog, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent)
    , level_(level)
    , isDialog_(isDialog)
    , onBack_(std::move(onBack))
{
    setObjectName(QStringLiteral("CashHidePage"));
    const KeyValueStore::Json stored
        = KeyValueStore::instance().read(QString::fromLatin1(CashOverviewModel::kArchiveTabKey));
    // The type is tested first because get throws on a stored value such as an object. A missing
    // value, another type or another number opens the hidden tab.
    tab_ = stored.is_number_integer() && stored.get<int>() == kArchivedTab ? kArchivedTab : kHiddenTab;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, isDialog_ ? 0 : 10, 0, isDialog_ ? 0 : 10);
    outer->setSpacing(0);

    QPointer<CashHidePage> self(this);
    auto *header = new QWidget;
    header->setFixedHeight(40);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto *back = new ZyBackButton([self] {
        if (self && self->onBack_)
            self->onBack_();
    });
    back->setObjectName(QStringLiteral("CashHideBack"));
    back->setFixedSize(48, 40);
    ZySlidingControlOptions segments;
    segments.fixedWidth = 70;
    tabs_ = ZySlidingControl::create<int>(
        tab_,
        [self](const int &tab) {
            if (self)
                self->setTab(tab);
        },
        {{kHiddenTab, translate(QStringLiteral("已隐藏"))}, {kArchivedTab, translate(QStringLiteral("已归档"))}},
        segments);
    tabs_->setObjectName(QStringLiteral("CashHideTabs"));
    headerRow->addWidget(back);
    headerRow->addStretch(1);
    headerRow->addWidget(tabs_);
    headerRow->addStretch(1);
    // As wide as the back button, so that the tabs sit in the middle of the header.
    headerRow->addSpacing(48);
    outer->addWidget(header);

    // Lies outside the scrolling body, which load hides while it reads.
    progress_ = new ZyProgressIndicator;
    progress_->hide();
    outer->addWidget(progress_, 0, Qt::AlignHCenter);

    body_ = new QWidget;
    auto *column = new QVBoxLayout(body_);
    const int side = isDialog_ ? 8 : 0;
    column->setContentsMargins(side, 0, side, 10);
    column->setSpacing(0);
    TipViewOptions tip;
    tip.dismissKey = QString::fromLatin1(kTipKey);
    column->addWidget(new TipView(translate(QStringLiteral("列表项左滑可取消归档/隐藏")), tip));
    column->addSpacing(8);
    CashNetAssetCard::Options totals;
    totals.withTip = false;
    totals.withHelp = false;
    totals.withEye = false;
    totals.title = QStringLiteral("合计");
    totals.maxHeight = 1000;
    totals_ = new CashNetAssetCard(totals);
    totals_->setObjectName(QStringLiteral("CashHideTotals"));
    column->addWidget(totals_);
    // Both cards are built once; rebuild shows at most one of them.
    emptyHidden_ = hidePageEmptyCard(QStringLiteral("没有隐藏账户"));
    emptyArchived_ = hidePageEmptyCard(QStringLiteral("没有归档账户"));
    column->addWidget(emptyHidden_);
    column->addWidget(emptyArchived_);
    groupsBox_ = new QWidget;
    groupsLayout_ = new QVBoxLayout(groupsBox_);
    groupsLayout_->setContentsMargins(0, 10, 0, 0);
    groupsLayout_->setSpacing(10);
    column->addWidget(groupsBox_);
    column->addStretch(1);
    scroll_ = PageKit::scrollingBody(body_);
    outer->addWidget(scroll_, 1);

    // Every change of the account list, and every recomputation, may move
    // accounts in or out of these lists.
    CashManager::instance().observableCashes().listen(this, [self](const auto &) {
        if (self)
            self->load();
    });
    // Fills the page from the still empty lists. load hides the body before its first wait, so the
    // empty card does not flash up.
    rebuild();
    load();
}

CashHidePage::~CashHidePage() = default;

// Refers to the member itself, so what it shows changes with the next finished load.
const CashStatistics &CashHidePage::statistics() const
{
    return tab_ == kArchivedTab ? archived_ : hidden_;
}

void CashHidePage::setTab(int tab)
{
    // A number other than kArchivedTab counts as the hidden tab, so only the two known values are
    // stored.
    tab = tab == kArchivedTab ? kArchivedTab : kHiddenTab;
    if (tab_ == tab)
        return;
    tab_ = tab;
    KeyValueStore::instance().write(QString::fromLatin1(CashOverviewModel::kArchiveTabKey), KeyValueStore::Json(tab));
    // Needed when the call did not come from the control, which then still shows the old tab.
    if (tabs_->value().toInt() != tab)
        tabs_->setValue(tab);
    // Both lists are in memory already, so a change of tab reads nothing.
    rebuild();
}

// Reads both lists and shows them only if no newer load has begun. If load 2 starts while load 1
// waits, load 1 finds loadGeneration_ at 2 and leaves without touching the page; the progress
// stays until load 2 is done. The page may be deleted during each wait, so self is tested before a
// member is used again.
QCoro::Task<> CashHidePage::load()
{
    QPointer<CashHidePage> self(this);
    const quint64 generation = ++loadGeneration_;
    loading_ = true;
    progress_->show();
    scroll_->hide();
    CashManager &manager = CashManager::instance();
    // The argument picks the list: 2 gives the hidden accounts, 1 the archived ones. Both results
    // stay in locals until the second is in, so the two tabs come from the same load.
    CashStatistics hidden = co_await manager.loadHideCashs(2);
    if (!self)
        co_return;
    CashStatistics archived = co_await manager.loadHideCashs(1);
    // A newer load started meanwhile: its reading is the one to show.
    if (!self || generation != loadGeneration_)
        co_return;
    hidden_ = std::move(hidden);
    archived_ = std::move(archived);
    loading_ = false;
    // Counts finished loads only; one overtaken by a newer load has returned above.
    ++shownLoads_;
    progress_->hide();
    scroll_->show();
    rebuild();
}

// An account without a state is neither hidden nor archived, so clearing it serves both tabs. If
// the update throws, the error is logged and the lists stay as they are. The account list's
// listener may start a load as well; the generation then lets just the newest one show.
QCoro::Task<> CashHidePage::restore(CashBean cash)
{
    QPointer<CashHidePage> self(this);
    PressFeedback::playClickSound();
    cash.state = std::nullopt;
    try {
        CashManager::instance().updateCash(cash);
    } catch (const std::exception &error) {
        logError(QStringLiteral("CashHidePage.restore"), error);
        co_return;
    }
    if (self)
        co_await self->load();
}

// Searches through the group cards down to the cells. A collapsed group adds nothing, because its
// card has built no rows. The pointers are good until the next rebuild.
QList<SwipeActionCell *> CashHidePage::rows() const
{
    return groupsBox_->findChildren<SwipeActionCell *>();
}

// collapsed_ holds the closed groups, so a group not seen before starts open. For group 5 the
// first tap inserts 5 and the second removes it.
void CashHidePage::toggleGroup(std::optional<qint64> cgid)
{
    const qint64 key = cgid.value_or(kHideDefaultGroupKey);
    if (collapsed_.contains(key))
        collapsed_.remove(key);
    else
        collapsed_.insert(key);
    QPointer<CashHidePage> self(this);
    // The call comes from the header of a card that rebuild deletes, so rebuild waits until the
    // tap has been handled.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->rebuild();
        },
        Qt::QueuedConnection);
}

void CashHidePage::rebuild()
{
    const CashStatistics &shown = statistics();
    CashOverviewFigures figures;
    figures.netAssets = shown.netAssets();
    figures.totalAssets = shown.posAmount;
    // Debts are put together from three separate sums of the statistics.
    figures.totalDebts = shown.negAmount + shown.installmentAmount + shown.bnplAmount;
    totals_->setFigures(figures, shown, CashCountingSwitches {}, true);

    emptyHidden_->setVisible(tab_ == kHiddenTab && shown.cashs.isEmpty());
    emptyArchived_->setVisible(tab_ == kArchivedTab && shown.cashs.isEmpty());

    // Deletes at once, not later, so rebuild must not run inside a handler of one of these cards.
    // A deleted widget leaves its layout by itself, but the list keeps the old pointers until it
    // is cleared.
    qDeleteAll(groupCards_);
    groupCards_.clear();
    const CashManager &manager = CashManager::instance();
    const QList<CashGroupSection> sections = CashOverviewModel::groupSections(
        CashOverviewModel::withDefaultGroup(manager.cashGroups(), shown.cashs), shown.cashs, true);
    QPointer<CashHidePage> self(this);
    const bool archivedTab = tab_ == kArchivedTab;
    for (const CashGroupSection &section : sections) {
        // Copied, because the toggle callback outlives the loop's section.
        const std::optional<qint64> cgid = section.group.cgid;
        CashGroupCard::Options options;
        options.section = section;
        options.total = manager.groupTotal(section.cashes);
        // The open state lives in the page and not in the card, so it survives the rebuild.
        options.expanded = !collapsed_.contains(cgid.value_or(kHideDefaultGroupKey));
        options.onToggle = [self, cgid] {
            if (self)
                self->toggleGroup(cgid);
        };
        // The card calls this while it is being built, and only when expanded. No updateRow is
        // given, so canTake would refuse these options; this page replaces its cards instead.
        options.buildRow = [self, archivedTab](const CashBean &cash) -> QWidget * {
            CashCardInList::Options row;
            row.cash = cash;
            SwipeCellAction action;
            // The open tab decides which state the swipe lifts, so icon and label are chosen by
            // it; restore is the same for both.
            action.icon = archivedTab ? AppIcon::restore : AppIcon::visibility;
            action.color = QColor(0xFF2196F3);
            action.label = translate(archivedTab ? QStringLiteral("取消归档") : QStringLiteral("取消隐藏"));
            // After the press has been handled: the reload rebuilds this row.
            action.onPress = [self, cash] {
                QTimer::singleShot(0, self, [self, cash] {
                    if (self)
                        self->restore(cash);
                });
            };
            auto *cell = new SwipeActionCell(
                new CashCardInList(row), {action},
                [self, cash] {
                    if (self)
                        CashPage::pushOrShow(self, cash);
                },
                SwipeActionCell::Keys {-1, -1});
            cell->setObjectName(QStringLiteral("CashHideRow_%1").arg(cash.cid.value_or(-1)));
            cell->setAccessibleName(cash.name);
            return cell;
        };
        // The rows are created inside this constructor, so the options must be complete by now.
        auto *card = new CashGroupCard(options);
        groupsLayout_->addWidget(card);
        groupCards_.append(card);
    }
    groupsBox_->setVisible(!groupCards_.isEmpty());
    // Shown now rather than on the next pass of the event loop, so that the
    // keyboard reaches them at once.
    for (CashGroupCard *card : std::as_const(groupCards_))
        card->setVisible(true);
}

void CashHidePage::keyPressEvent(QKeyEvent *event)
{
    // Without a back handler Escape goes to the base class, which leaves the key to the parent
    // widget.
    if (event->key() == Qt::Key_Escape && onBack_) {
        onBack_();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Paints the background as a rounded shape and leaves the corners outside it unpainted.
void CashHidePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kHidePageRadius, kHidePageRadius);
    painter.fillPath(clip, ZyContextExtensions::pageBackgroundColor());
}
