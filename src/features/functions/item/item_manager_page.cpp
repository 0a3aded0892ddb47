/*
 * Shows the item groups as a strip of tabs over a paged view, together with the dialog that
 * reorders and renames those groups. ItemManagerController holds the state; the page listens to
 * its observables and folds changes to groups, items, filter, sort and view into one queued
 * rebuild, while a change of the current group rebuilds the tabs at once. Page changes run both
 * ways: the paged view reports a new page to the controller, and the controller asks for one
 * through pageRequested. A page starts as an empty holder and gets its viewer when it is first
 * needed. The dialog edits a copy of the groups, which reaches the controller only after the
 * dialog is confirmed.
 */
#include "features/functions/item/item_manager_page.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/functions/item/item_page_parts.h"
#include "features/functions/item/item_selection_overlay.h"
#include "features/functions/item/items_viewer.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/ledger_frame/manager_frame.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/paged_view.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/tip_view.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------- type dialog

ItemGroupManageDialog::ItemGroupManageDialog(QList<ManagedItemGroup> groups, double windowHeight, QWidget *parent)
    : QWidget(parent)
    , data_(std::move(groups))
{
    setObjectName(QStringLiteral("ItemGroupManageDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 10);
    column->setSpacing(8);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("item_group_manage_tip");
    column->addWidget(new TipView(translate(QStringLiteral("拖动可排序，物品类型支持重命名")), tip));
    QPointer<ItemGroupManageDialog> self(this);
    // Both callbacks go through a guarded pointer because the list keeps them and could call one
    // while the dialog is being torn down. The row builder must still return a widget then, hence
    // the empty one. A drop changes only data_, the dialog's own copy.
    list_ = new ReorderListView(
        int(data_.size()),
        [self](QWidget *, int position) -> QWidget * { return self ? self->buildRow(position) : new QWidget; },
        [self](int from, int to) {
            if (self)
                moveGroup(self->data_, from, to);
        });
    auto *scroll = PageKit::plainScroll(list_);
    scroll->setObjectName(QStringLiteral("ItemGroupManageScroll"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setScrollArea(scroll);
    // Computed once from the opening count. That is enough because the dialog only moves and
    // renames groups, so the number of rows never changes while it is open.
    scroll->setFixedHeight(int(listHeight(int(data_.size()), windowHeight)));
    column->addWidget(scroll);
    // As tall as its parts: the dialog's height is a limit, not a size.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

// `to` is the gap the row was dropped into, counted while the row is still in its old place.
// Taking the row out first shifts the later gaps down by one, so a downward move uses to - 1. With
// A B C D, from 0 and to 3: A is taken out, the target becomes 2, and the result is B C A D.
void ItemGroupManageDialog::moveGroup(QList<ManagedItemGroup> &groups, int from, int to)
{
    if (from < 0 || from >= groups.size())
        return;
    const ManagedItemGroup moved = groups.takeAt(from);
    // The size is read after the removal, so the largest target equals the shortened list's length
    // and appends the row. An out-of-range `to` ends up at the nearest end.
    const int target = std::clamp(from < to ? to - 1 : to, 0, int(groups.size()));
    groups.insert(target, moved);
}

// Either stores the trimmed name and returns true, or returns false with the list untouched. A
// blank or duplicate name also shows a toast; a bad index fails silently.
bool ItemGroupManageDialog::applyRename(QList<ManagedItemGroup> &groups, int index, const QString &answer)
{
    if (index < 0 || index >= groups.size())
        return false;
    const QString name = answer.trimmed();
    if (name.isEmpty()) {
        showToast(translate(QStringLiteral("分类名称不能为空")));
        return false;
    }
    // The row itself is skipped, so confirming an unchanged name succeeds. The other names are
    // trimmed for the comparison as well, so two names that differ only in outer spaces count as
    // duplicates; a difference in case does not.
    for (int i = 0; i < groups.size(); ++i)
        if (i != index && groups.at(i).name.trimmed() == name) {
            showToast(translate(QStringLiteral("分类名称不能重复")));
            return false;
        }
    groups[index].name = name;
    return true;
}

// The list gets 56 pixels a row plus 8, limited by the window but never less than 120. In an 800
// pixel window the limit is 480: 5 rows take 288, 10 rows want 568 and get 480, and 1 row wants 64
// and gets 120.
double ItemGroupManageDialog::listHeight(int rows, double windowHeight)
{
    const double wanted = rows * 56.0 + 8;
    const double most = 0.75 * windowHeight - 120;
    // The floor is applied last, so it wins in a low window: at a height of 300 the limit would be
    // 105, and the list still gets 120.
    return std::max(120.0, std::min(wanted, most));
}

// Builds the row from data_ as it is now, so a later change of name shows only after the list is
// rebuilt. Only type 4 groups can be renamed; the others get a plain label in place of the button.
QWidget *ItemGroupManageDialog::buildRow(int position)
{
    const ManagedItemGroup &group = data_.at(position);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("ItemGroupRow") + group.oldName + QLatin1Char('-') + QString::number(group.type));
    row->setFixedHeight(52);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 4, 0);
    auto *name = new QLabel(group.name);
    name->setObjectName(QStringLiteral("ItemGroupName"));
    ThemeFollow::setStyleSheet(name, [=](const QWidget *place) {
        return QStringLiteral("font-size: 15px; color: %1;").arg(ZyContextExtensions::color87(place).name());
    });
    layout->addWidget(name, 1);
    if (group.type == 4) {
        auto *rename = new QPushButton(translate(QStringLiteral("重命名")));
        rename->setObjectName(QStringLiteral("ItemGroupRename"));
        rename->setCursor(Qt::PointingHandCursor);
        ThemeFollow::setStyleSheet(rename, [=](const QWidget *place) {
            return QStringLiteral("QPushButton { border: none; color: %1; font-size: 14px; padding: 4px 8px; }"
                                  "QPushButton:focus { background: rgba(127,127,127,40); border-radius: 6px; }")
                .arg(ZyContextExtensions::tintColor(place).name());
        });
        QPointer<ItemGroupManageDialog> self(this);
        // The button remembers the opening name, not the position: a drag changes positions, and a
        // rename changes `name` but leaves oldName alone. The click then looks up where the row is
        // at that moment.
        const QString key = group.oldName;
        connect(rename, &QPushButton::clicked, this, [self, key] {
            if (!self)
                return;
            for (int i = 0; i < self->data_.size(); ++i)
                if (self->data_.at(i).oldName == key && self->data_.at(i).type == 4) {
                    // A QCoro task starts at once and goes on running after its Task object is
                    // dropped, so the slot can return while the name dialog is still open. The
                    // other dropped tasks below rely on the same thing.
                    QCoro::Task<> asking = self->renameGroup(i);
                    Q_UNUSED(asking);
                    return;
                }
        });
        layout->addWidget(rename);
    } else {
        auto *builtIn = new QLabel(translate(QStringLiteral("内置")));
        ThemeFollow::setStyleSheet(builtIn, [=](const QWidget *place) {
            return QStringLiteral("color: %1; font-size: 13px;").arg(ZyContextExtensions::color38(place).name());
        });
        layout->addWidget(builtIn);
    }
    return row;
}

QCoro::Task<> ItemGroupManageDialog::renameGroup(int index)
{
    if (index < 0 || index >= data_.size())
        co_return;
    QPointer<ItemGroupManageDialog> self(this);
    TextFieldDialogOptions options;
    options.defaultText = data_.at(index).name;
    const std::optional<QString> answer = co_await showTextFieldDialog(
        translate(QStringLiteral("重命名分类")), translate(QStringLiteral("请输入分类名称")), options);
    // The dialog may have been destroyed during the wait, so members are touched only after this
    // check. No answer means the name prompt was cancelled.
    if (!self || !answer)
        co_return;
    if (applyRename(data_, index, *answer))
        list_->rebuild();
}

// Gives the edited groups after the done button, or nothing when the dialog ends without an
// answer, so a caller can tell a cancelled dialog from one confirmed without changes.
QCoro::Task<std::optional<QList<ManagedItemGroup>>> ItemGroupManageDialog::show(QWidget *context,
                                                                              QList<ManagedItemGroup> groups)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ItemGroupManageDialog(groups, window ? window->height() : 800);
    // Shared between the button's handler and this coroutine, so the list can be read after the
    // wait without touching the dialog widget, which may be gone by then.
    auto result = std::make_shared<QList<ManagedItemGroup>>();
    QPointer<ItemGroupManageDialog> guard(dialog);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("类型管理"));
    auto *done = new QPushButton(translate(QStringLiteral("完成")));
    done->setObjectName(QStringLiteral("ItemGroupManageDone"));
    done->setCursor(Qt::PointingHandCursor);
    ThemeFollow::setStyleSheet(done, [=](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; color: %1; font-size: 15px; padding: 4px 10px; }")
            .arg(ZyContextExtensions::tintColor(place).name());
    });
    // The list has to be copied out before the close, since closing is what lets the waiting
    // coroutine continue and read it.
    QObject::connect(done, &QPushButton::clicked, dialog, [guard, result] {
        if (!guard)
            return;
        *result = guard->data();
        closeZyDialog(guard, QVariant(true));
    });
    options.actions = {done};
    const double windowHeight = window ? window->height() : 800;
    // The same three quarters of the window that listHeight starts from. Its 120 pixel deduction
    // leaves room for the rest of the dialog: at 800, the dialog may be 600 high and its list 480.
    options.constraints = SizeLimits {0, 400, 0, windowHeight * 0.75};
    const std::optional<QVariant> answer = co_await showZyDialog(context, dialog, options);
    if (!answer)
        co_return std::nullopt;
    co_return *result;
}

