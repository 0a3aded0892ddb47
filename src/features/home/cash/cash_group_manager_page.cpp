/*
 * Shows account groups as collapsible cards that can be reordered by drag or by Ctrl with the
 * arrow keys, with actions to add groups and accounts. Data enters through readLists(), which
 * fills groups_ and cashes_ in step; rebuild() turns them into fresh rows, records their widgets
 * in views_ by group position and then sets the tab order. Changes to stored accounts and groups
 * come back through two CashManager observables, which queue another rebuild. Which cards are open
 * is kept in a shared map outside the widgets, so it outlasts every rebuild.
 */
#include "features/home/cash/cash_group_manager_page.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/controllers/cash_controller.h"
#include "core/db/beans/cash_display.h"
#include "core/managers/cash_manager.h"
#include "core/managers/sound_manager.h"
#include "features/home/cash/cash_group_order.h"
#include "features/home/cash_overview/cash_hide_page.h"
#include "widgets/app_icons.h"
#include "widgets/cash_card_in_list.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/empty_view.h"
#include "widgets/image_source_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/tip_view.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 48;
// Shared by the card around the list and the focus ring of each header, so the ring follows the
// card's corners.
constexpr double kCardRadius = 8;

// Only a missing id becomes "default"; an id of 0 gives "0". The object names below are built on
// this, so they follow the record rather than its position, and restoreFocus() can find the same
// item after a reorder.
QString idKey(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("default");
}

QString headerName(const CashGroupBean &group)
{
    return QStringLiteral("CashGroupHeader_") + idKey(group.cgid);
}

QString nameButtonName(const CashGroupBean &group)
{
    return QStringLiteral("CashGroupName_") + idKey(group.cgid);
}

// moveFocusedItem() looks for this prefix to tell whether the keyboard is on an account, so the
// two must change together.
QString cashRowName(const CashBean &cash)
{
    return QStringLiteral("CashGroupCash_") + idKey(cash.cid);
}

// A missing id and an id of 0 both count as not stored, while 7, say, is stored. Groups that are
// not stored get no drag mark and no name button, and openGroupAction() ignores them.
bool isStoredGroup(const CashGroupBean &group)
{
    return group.cgid.value_or(0) != 0;
}

void playRecordSound()
{
    // The task is held but not awaited: a QCoro task starts running when it is called, and letting
    // go of it does not stop it, so the move need not wait for the sound.
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
}

// The reorderable row that holds `widget`, and the list it belongs to.
// The page's lists are short and scroll with the page: every row is built
// at once, so the views of a group are there as soon as the page lists it.
void buildEveryRow(ReorderListView *list)
{
    // The returned rows are dropped because the build itself is what counts: it runs the row
    // builder, which fills views_, and orderKeyboard() reads that right afterwards.
    for (int position = 0; position < list->count(); ++position)
        list->rowAt(position);
}

// Climbs from the widget towards `stop`, which is itself not examined, and returns the nearest row
// that sits directly in a reorder list. An account in a list of its own therefore yields that
// inner list, while a group header yields the outer one. A null widget, or one outside any row,
// gives a pair of nulls.
std::pair<ReorderListView *, ReorderRow *> reorderRowAround(QWidget *widget, const QWidget *stop)
{
    for (QWidget *up = widget; up && up != stop; up = up->parentWidget()) {
        auto *row = qobject_cast<ReorderRow *>(up);
        if (!row)
            continue;
        if (auto *list = qobject_cast<ReorderListView *>(row->parentWidget()))
            return {list, row};
    }
    return {nullptr, nullptr};
}

} // namespace

