#pragma once

#include "core/db/beans/asset_bean.h"
#include "features/functions/item/item_card.h"
#include "features/functions/item/item_cards_view.h"
#include "features/functions/item/item_manager_controller.h"
#include "widgets/painted_cells.h"
#include "widgets/painted_list_view.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class NumberAnimation;

// The money figures of the header over the shown items.
namespace ItemsViewerFigures {
double totalCost(const QList<AssetBean> &items);
// Items whose expiry day is 1 to 7 calendar days after today.
int validCount(const QList<AssetBean> &items, const QDateTime &now);
double totalDailyAvg(const QList<AssetBean> &items, const QDateTime &now);
double totalCountAvg(const QList<AssetBean> &items);
} // namespace ItemsViewerFigures

// What the viewer shows and whom it tells.
struct ItemsViewerOptions
{
    std::optional<QString> assetTypeName;
    QList<AssetBean> assets;
    int viewType = 1;
    std::optional<ItemManagerController::SortType> sortType;
    ItemFliter fliter;
    bool hasArchived = false;
    bool isArchived = false;
    bool isDialog = false;
    std::function<void(QWidget *context)> onAddTap;
    std::function<void(QWidget *context)> onFliterLocationTap;
    std::function<void(QWidget *context)> onFliterChannelTap;
    std::function<void(QWidget *context)> onFliterSubcategoryTap;
    std::function<void(const QString &keyword)> onFliterKeywordTap;
    std::function<void(const AssetBean &item)> onUnarchiveTap;
    std::function<void(QWidget *context, const AssetBean &item)> onUseTap;

    // The filter bar's four taps sent to a list's controller (the item
    // manager's or the archived page's), while it lives.
    template<class Controller> void sendFiltersTo(QPointer<Controller> controller)
    {
        onFliterKeywordTap = [controller](const QString &text) {
            if (controller)
                controller->onFliterKeywordTap(text);
        };
        const auto chooser = [controller](QCoro::Task<> (Controller::*choose)(QWidget *)) {
            return [controller, choose](QWidget *context) {
                if (controller) {
                    QCoro::Task<> choosing = (controller.data()->*choose)(context);
                    Q_UNUSED(choosing);
                }
            };
        };
        onFliterLocationTap = chooser(&Controller::onFliterLocationTap);
        onFliterChannelTap = chooser(&Controller::onFliterChannelTap);
        onFliterSubcategoryTap = chooser(&Controller::onFliterSubcategoryTap);
    }
};

// The scrolling view of one group of items: the header with the money
// figures (hidden while selecting), the filter bar pinned at the top, the
// cards, the count, the archived link; an empty view when nothing shows.
class ItemsViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ItemsViewer(ItemsViewerOptions options, QWidget *parent = nullptr);
    ~ItemsViewer() override;

    const ItemsViewerOptions &options() const { return options_; }
    ItemCardsView *cards() const { return cards_; }
    QWidget *header() const { return header_; }
    QWidget *filterBar() const { return filterBar_; }
    QWidget *emptyView() const { return emptyView_; }
    QPushButton *archivedLink() const { return archivedLink_; }
    QLabel *countLine() const { return countLine_; }
    QList<QPushButton *> filterButtons() const { return filterButtons_; }
    QScrollArea *scrollArea() const { return scroll_; }

    void onItemTap(const AssetBean &item);
    void onItemLongTap(const AssetBean &item);
    // The archived link's page, with this viewer's group, filter, order and view.
    void openArchived();
    // New items, filter, order or view: built again where it was scrolled to;
    // new items alone are taken by the cards in place.
    void setOptions(ItemsViewerOptions options);
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildFilterBar();
    QWidget *buildEmpty();
    QString figuresText() const;
    // The header's total and figures from the current items.
    void showHeaderFigures();
    void placeFilterBar();
    void askKeyword();

    ItemsViewerOptions options_;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *header_ = nullptr;
    QPointer<NumberAnimation> total_;
    QPointer<QLabel> figures_;
    QWidget *filterBar_ = nullptr;
    QWidget *filterSlot_ = nullptr;
    QList<QPushButton *> filterButtons_;
    ItemCardsView *cards_ = nullptr;
    QLabel *countLine_ = nullptr;
    QPushButton *archivedLink_ = nullptr;
    QWidget *emptyView_ = nullptr;
    bool selecting_ = false;
    int pendingScroll_ = -1;
};

// What the item cards open that a later screen builds: the detail page of
// one item. While empty a tap says "该功能即将推出".
struct ItemViewerHooks
{
    static ItemViewerHooks &instance();
    std::function<void(QWidget *context, const AssetBean &item)> openItemDetail;
};