// ---------------------------------------------------------------- the page

ItemManagerPage::ItemManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ItemManagerPage"));
    // Ownership goes to the registry; the page keeps only a pointer, which the delayed handlers
    // test before using it.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<ItemManagerController>());
    ItemSelectionOverlay::instance().setContext(this);

    QPointer<ItemManagerPage> self(this);
    menuButton_ = LedgerFrame::menuButton(this, QStringLiteral("ItemManagerMenu"), translate(QStringLiteral("排序")),
                                          [this] { openMenu(); });

    auto *fab = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (self && self->controller_) {
            QCoro::Task<> opening = self->controller_->onAddTap(self);
            Q_UNUSED(opening);
        }
    });
    fab->setObjectName(QStringLiteral("ItemManagerAdd"));
    fab->setAccessibleName(translate(QStringLiteral("添加")));
    addButton_ = fab;

    LedgerFrame::ManagerFrameOptions frame;
    frame.title = PageKit::text(translate(QStringLiteral("物品管理")), PageKit::TextRole::BarTitle);
    frame.actions = {menuButton_};
    frame.floatingButton = fab;
    frame.showBack = false;
    frame.spacing = 0;
    // Scrolling is left to the group pages, so that each keeps a position of its own.
    frame.scrolls = false;
    frame_ = new LedgerFrame::ManagerFrame(this, std::move(frame));

    // The group strip: the tabs, then the settings button.
    auto *stripBar = new QWidget;
    stripBar->setObjectName(QStringLiteral("ItemManagerStrip"));
    stripBar->setFixedHeight(ItemsViewerLayout::stripHeight(itemFontScale()));
    auto *stripLayout = new QHBoxLayout(stripBar);
    stripLayout->setContentsMargins(8, 0, 8, 0);
    stripLayout->setSpacing(4);
    stripContent_ = new QWidget;
    stripRow_ = new QHBoxLayout(stripContent_);
    stripRow_->setContentsMargins(0, 0, 0, 0);
    stripRow_->setSpacing(4);
    strip_ = PageKit::scrollingStrip(stripContent_);
    strip_->setObjectName(QStringLiteral("ItemManagerTabs"));
    stripLayout->addWidget(strip_, 1);
    ZyIconButtonOptions settingsOptions;
    settingsOptions.key = QStringLiteral("ItemManagerGroupSettings");
    settingsOptions.constraints = QSize(32, 32);
    settingsOptions.iconSize = 20;
    settingsOptions.padding = QMargins(6, 6, 6, 6);
    settingsOptions.color = ZyContextExtensions::color87;
    settingsButton_ = new ZyIconButton(
        AppIcon::settings,
        [self] {
            if (self) {
                QCoro::Task<> opening = self->openGroupManager();
                Q_UNUSED(opening);
            }
        },
        settingsOptions);
    settingsButton_->setAccessibleName(translate(QStringLiteral("类型管理")));
    stripLayout->addWidget(settingsButton_);
    frame_->setTabs(stripBar);

    // The tip over the paged groups, which scroll each on its own.
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("item_manager_tip");
    column->addWidget(new TipView(translate(QStringLiteral("长按列表项可批量编辑")), tip));
    pages_ = new PagedView;
    column->addWidget(pages_, 1);
    frame_->setRows(rows);
    // Focus is cleared first so that key presses do not keep going to a widget on the page just
    // left. The new page is filled before the controller hears of it, and the group's key is
    // passed rather than the index, since the order of groups can change.
    connect(pages_, &PagedView::pageChanged, this, [self](int index) {
        if (!self || !self->controller_ || index >= self->shownGroups_.size())
            return;
        if (QWidget *focused = QApplication::focusWidget(); focused && self->isAncestorOf(focused))
            focused->clearFocus();
        self->fillPage(index);
        self->controller_->onPageChanged(self->shownGroups_.at(index).key());
    });

    // Only the groups listener marks the groups as changed. The current group affects nothing but
    // which tab is highlighted, so its listener rebuilds the tabs and leaves the pages alone.
    ItemManagerController *c = controller_;
    c->groups.listen(this, [this](const auto &) { queueRefresh(true); });
    c->assets.listen(this, [this](const auto &) { queueRefresh(false); });
    c->archivedAssets.listen(this, [this](const auto &) { queueRefresh(false); });
    c->fliter.listen(this, [this](const auto &) { queueRefresh(false); });
    c->sortType.listen(this, [this](const auto &) { queueRefresh(false); });
    c->viewType.listen(this, [this](const auto &) { queueRefresh(false); });
    c->currentGroup.listen(this, [this](const auto &) { rebuildTabs(); });
    // The target page is filled before the move, otherwise an animated change would slide in an
    // empty holder.
    connect(c, &ItemManagerController::pageRequested, this, [self](int index, bool animate) {
        if (self) {
            self->fillPage(index);
            self->pages_->setCurrentIndex(index, animate);
        }
    });
    // The add button is hidden while the selection overlay is showing and comes back when it
    // closes.
    ItemSelectionOverlay::instance().isShowing.listen(this, [self](bool showing) {
        if (self && self->addButton_)
            self->addButton_->setVisible(!showing);
    });
    // Shows the state the controller already holds; the listeners take care of later changes.
    rebuild();
}

