#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class PullDownMenu;
class ThemeShareController;

// The category market: the shared category sets in the order chosen (by
// likes or by update time), the user's liked sets, a search over every
// shared category icon, and the button that shares the user's own
// categories. New bill types made from it go to `bid`.
class ThemeShareBillTypeMarketPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMenuWidth = 180;
    static constexpr int kMenuRadius = 8;

    explicit ThemeShareBillTypeMarketPage(std::optional<qint64> bid, QWidget *parent = nullptr);
    ~ThemeShareBillTypeMarketPage() override;

    // As a full-window dialog without header; completes when it closes.
    static QCoro::Task<> show(QWidget *context, std::optional<qint64> bid);

    std::optional<qint64> bid() const { return bid_; }
    ThemeShareController *themeController() const { return themeController_.get(); }
    QWidget *searchButton() const { return search_; }
    QWidget *likesButton() const { return likes_; }
    QWidget *menuButton() const { return menu_; }
    QWidget *shareButton() const { return share_; }
    QWidget *listView() const { return list_; }
    // The order menu while it is open.
    PullDownMenu *orderMenu() const;

    QCoro::Task<> openSearch();
    QCoro::Task<> openLikes();
    // An entry of the order menu: 1 by likes, 0 by update time.
    void chooseOrder(int sortBy);
    QCoro::Task<> onShareBtn();

    // The page that shares the user's categories; true when the market's
    // list should reload. The default opens ThemeShareShareBillTypePage.
    std::function<QCoro::Task<std::optional<bool>>(QWidget *context)> openSharePage;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> orderEntries(PullDownMenu *menu);

    const std::optional<qint64> bid_;
    std::unique_ptr<ThemeShareController> themeController_;
    QWidget *search_ = nullptr;
    QWidget *likes_ = nullptr;
    QWidget *menu_ = nullptr;
    QWidget *share_ = nullptr;
    QWidget *list_ = nullptr;
};
