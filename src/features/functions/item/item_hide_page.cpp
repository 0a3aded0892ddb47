/*
 * Shows the archived items grouped by type name, with tabs, filters and sorting, and lets an item
 * be restored. Stored rows flow from the followed query into `assets`, from which `initGroups`
 * derives the tabs. The page listens to the controller's observable values and answers a change in
 * them with one queued `rebuild`, which hands the filtered list to the viewer. Taps and keys
 * change the controller's values and leave the drawing to that path. Restoring writes to the
 * database, and the list follows from there.
 */
#include "features/functions/item/item_hide_page.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "features/functions/item/item_extra_reading.h"
#include "features/functions/item/item_page_parts.h"
#include "features/functions/item/item_selection_overlay.h"
#include "features/functions/item/items_viewer.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_icon_button.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Copies the view, sorting and filter given by the opener, so the page starts with those; without
// a sorting the newest creation date comes first.
ItemArchivedController::ItemArchivedController(const ItemArchivedPageInputs &inputs)
{
    currentGroup.set(inputs.assetTypeName);
    viewType.set(inputs.viewType);
    sortType.set(inputs.sortType.value_or(ItemManagerController::SortType::CreateDateDesc));
    fliter.set(inputs.fliter);
}

void ItemArchivedController::onInit()
{
    // Drops an earlier watch first, so that running this twice does not leave two of them feeding
    // the list.
    rows_.cancel();
    rows_.follow(dbInstance().dao<AssetBeanDao>().archivedAssetsOfTypes(ItemManagerController::itemTypes()),
                 [this](const QList<AssetBean> &rows) {
                     // The rows must be in place before the groups are built, because `initGroups`
                     // reads them from `assets`.
                     assets.replace(rows);
                     initGroups();
                 });
}

void ItemArchivedController::onClose()
{
    // The page is gone: so is its watch.
    rows_.cancel();
}

void ItemArchivedController::initGroups()
{
    // Collects one group for each distinct type name, in the order in which the names first appear
    // among the items. Items of type 4 can thus form several groups, one for each custom name.
    QList<ItemGroup> built;
    QStringList names;
    for (const AssetBean &item : assets.get()) {
        const QString name = ItemExtraReading::typeName(item);
        if (names.contains(name))
            continue;
        names.append(name);
        built.append({name, item.type});
    }
    // The group for everything, marked by type 0, is added from two groups on; with a single group
    // it would show the same items.
    if (built.size() >= 2)
        built.prepend({translate(QStringLiteral("全部")), 0});
    QStringList order;
    const nlohmann::ordered_json saved
        = KeyValueStore::instance().read(QString::fromLatin1(ItemManagerController::kGroupsKey));
    // A saved value that is not an array, or entries in it that are not strings, are skipped, so
    // the order may end up empty and the groups stay as built.
    if (saved.is_array())
        for (const auto &entry : saved)
            if (entry.is_string())
                order.append(QString::fromStdString(entry.get<std::string>()));
    if (!order.isEmpty()) {
        // Unlisted groups keep their first-appearance order after the listed ones.
        const auto position = [&order](const ItemGroup &group) {
            const qsizetype at = order.indexOf(group.key().value_or(QString()));
            return at < 0 ? order.size() : at;
        };
        // The sort has to be stable, as unlisted groups all get the same position. With the saved
        // order [书, 衣], the groups 衣, 鞋, 书 get the positions 1, 2, 0 and come out as 书, 衣, 鞋.
        std::stable_sort(built.begin(), built.end(),
                         [&](const ItemGroup &a, const ItemGroup &b) { return position(a) < position(b); });
    }
    groups.replace(built);
}

ItemGroup ItemArchivedController::currentGroupData() const
{
    // The chosen name may have no group any more, for example after its last item was restored.
    // The answer then falls back to all items, while `currentGroup` keeps its value.
    const std::optional<QString> current = currentGroup.get();
    if (current)
        for (const ItemGroup &group : groups.get())
            if (group.name == *current)
                return group;
    return {translate(QStringLiteral("全部")), 0};
}

QList<AssetBean> ItemArchivedController::assetsOfGroup(const ItemGroup &group, const ItemFliter &filter) const
{
    return ItemManagerController::filterAssets(assets.get(), group, filter, sortType.get());
}

void ItemArchivedController::onFliterKeywordTap(const QString &text)
{
    ItemFliter changed = fliter.get();
    // An empty text removes the keyword, so clearing the search field means no keyword filter at
    // all.
    if (text.isEmpty())
        changed.keyword.reset();
    else
        changed.keyword = text;
    fliter.replace(changed);
}

QCoro::Task<> ItemArchivedController::onFliterSubcategoryTap(QWidget *context)
{
    // Shares its chooser with the channel filter below; the fourth argument tells them apart,
    // false here and true there.
    return ItemManagerController::chooseColumnFilterOf(context, this, &fliter, false, true);
}