// Either shared pointer may be null, in which case the page makes its own. Passing in the expand
// states lets the caller keep the open cards beyond the life of this page.
CashGroupManagerPage::CashGroupManagerPage(std::shared_ptr<CashGroupExpandStates> expandStates,
                                           std::shared_ptr<CashController> controller, bool isDialog,
                                           std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , expandStates_(expandStates ? std::move(expandStates) : std::make_shared<CashGroupExpandStates>())
    , controller_(controller ? std::move(controller) : std::make_shared<CashController>())
    , isDialog_(isDialog)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("CashGroupManagerPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The callbacks below hold this guarded pointer instead of a bare `this`, so one that runs
    // after the page is gone does nothing.
    QPointer<CashGroupManagerPage> self(this);
    auto *back = new ZyBackButton([self] {
        // A host that supplied a close callback decides how the page goes away; without one the
        // widget closes itself.
        if (self && self->close_)
            self->close_();
        else if (self)
            self->close();
    });
    back->setObjectName(QStringLiteral("CashGroupManagerBack"));
    back_ = back;
    auto *middle = new QWidget;
    auto *middleRow = new QHBoxLayout(middle);
    middleRow->setContentsMargins(0, 0, 0, 0);
    // The placeholder is replaced after translation, so a translation may put the book name
    // anywhere. With the source text, a book named "Home" gives "Home · 账户".
    title_
        = PageKit::text(translate(QStringLiteral("%s · 账户")).replace(QStringLiteral("%s"), controller_->book().name),
                        PageKit::TextLook {.size = 17,
                                           .weight = QFont::DemiBold,
                                           .color = ZyContextExtensions::color87,
                                           .alignment = Qt::AlignCenter,
                                           .wrap = true});
    title_->setObjectName(QStringLiteral("CashGroupManagerTitle"));
    middleRow->addWidget(title_, 1);
    CustomCupertinoPageBarOptions bar;
    bar.leading = back;
    bar.middle = middle;
    // In a dialog only the top corners are rounded, since the bar forms the upper edge; a pushed
    // page rounds all four.
    bar.borderRadius = isDialog_ ? CornerRadii {8, 8, 0, 0} : CornerRadii::all(8);
    outer->addWidget(new CustomCupertinoPageBar(bar));

    QVBoxLayout *column = nullptr;
    QScrollArea *scroll = PageKit::scrollingColumn(column, {10, 10, 10, 10}, 10);
    scroll->setObjectName(QStringLiteral("CashGroupManagerScroll"));
    TipViewOptions tip;
    tip.dismissKey = QString::fromLatin1(kTipKey);
    auto *tipView = new TipView(
        translate(QStringLiteral("长按拖动分组或账户进行排序")) + u'\n' + translate(QStringLiteral("点击分组可修改、删除")),
        tip);
    tip_ = tipView;
    column->addWidget(tipView);
    // The one layout that rebuild() empties and refills. The tip, the link and the bottom actions
    // around it are made once and stay.
    listColumn_ = new QVBoxLayout;
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    column->addLayout(listColumn_);

    auto *linkLabel = new QLabel(u' ' + translate(QStringLiteral("查看归档/隐藏账户")) + u' ');
    QFont linkFont = linkLabel->font();
    linkFont.setPixelSize(12);
    linkFont.setUnderline(true);
    linkLabel->setFont(linkFont);
    hiddenLink_ = new ZyTextButton(linkLabel, [self] {
        if (self)
            self->openHidden();
    });
    hiddenLink_->setObjectName(QStringLiteral("CashGroupHiddenLink"));
    column->addWidget(hiddenLink_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    outer->addWidget(scroll, 1);
    // The scroll area would take Ctrl with the arrows for scrolling.
    scroll->installEventFilter(this);

    ZyBottomActionsOptions actions;
    actions.cancelText = translate(QStringLiteral("添加分组"));
    actions.onCancel = [self] {
        if (self)
            self->addGroup();
    };
    actions.expandCancel = true;
    bottom_ = new ZyBottomActions(
        translate(controller_->isShare() ? QStringLiteral("创建共享账户") : QStringLiteral("创建账户")),
        [self] {
            if (self)
                self->addCash();
        },
        actions);
    bottom_->setObjectName(QStringLiteral("CashGroupManagerActions"));
    outer->addWidget(bottom_);

    // Both lists change on every write of accounts and groups, often
    // together: one rebuild after the event loop has delivered them.
    CashManager &manager = CashManager::instance();
    // The page is passed along as the listener's owner, and the handler only queues work, so no
    // row is replaced while the observable is still notifying.
    manager.observableCashes().listen(this, [self](const auto &) {
        if (self)
            self->scheduleRebuild();
    });
    manager.observableCashGroups().listen(this, [self](const auto &) {
        if (self)
            self->scheduleRebuild();
    });
    // Must come last: the rebuild fills listColumn_, sets the visibility of hiddenLink_ and puts
    // back_ and bottom_ in the tab order, so all of them have to exist by now.
    rebuild();
}

CashGroupManagerPage::~CashGroupManagerPage() = default;

QCoro::Task<> CashGroupManagerPage::pushOrShow(QWidget *context, std::shared_ptr<CashController> controller,
                                               std::shared_ptr<CashGroupExpandStates> expandStates)
{
    // Made before the builder below captures it, so any page that builder creates works on the
    // same map.
    if (!expandStates)
        expandStates = std::make_shared<CashGroupExpandStates>();
    ResponsivePushOptions<bool> options;
    options.dialogConstraints = SizeLimits {0, 440, 0, 860};
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        context,
        [controller, expandStates](int, bool isDialog, std::function<void()> close) -> QWidget * {
            auto *page = new CashGroupManagerPage(expandStates, controller, isDialog, std::move(close));
            // Only the dialog form sets a minimum size; a pushed page leaves its size to the
            // layout that holds it.
            if (isDialog)
                page->setMinimumSize(380, 600);
            return page;
        },
        options);
}

// An index out of range gives an empty list instead of failing, because value() falls back to a
// default.
QList<CashBean> CashGroupManagerPage::cashesAt(qsizetype index) const
{
    return cashes_.value(index);
}

// Null when the group is collapsed or has fewer than two accounts, since only a longer list can be
// reordered. The pointer is good until the next rebuild, which replaces the rows.
ReorderListView *CashGroupManagerPage::cashList(qsizetype index) const
{
    return views_.value(int(index)).cashes;
}

QWidget *CashGroupManagerPage::groupHeader(qsizetype index) const
{
    return views_.value(int(index)).header;
}

// Null for a group that is not stored, whose name is plain text rather than a button.
QWidget *CashGroupManagerPage::groupNameButton(qsizetype index) const
{
    return views_.value(int(index)).name;
}

// Holds the account rows in the order they were built, and is empty for a collapsed group.
QList<QWidget *> CashGroupManagerPage::cashRows(qsizetype index) const
{
    return views_.value(int(index)).rows;
}

// Collapses a burst of changes into one rebuild: if accounts and groups both report a change in
// the same turn, the second call finds the flag set and returns.
void CashGroupManagerPage::scheduleRebuild()
{
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    // Naming the page as the timer's context drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change arriving during it can queue another one.
        rebuildPending_ = false;
        rebuild();
    });
}