ItemManagerPage::~ItemManagerPage()
{
    leaveItemPage<ItemManagerController>(this, controller_);
}

// Several changes in one pass of the event loop lead to a single rebuild. The flag accumulates: if
// the groups change and then the items do, the one queued rebuild still knows about the groups.
void ItemManagerPage::queueRefresh(bool groupsChanged)
{
    groupsDirty_ = groupsDirty_ || groupsChanged;
    if (queued_)
        return;
    queued_ = true;
    QPointer<ItemManagerPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the rebuild, so that a change made during it can queue another one
        // instead of being lost.
        self->queued_ = false;
        self->rebuild();
    });
}

void ItemManagerPage::rebuild()
{
    if (!controller_)
        return;
    // The tabs must be compared before rebuildPages runs, because that call overwrites
    // shownGroups_ with the new groups and the difference would no longer be seen.
    if (shownGroups_ != controller_->groups.get()) {
        rebuildTabs();
    } else if (groupsDirty_) {
        // The same groups read again: the tabs stay, the controller gets them back.
        QList<QWidget *> keys;
        for (QPushButton *tab : tabs_)
            keys.append(tab);
        controller_->attachTabStrip(strip_, keys);
    }
    groupsDirty_ = false;
    rebuildPages();
}

void ItemManagerPage::rebuildTabs()
{
    if (!controller_)
        return;
    PageKit::clearLayout(stripRow_);
    tabs_.clear();
    const std::optional<QString> current = controller_->currentGroup.get();
    QPointer<ItemManagerPage> self(this);
    QList<QWidget *> keys;
    for (const ItemGroup &group : controller_->groups.get()) {
        // The all-items group has no key and neither does a current group that is unset, so
        // comparing the two empty values highlights its tab without a special case.
        QPushButton *tab = ItemPageParts::groupTab(group.name, group.key() == current, this);
        tab->setObjectName(QStringLiteral("ItemManagerTab_") + group.name);
        const std::optional<QString> key = group.key();
        // The release that ends a drag can also count as a click on the tab; tabDragging_ is still
        // set at that point and stops it from switching pages.
        connect(tab, &QPushButton::clicked, this, [self, key] {
            if (!self || !self->controller_ || self->tabDragging_)
                return;
            ItemPageParts::playClick();
            self->controller_->switchPage(key, true);
        });
        tab->installEventFilter(this);
        stripRow_->addWidget(tab);
        tabs_.append(tab);
        keys.append(tab);
    }
    stripRow_->addStretch(1);
    // The buttons are new, so the controller has to be given them again before it can scroll to
    // one.
    controller_->attachTabStrip(strip_, keys);
    // Widgets join the focus chain in the order they are created, which would put rebuilt tabs
    // behind the settings button. Linking them here keeps the keyboard order equal to the order on
    // screen.
    for (int i = 1; i < tabs_.size(); ++i)
        setTabOrder(tabs_.at(i - 1), tabs_.at(i));
    if (!tabs_.isEmpty())
        setTabOrder(tabs_.last(), settingsButton_);
}