QCoro::Task<> ItemArchivedController::onFliterChannelTap(QWidget *context)
{
    return ItemManagerController::chooseColumnFilterOf(context, this, &fliter, true, true);
}

QCoro::Task<> ItemArchivedController::onFliterLocationTap(QWidget *context)
{
    return ItemManagerController::chooseLocationFilterOf(context, this, &fliter);
}

bool ItemArchivedController::restore(const AssetBean &item)
{
    // Changes a copy, so the caller's item still reads as archived if the write fails.
    AssetBean restored = item.copy();
    restored.del.reset();
    try {
        dbInstance().dao<AssetBeanDao>().updateFn(restored);
    } catch (const std::exception &error) {
        logError(QStringLiteral("unarchiveItem"), error);
        showToast(translate(QStringLiteral("操作失败")));
        // The swiped row comes back with the list as it is stored.
        assets.refresh();
        return false;
    }
    // `assets` is not edited on success: the followed query delivers the rows without this item.
    return true;
}

ItemArchivedPage::Parts ItemArchivedPage::makeParts()
{
    Parts parts;
    // The menu button is needed before the page object exists, since the base class takes it in
    // its options. Its callback therefore reads a shared holder that is still empty here and is
    // filled by the constructor; until then a tap does nothing.
    parts.self = std::make_shared<QPointer<ItemArchivedPage>>();
    parts.body = new QWidget;
    parts.column = new QVBoxLayout(parts.body);
    parts.column->setContentsMargins(0, 0, 0, 0);
    parts.column->setSpacing(0);
    parts.menu = LedgerFrame::menuButton(parts.body, QStringLiteral("ItemArchivedMenu"),
                                         translate(QStringLiteral("排序")), [self = parts.self] {
                                             if (ItemArchivedPage *page = *self)
                                                 page->openMenu();
                                         });
    return parts;
}

LedgerFrame::ArchivePageOptions ItemArchivedPage::optionsOf(const Parts &parts, bool isDialog)
{
    LedgerFrame::ArchivePageOptions options;
    options.title = translate(QStringLiteral("已归档的物品"));
    options.inScaffold = true;
    options.isDialog = isDialog;
    options.barTitle = PageKit::text(options.title, PageKit::TextRole::BarTitle);
    options.actions = {parts.menu};
    options.body = parts.body;
    return options;
}

// Delegates so that the parts are made once and the same widgets reach both the base class options
// and the members.
ItemArchivedPage::ItemArchivedPage(const ItemArchivedPageInputs &inputs, bool isDialog, QWidget *parent)
    : ItemArchivedPage(makeParts(), inputs, isDialog, parent)
{
}

ItemArchivedPage::ItemArchivedPage(Parts parts, const ItemArchivedPageInputs &inputs, bool isDialog, QWidget *parent)
    : LedgerFrame::ArchivePage(optionsOf(parts, isDialog), parent)
    , isDialog_(isDialog)
    , menuButton_(parts.menu)
    , body_(parts.column)
{
    *parts.self = this;
    setObjectName(QStringLiteral("ItemArchivedPage"));
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<ItemArchivedController>(inputs));
    ItemSelectionOverlay::instance().setContext(this);

    QPointer<ItemArchivedPage> self(this);
    strip_ = new QWidget;
    stripRow_ = new QHBoxLayout(strip_);
    stripRow_->setContentsMargins(8, 0, 8, 0);
    stripRow_->setSpacing(4);
    QScrollArea *stripArea = PageKit::scrollingStrip(strip_);
    stripArea->setObjectName(QStringLiteral("ItemArchivedTabs"));
    stripArea->setFixedHeight(ItemsViewerLayout::stripHeight(itemFontScale()));
    body_->addWidget(stripArea);

    // Gathers changes into one rebuild for each turn of the event loop. A delivery of rows
    // replaces `assets` and then `groups`, which calls this twice but rebuilds once. The delay
    // also lets a tab's click handler finish before the rebuild removes that tab.
    const auto queue = [self] {
        if (!self || self->queued_)
            return;
        self->queued_ = true;
        // The flag is cleared before rebuilding, so a change made during the rebuild can queue
        // another one.
        QTimer::singleShot(0, self, [self] {
            if (self) {
                self->queued_ = false;
                self->rebuild();
            }
        });
    };
    controller_->assets.listen(this, [queue](const auto &) { queue(); });
    controller_->groups.listen(this, [queue](const auto &) { queue(); });
    controller_->currentGroup.listen(this, [queue](const auto &) { queue(); });
    controller_->viewType.listen(this, [queue](const auto &) { queue(); });
    controller_->sortType.listen(this, [queue](const auto &) { queue(); });
    controller_->fliter.listen(this, [queue](const auto &) { queue(); });
    // The first build runs at once, so the page has its tabs and viewer as soon as it is
    // constructed.
    rebuild();
}