// Keeps groups_ and cashes_ parallel: the accounts of groups_[i] are at cashes_[i]. Everything
// that takes a group index relies on this.
void CashGroupManagerPage::readLists()
{
    groups_ = controller_->groups();
    cashes_.clear();
    for (const CashGroupBean &group : std::as_const(groups_)) {
        cashes_.append(CashGroupOrder::listedCashes(*controller_, group));
        // A card shown for the first time starts collapsed.
        expandStates_->try_emplace(group.cgid, false);
    }
}

// Replaces every group row instead of patching the old ones. The order matters: note the focused
// item while its widget still exists, read the data, drop the old widgets and the pointers to
// them, build, then set the tab order and give the focus back.
void CashGroupManagerPage::rebuild()
{
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        // After a move the keyboard sits on a drag handle, which has no name
        // of its own: its row's item keeps it.
        focused = focus->objectName();
        if (focused == QLatin1String("ReorderHandle")) {
            for (QWidget *up = focus->parentWidget(); up && up != this; up = up->parentWidget()) {
                if (up->objectName().startsWith(QLatin1String("CashGroup"))) {
                    focused = up->objectName();
                    break;
                }
            }
        }
    }
    readLists();
    PageKit::clearLayout(listColumn_);
    // These entries point to widgets of the layout just cleared, so they go along with them, as do
    // the two pointers below.
    views_.clear();
    groupList_ = nullptr;
    emptyCard_ = nullptr;

    if (groups_.isEmpty()) {
        EmptyViewOptions empty;
        empty.title = translate(QStringLiteral("没有找到资产分组~"));
        empty.height = 220;
        ZyCard::Options card;
        card.margin = QMargins();
        emptyCard_ = new ZyCard(new EmptyView(empty), card);
        emptyCard_->setObjectName(QStringLiteral("CashGroupManagerEmpty"));
        listColumn_->addWidget(emptyCard_);
    } else {
        QPointer<CashGroupManagerPage> self(this);
        groupList_ = new ReorderListView(
            int(groups_.size()),
            [self](QWidget *, int position) -> QWidget * { return self ? self->buildGroup(position) : nullptr; },
            [self](int from, int to) {
                if (self)
                    self->moveGroup(from, to);
            });
        groupList_->setObjectName(QStringLiteral("CashGroupList"));
        buildEveryRow(groupList_);
        ZyCard::Options card;
        card.margin = QMargins();
        card.borderRadius = CornerRadii::all(kCardRadius);
        auto *wrapped = new ZyCard(groupList_, card);
        wrapped->setObjectName(QStringLiteral("CashGroupListCard"));
        listColumn_->addWidget(wrapped);
    }
    // Checked on every rebuild, because hiding or restoring an account can change the answer while
    // the page is open.
    hiddenLink_->setVisible(!controller_->isShare() && controller_->hasHideCashes());
    orderKeyboard();
    // The name is empty when the focus was outside the page or on an unnamed widget; the page then
    // does not claim the keyboard.
    if (!focused.isEmpty())
        restoreFocus(focused);
}