void ItemManagerPage::rebuildPages()
{
    const QList<ItemGroup> groups = controller_->groups.get();
    // The count is compared too, so equal groups still lead to new holders when the paged view
    // does not have a page for each of them.
    const bool sameGroups = groups == shownGroups_ && pages_->count() == groups.size();
    shownGroups_ = groups;
    if (!sameGroups) {
        QList<QWidget *> holders;
        viewers_.clear();
        for (int i = 0; i < groups.size(); ++i) {
            auto *holder = new QWidget;
            holder->setObjectName(QStringLiteral("ItemManagerPage_%1").arg(i));
            auto *layout = new QVBoxLayout(holder);
            layout->setContentsMargins(0, 0, 0, 0);
            holders.append(holder);
            // A null entry marks a page that is not built yet. viewers_ must stay as long as the
            // list of holders, because both are read with the same index.
            viewers_.append(nullptr);
        }
        pages_->setPages(holders);
        // The saved page may lie past the end when groups have gone: page 4 of 3 groups becomes 2.
        // The inner max keeps the upper bound at 0 for an empty list, since std::clamp needs a
        // range that is not reversed.
        pages_->setCurrentIndex(std::clamp(controller_->pageIndex.get(), 0, std::max(0, int(groups.size()) - 1)), false);
    } else {
        // The items, filter, order or view changed: every built page shows
        // them where it was scrolled to.
        for (int i = 0; i < viewers_.size(); ++i)
            if (viewers_.at(i))
                viewers_[i]->setOptions(optionsFor(i));
    }
    // Needed in both cases: new holders are empty, and with unchanged groups the current page may
    // still have no viewer.
    fillPage(pages_->currentIndex());
}

