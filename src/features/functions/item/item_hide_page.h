#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/query_subscription.h"
#include "features/functions/item/item_manager_controller.h"
#include "features/functions/ledger_frame/archive_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class ItemsViewer;
class ZyIconButton;

// What the archived link hands on: the group, the filter, the order and the
// view of the list it sits under.
struct ItemArchivedPageInputs
{
    std::optional<QString> assetTypeName;
    ItemFliter fliter;
    std::optional<ItemManagerController::SortType> sortType;
    int viewType = 1;
};

// The state of the archived items page, for as long as the page lives; none
// of it is stored.
class ItemArchivedController : public PageController
{
    Q_OBJECT
public:
    explicit ItemArchivedController(const ItemArchivedPageInputs &inputs);

    Observable<QList<AssetBean>> assets;
    Observable<std::optional<QString>> currentGroup;
    Observable<int> viewType {1};
    Observable<QList<ItemGroup>> groups;
    Observable<ItemManagerController::SortType> sortType {ItemManagerController::SortType::CreateDateDesc};
    Observable<ItemFliter> fliter;

    ItemGroup currentGroupData() const;
    QList<AssetBean> assetsOfGroup(const ItemGroup &group, const ItemFliter &filter) const;
    void onFliterKeywordTap(const QString &text);
    QCoro::Task<> onFliterSubcategoryTap(QWidget *context);
    QCoro::Task<> onFliterChannelTap(QWidget *context);
    QCoro::Task<> onFliterLocationTap(QWidget *context);
    // Clears `del`; false (logged, "操作失败") when the row cannot be written.
    bool restore(const AssetBean &item);

protected:
    void onInit() override;
    void onClose() override;

private:
    void initGroups();

    QuerySubscription rows_;
};

// The archived items, by group, with the manager's filters and cards, on
// the ledgers' archive page; a row swiped aside comes back among the active
// items.
class ItemArchivedPage : public LedgerFrame::ArchivePage
{
    Q_OBJECT
public:
    ItemArchivedPage(const ItemArchivedPageInputs &inputs, bool isDialog, QWidget *parent = nullptr);
    ~ItemArchivedPage() override;

    // Pushed in the responsive navigator, or shown as a dialog without one.
    static QCoro::Task<> open(QWidget *context, ItemArchivedPageInputs inputs);

    ItemArchivedController &controller() const { return *controller_; }
    ItemsViewer *viewer() const { return viewer_; }
    QList<QWidget *> tabs() const { return tabs_; }
    void openMenu();
    void rebuild();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What the page is built of before the archive page takes it.
    struct Parts
    {
        std::shared_ptr<QPointer<ItemArchivedPage>> self;
        QWidget *body = nullptr;
        QVBoxLayout *column = nullptr;
        ZyIconButton *menu = nullptr;
    };
    static Parts makeParts();
    static LedgerFrame::ArchivePageOptions optionsOf(const Parts &parts, bool isDialog);
    ItemArchivedPage(Parts parts, const ItemArchivedPageInputs &inputs, bool isDialog, QWidget *parent);
    void rebuildTabs();

    QPointer<ItemArchivedController> controller_;
    bool isDialog_;
    ZyIconButton *menuButton_ = nullptr;
    QWidget *strip_ = nullptr;
    QHBoxLayout *stripRow_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    ItemsViewer *viewer_ = nullptr;
    QList<QWidget *> tabs_;
    bool queued_ = false;
};