ItemArchivedPage::~ItemArchivedPage()
{
    leaveItemPage<ItemArchivedController>(this, controller_);
}

QCoro::Task<> ItemArchivedPage::open(QWidget *context, ItemArchivedPageInputs inputs)
{
    ResponsivePushOptions<QVariant> options;
    QPointer<QWidget> origin(context);
    // `inputs` is captured by value because the fallback may run later, and `origin` is guarded
    // because the opening widget may be gone by then. The global navigator is preferred as the
    // dialog's parent.
    options.fallback = [origin, inputs]() -> QCoro::Task<std::optional<QVariant>> {
        QWidget *over = AppNavigator::global() ? static_cast<QWidget *>(AppNavigator::global()) : origin.data();
        ZyDialogOptions dialog;
        dialog.showHeader = false;
        co_return co_await showZyDialog(over, new ItemArchivedPage(inputs, true), dialog);
    };
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        context,
        [inputs](int, bool isDialog, std::function<void()>) -> QWidget * {
            return new ItemArchivedPage(inputs, isDialog);
        },
        options);
}

void ItemArchivedPage::rebuildTabs()
{
    // The old buttons leave the layout first, and `tabs_` is emptied with them so that it keeps no
    // pointers to removed tabs.
    PageKit::clearLayout(stripRow_);
    tabs_.clear();
    const std::optional<QString> current = controller_->currentGroup.get();
    QPointer<ItemArchivedPage> self(this);
    for (const ItemGroup &group : controller_->groups.get()) {
        const bool isCurrent = group.key() == current;
        QPushButton *tab = ItemPageParts::groupTab(group.name, isCurrent, this);
        tab->setObjectName(QStringLiteral("ItemArchivedTab_") + group.name);
        // The handler keeps the key by value, as the group it came from is replaced with the next
        // list.
        const std::optional<QString> key = group.key();
        connect(tab, &QPushButton::clicked, this, [self, key] {
            if (self && self->controller_)
                self->controller_->currentGroup.set(key);
        });
        stripRow_->addWidget(tab);
        tabs_.append(tab);
    }
    // Clearing the layout also took the former stretch, so it is added again to keep the tabs at
    // the left.
    stripRow_->addStretch(1);
}

void ItemArchivedPage::rebuild()
{
    if (!controller_)
        return;
    rebuildTabs();
    ItemArchivedController *c = controller_;
    const ItemGroup group = c->currentGroupData();
    ItemsViewerOptions options;
    // The viewer gets no type name for the group of type 0, which stands for all items.
    options.assetTypeName = group.type != 0 ? std::optional<QString>(group.name) : std::nullopt;
    options.assets = c->assetsOfGroup(group, c->fliter.get());
    options.viewType = c->viewType.get();
    options.fliter = c->fliter.get();
    options.hasArchived = false;
    options.isArchived = true;
    options.isDialog = isDialog_;
    QPointer<ItemArchivedController> controller(c);
    // Nothing can be added to the archive, so the viewer receives an empty action.
    options.onAddTap = [](QWidget *) {};
    options.sendFiltersTo(controller);
    options.onUnarchiveTap = [controller](const AssetBean &item) {
        if (controller)
            controller->restore(item);
    };
    // The viewer is created once and later rebuilds pass it new options, so the widget itself
    // stays while the tabs are remade.
    if (viewer_) {
        viewer_->setOptions(std::move(options));
        return;
    }
    viewer_ = new ItemsViewer(std::move(options));
    body_->addWidget(viewer_, 1);
}

void ItemArchivedPage::openMenu()
{
    ItemPageParts::openViewSortMenuOf(menuButton_, QPointer<ItemArchivedController>(controller_));
}

void ItemArchivedPage::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && controller_) {
        const QList<ItemGroup> list = controller_->groups.get();
        if (!list.isEmpty()) {
            const ItemGroup current = controller_->currentGroupData();
            int index = 0;
            for (int i = 0; i < list.size(); ++i)
                if (list.at(i).key() == current.key())
                    index = i;
            // Steps to the neighbouring tab and stops at the ends: with three groups, Right at
            // index 2 gives 3, clamped to 2. If the current group is not in the list, the count
            // starts from index 0.
            index = std::clamp(index + (event->key() == Qt::Key_Right ? 1 : -1), 0, int(list.size()) - 1);
            controller_->currentGroup.set(list.at(index).key());
            return;
        }
    }
    // Reached for other keys, and for the arrows while there are no groups.
    LedgerFrame::ArchivePage::keyPressEvent(event);
}