// Does nothing for a page that already has its viewer or for an index out of range, so callers can
// ask without checking. The range tests come before the lookup in viewers_, which needs a valid
// index.
void ItemManagerPage::fillPage(int index)
{
    if (!controller_ || index < 0 || index >= shownGroups_.size() || index >= viewers_.size() || viewers_.at(index))
        return;
    auto *viewer = new ItemsViewer(optionsFor(index));
    QWidget *holder = pages_->pages().at(index);
    holder->layout()->addWidget(viewer);
    viewers_[index] = viewer;
}

// Takes a snapshot: the items are filtered and copied now, so a viewer shows later changes only
// when setOptions hands it fresh options. The index must be valid in shownGroups_, which the
// callers ensure.
ItemsViewerOptions ItemManagerPage::optionsFor(int index) const
{
    ItemManagerController *c = controller_;
    const ItemGroup &group = shownGroups_.at(index);
    ItemsViewerOptions options;
    options.assetTypeName = group.key();
    options.assets = c->assetsOfGroup(group, c->fliter.get());
    options.viewType = c->viewType.get();
    options.sortType = c->sortType.get();
    options.fliter = c->fliter.get();
    // Asked without the filter, so a filter that hides every active item does not by itself change
    // whether the group reports archived ones.
    options.hasArchived = !c->assetsOfGroupArchived(group).isEmpty();
    options.isArchived = false;
    // The viewer keeps these callbacks, and the controller belongs to the registry, so they hold a
    // guarded pointer and do nothing once it is gone.
    QPointer<ItemManagerController> controller(c);
    options.onAddTap = [controller](QWidget *context) {
        if (controller) {
            QCoro::Task<> opening = controller->onAddTap(context);
            Q_UNUSED(opening);
        }
    };
    options.sendFiltersTo(controller);
    options.onUseTap = [controller](QWidget *context, const AssetBean &item) {
        if (controller) {
            QCoro::Task<bool> using_ = controller->useItem(context, item);
            Q_UNUSED(using_);
        }
    };
    return options;
}