// Builds the header of one group and, when it is open, its accounts, then records the widgets in
// views_. An index outside groups_ yields null.
QWidget *CashGroupManagerPage::buildGroup(int index)
{
    if (index < 0 || index >= groups_.size())
        return nullptr;
    const CashGroupBean group = groups_.at(index);
    const QList<CashBean> cashes = cashes_.value(index);
    // Checks for the entry before reading it, since at() throws on a missing key; a group without
    // an entry counts as collapsed.
    const bool expanded = expandStates_->count(group.cgid) && expandStates_->at(group.cgid);
    QPointer<CashGroupManagerPage> self(this);
    // The account rows register themselves while they are built.
    views_.remove(index);
    GroupViews views;

    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("CashGroupSection_") + idKey(group.cgid));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QColor text = ZyContextExtensions::color87(this);
    const QColor dim = ZyContextExtensions::color54(this);
    auto *headerRow = new QWidget;
    headerRow->setFixedHeight(kHeaderHeight);
    auto *line = new QHBoxLayout(headerRow);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(6);
    if (isStoredGroup(group)) {
        auto *mark = new ZyIconView(AppIcon::dragIndicator, 16, dim);
        // Lets presses fall through to the header's gesture detector. The icon, the count and the
        // arrow do the same, so the whole strip toggles the card except for the name button.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(mark);
    }
    if (group.icon && !group.icon->isEmpty()) {
        auto *icon = new ImageSourceView(CashDisplay::iconProvider(group), 20);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
    }
    // A stored group shows its name exactly as entered, on a button that opens the group's
    // actions. Any other group has its name translated and takes no clicks there, so a press on it
    // toggles the card.
    if (isStoredGroup(group)) {
        auto *nameLabel = PageKit::text(group.name,
                                        PageKit::TextLook {.size = 15,
                                                           .weight = QFont::DemiBold,
                                                           .color = text,
                                                           .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                           .wrap = true});
        ZyTextButtonOptions look;
        ZyButtonStyle style = ZyTextButton::defaultStyle();
        style.padding = QMargins(4, 0, 4, 0);
        style.text = text;
        look.style = style;
        auto *name = new ZyTextButton(
            nameLabel,
            [self, index] {
                if (self)
                    self->openGroupAction(index);
            },
            look);
        name->setObjectName(nameButtonName(group));
        views.name = name;
        line->addWidget(name);
    } else {
        auto *name = PageKit::text(translate(group.name),
                                   PageKit::TextLook {.size = 15,
                                                      .weight = QFont::DemiBold,
                                                      .color = text,
                                                      .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                      .wrap = true});
        name->setContentsMargins(4, 0, 4, 0);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(name);
    }
    line->addStretch(1);
    // An empty group shows no count rather than a zero.
    if (!cashes.isEmpty()) {
        auto *count = PageKit::text(QString::number(cashes.size()),
                                    PageKit::TextLook {.size = 12,
                                                       .weight = QFont::Bold,
                                                       .color = dim,
                                                       .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                                       .wrap = true});
        count->setObjectName(QStringLiteral("CashGroupCount"));
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(count);
    }
    auto *arrow = new ZyIconView(expanded ? AppIcon::keyboardArrowDown : AppIcon::keyboardArrowRight, 20, dim);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(arrow);
    auto *header = new ZyGestureDetector(headerRow, [self, index] {
        if (self)
            self->toggleGroup(index);
    });
    header->setObjectName(headerName(group));
    // The arrow in the accessible name carries the open or closed state, which is otherwise only
    // drawn.
    header->setAccessibleName(translate(group.name) + (expanded ? QStringLiteral(" ▾") : QStringLiteral(" ▸")));
    header->setFocusRingRadius(kCardRadius);
    views.header = header;
    column->addWidget(header);

    if (expanded && !cashes.isEmpty()) {
        column->addWidget(new DividerLine);
        // Two or more accounts get a reorder list with handles; a single one is added as a plain
        // row, as it has nowhere to move.
        if (cashes.size() > 1) {
            views.cashes = new ReorderListView(
                int(cashes.size()),
                [self, index](QWidget *, int position) -> QWidget * {
                    if (!self)
                        return nullptr;
                    // Looked up at call time instead of captured, so that rows made after
                    // moveCash() follow the new order.
                    const QList<CashBean> listed = self->cashes_.value(index);
                    return position < listed.size() ? self->buildCashRow(index, listed.at(position)) : nullptr;
                },
                [self, index](int from, int to) {
                    if (self)
                        self->moveCash(index, from, to);
                });
            views.cashes->setObjectName(QStringLiteral("CashGroupCashList"));
            buildEveryRow(views.cashes);
            column->addWidget(views.cashes);
        } else {
            column->addWidget(buildCashRow(index, cashes.first()));
        }
    }
    // Copied field by field on purpose: buildCashRow() has already appended to the rows of this
    // entry, and assigning the whole local struct would wipe them.
    GroupViews &stored = views_[index];
    stored.header = views.header;
    stored.name = views.name;
    stored.cashes = views.cashes;
    return section;
}