// Builds the page if needed, so null means that the index is out of range or that there is no
// controller to build from.
ItemsViewer *ItemManagerPage::viewerAt(int index)
{
    fillPage(index);
    return index >= 0 && index < viewers_.size() ? viewers_.at(index).data() : nullptr;
}

void ItemManagerPage::openMenu()
{
    ItemPageParts::openViewSortMenuOf(menuButton_, QPointer<ItemManagerController>(controller_));
}

QCoro::Task<> ItemManagerPage::openGroupManager()
{
    if (!controller_)
        co_return;
    QPointer<ItemManagerPage> self(this);
    const std::optional<QList<ManagedItemGroup>> edited
        = co_await ItemGroupManageDialog::show(this, controller_->managedGroups());
    // The page or its controller may have gone while the dialog was open. A cancelled dialog gives
    // no list, and the groups then stay as they are.
    if (self && self->controller_ && edited)
        self->controller_->applyManagedGroups(*edited);
}

void ItemManagerPage::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && event->modifiers() == Qt::NoModifier
        && controller_ && !shownGroups_.isEmpty()) {
        // Stops at the first and last page instead of wrapping round: Left on page 0 gives 0
        // again. The test for an empty list above keeps the upper bound from being -1.
        const int index
            = std::clamp(pages_->currentIndex() + (event->key() == Qt::Key_Right ? 1 : -1), 0, int(shownGroups_.size()) - 1);
        controller_->switchPage(shownGroups_.at(index).key(), true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Watches the tab buttons for arrow keys and for a drag. Mouse events are noted but passed on, so
// a press without a drag still works as a click.
bool ItemManagerPage::eventFilter(QObject *watched, QEvent *event)
{
    // A tab dragged along the strip and dropped moves its group.
    const int index = int(tabs_.indexOf(qobject_cast<QPushButton *>(watched)));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A focused button would use the arrows to move the focus between its neighbours. Handling
        // them here and returning true makes them change the page instead.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && key->modifiers() == Qt::NoModifier) {
            keyPressEvent(key);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
        dragTab_ = index;
        dragFrom_ = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        tabDragging_ = false;
        break;
    case QEvent::MouseMove:
        // A sideways move of more than 12 pixels starts a drag; 12 or less stays a click, which
        // allows for an unsteady hand. Vertical movement is ignored.
        if (dragTab_ >= 0 && !tabDragging_
            && std::abs(static_cast<QMouseEvent *>(event)->globalPosition().toPoint().x() - dragFrom_.x()) > 12) {
            tabDragging_ = true;
            ItemPageParts::styleGroupTab(tabs_.at(dragTab_), true, this);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (tabDragging_ && dragTab_ >= 0 && controller_) {
            // Mapped into the strip's content, not its viewport, so the position can be compared
            // with the tabs' geometry however far the strip is scrolled.
            const QPoint at = stripContent_->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            // The target is the gap in front of the first tab whose centre lies right of the
            // pointer, or the end when there is none. With centres at 40, 120 and 200, a drop at
            // 150 gives 2 and a drop at 230 gives 3. The dragged tab is counted in its old place.
            int target = int(tabs_.size());
            for (int i = 0; i < tabs_.size(); ++i)
                if (at.x() < tabs_.at(i)->geometry().center().x()) {
                    target = i;
                    break;
                }
            const int from = dragTab_;
            dragTab_ = -1;
            QPointer<ItemManagerPage> self(this);
            // Waits until the button has handled this release. Its click handler still has to find
            // tabDragging_ set, and clearing the flag here at once would turn the drop into a page
            // switch.
            QTimer::singleShot(0, this, [self, from, target] {
                if (!self || !self->controller_)
                    return;
                self->tabDragging_ = false;
                ItemPageParts::playClick();
                self->controller_->onReorderGroups(from, target);
            });
            // The release must still reach the button, or it would stay pressed down.
            return false;
        }
        dragTab_ = -1;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