// Makes one account row and appends it to the rows of its group. The order of calls thus becomes
// the order of rows, which orderKeyboard() pairs with the list's handles by position.
QWidget *CashGroupManagerPage::buildCashRow(int groupIndex, const CashBean &cash)
{
    CashCardInList::Options row;
    row.cash = cash;
    // The book is shown only when the controller is not bound to one book id.
    row.showBook = !controller_->bookId().get().has_value();
    QPointer<CashGroupManagerPage> self(this);
    // The tap handler keeps its own copy of the account, so it needs no position within the group,
    // which a move would change.
    auto *control = new ZyGestureDetector(new CashCardInList(row), [self, groupIndex, cash] {
        if (self)
            self->openCashAction(groupIndex, cash);
    });
    control->setObjectName(cashRowName(cash));
    control->setAccessibleName(cash.name);
    GroupViews &views = views_[groupIndex];
    views.rows.append(control);
    return control;
}

// Chains the focus stops in visual order, skipping those that do not exist. One collapsed stored
// group gives back, header, name, handle, hidden link, cancel and confirm: seven stops joined by
// six setTabOrder calls. It has to run after the rows are built, as it reads them from views_ and
// the lists.
void CashGroupManagerPage::orderKeyboard()
{
    // Rows are made inside the lists after the foot of the page: the
    // keyboard still walks from top to bottom.
    QList<QWidget *> order {back_};
    for (int index = 0; index < groups_.size(); ++index) {
        const GroupViews views = views_.value(index);
        if (views.header)
            order.append(views.header);
        if (views.name)
            order.append(views.name);
        if (groupList_ && groupList_->row(index))
            order.append(groupList_->row(index)->handle());
        for (int position = 0; position < views.rows.size(); ++position) {
            order.append(views.rows.at(position));
            // A lone account has no inner list, hence no handle to visit.
            if (views.cashes && views.cashes->row(position))
                order.append(views.cashes->row(position)->handle());
        }
    }
    order.append(hiddenLink_);
    if (bottom_->cancelButton())
        order.append(bottom_->cancelButton());
    order.append(bottom_->confirmButton());
    for (int index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
}

// Focuses the first widget of that name that is not hidden within the page. When the item no
// longer exists nothing matches, and the focus stays where it is.
void CashGroupManagerPage::restoreFocus(const QString &name)
{
    // The rows of the list before the rebuild wait hidden for deletion.
    for (QWidget *candidate : findChildren<QWidget *>(name)) {
        // Asks about visibility relative to the page, so the test also works while the page itself
        // is not on screen.
        if (candidate->isVisibleTo(this)) {
            candidate->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CashGroupManagerPage::toggleGroup(qsizetype index)
{
    if (index < 0 || index >= groups_.size())
        return;
    // The reference points into the shared map, so flipping it changes the state for everyone who
    // holds that map. The rebuild then draws the card from it.
    bool &expanded = (*expandStates_)[groups_.at(index).cgid];
    expanded = !expanded;
    rebuild();
}

// Applies the step to the groups and to their account lists alike, so that both stay matched by
// index.
void CashGroupManagerPage::moveGroup(int from, int to)
{
    playRecordSound();
    // Taken before the step, because groupSort() is given the old order together with the two
    // positions.
    const QList<CashGroupBean> before = groups_;
    QList<QList<CashBean>> cashes = cashes_;
    applyReorderStep(groups_, from, to);
    applyReorderStep(cashes, from, to);
    cashes_ = cashes;
    controller_->groupSort(before, from, to);
}

void CashGroupManagerPage::moveCash(qsizetype groupIndex, int from, int to)
{
    if (groupIndex < 0 || groupIndex >= groups_.size())
        return;
    playRecordSound();
    // Account rows append themselves when built, so without this, rows built after the move would
    // be added behind the old ones and no longer match the list by position.
    views_[int(groupIndex)].rows.clear();
    cashes_[groupIndex] = CashGroupOrder::moveCash(cashes_.at(groupIndex), from, to);
}

// Changes nothing on the page itself: a new group shows up through the observable listeners.
// Nothing after the await touches the page, which may have closed by then.
QCoro::Task<> CashGroupManagerPage::addGroup()
{
    co_await controller_->addGroup(this);
}

QCoro::Task<> CashGroupManagerPage::addCash()
{
    co_await controller_->addCash(std::nullopt, true, this);
}

QCoro::Task<> CashGroupManagerPage::openGroupAction(qsizetype index)
{
    // The index comes from a row built earlier, so it is checked against the current groups before
    // use.
    if (index < 0 || index >= groups_.size() || !isStoredGroup(groups_.at(index)))
        co_return;
    co_await controller_->showGroupAction(this, groups_, groups_.at(index));
}

// Takes the account by value, so it lives in the coroutine's own frame rather than depending on
// the row that was tapped.
QCoro::Task<> CashGroupManagerPage::openCashAction(qsizetype groupIndex, CashBean cash)
{
    if (groupIndex < 0 || groupIndex >= groups_.size())
        co_return;
    co_await controller_->showCashAction(this, groups_.at(groupIndex), std::move(cash));
}

// Opens the page and does not wait for it; no result is used here.
void CashGroupManagerPage::openHidden()
{
    ResponsiveLayoutPush::pushOrShow<QVariant>(this, [](int level, bool isDialog, std::function<void()> close) {
        return new CashHidePage(level, isDialog, std::move(close));
    });
}

// Moves the focused group or account one place on Ctrl+Up or Ctrl+Down. It returns false for
// anything it does not handle, which lets both callers pass the key on.
bool CashGroupManagerPage::moveFocusedItem(const QKeyEvent *event)
{
    // The keypad flag is ignored because some platforms, macOS among them, set it on the arrow
    // keys. Any other extra modifier still rules the key out, so Ctrl+Shift+Up does nothing here.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (modifiers != Qt::ControlModifier || step == 0)
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Read before the move, which can replace the focused widget or take the focus from it.
    const QString moved = focus ? focus->objectName() : QString();
    auto [list, row] = reorderRowAround(focus, this);
    if (!list || !row)
        return false;
    // The only account of a group has no place to move to; its group's
    // list is not the one to move in.
    bool onAccount = false;
    for (QWidget *up = focus; up && up != this; up = up->parentWidget())
        onAccount = onAccount || up->objectName().startsWith(QLatin1String("CashGroupCash_"));
    // For a lone account the nearest reorder row is that of its group, so going on would move the
    // whole group instead.
    if (onAccount && list == groupList_)
        return false;
    list->moveByKey(row, step);
    // The list hands the keyboard to the handle of the moved row; it stays
    // with the item that had it.
    if (!moved.isEmpty() && moved != QLatin1String("ReorderHandle"))
        restoreFocus(moved);
    // The key counts as used once a row was found, even if that row had no further place to go, so
    // the page does not scroll instead.
    return true;
}

// Sees keys before the scroll area does. Only a key that moved an item is swallowed; everything
// else goes on to normal scrolling.
bool CashGroupManagerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && moveFocusedItem(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Handles keys that reach the page itself. Escape closes it only when a close callback was given;
// otherwise the key goes to the base class and on to the parent.
void CashGroupManagerPage::keyPressEvent(QKeyEvent *event)
{
    if (moveFocusedItem(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && close_) {
        close_();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CashGroupManagerPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Colours are picked while the rows are built, so a new palette or style shows only after a
    // rebuild. Queuing it merges the two events when they arrive together.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        scheduleRebuild();
}
