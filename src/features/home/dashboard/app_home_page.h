#pragma once

#include "core/beans/home/home_card_bean.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class AppHomeController;
class GifNoticeEntrance;
class PullToRefreshArea;
class ReceiptEntrance;
class BaseCard;
class QScrollArea;
class QVBoxLayout;

// One grid card: the card object made from its record and the card's view.
class HomeCardSlot : public QWidget
{
    Q_OBJECT
public:
    // `config`: the configuration form of the layout editor and previews.
    HomeCardSlot(const HomeCardBean &card, qint64 bid, double width, QWidget *parent = nullptr, bool config = false);
    ~HomeCardSlot() override;

    const HomeCardBean &card() const { return bean_; }
    // Whether this slot may stand for `card` at `width` in a rebuilt grid,
    // of whatever book: the same card, built today at that width, with a
    // view that does not read the book. Such a slot keeps its results.
    bool keepsFor(const HomeCardBean &card, double width) const;
    BaseCard *cardObject() const { return card_.get(); }
    QWidget *view() const { return view_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    HomeCardBean bean_;
    double width_;
    bool config_;
    // Card periods are worked out from the day the view was built.
    QDate builtOn_;
    std::unique_ptr<BaseCard> card_;
    QWidget *view_ = nullptr;
};

// The dashboard of one book: its cards in the 12-column grid, every bill
// list card as a full-width section between grid sections, and the Edit
// button at the end. Each page has its own controller.
class AppHomePage : public QWidget
{
    Q_OBJECT
public:
    // `bid`: the book shown; none follows the current book.
    AppHomePage(std::optional<qint64> bid, bool showSale, QWidget *parent = nullptr);
    ~AppHomePage() override;

    // Opens the layout editor of a book; none only logs.
    static std::function<void(QWidget *context, qint64 bid)> &editorOpener();

    AppHomeController &logic() const { return *logic_; }
    QScrollArea *scrollArea() const { return scroll_; }
    PullToRefreshArea *pullArea() const { return pull_; }
    // None without the notice.
    GifNoticeEntrance *noticeEntrance() const { return notice_; }
    ReceiptEntrance *receiptEntrance() const { return receipt_; }
    // What a pull runs: a shared book's sync, else the controller's.
    QCoro::Task<> pullToSync();
    // The sections as built: grid sections, bill lists and the Edit button.
    QList<QWidget *> sections() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildEditButton();
    // The Edit button again, in the colours of the appearance now.
    void replaceEditButton();
    void updateListWidth();
    void placeEntrances();

    std::unique_ptr<AppHomeController> logic_;
    bool showSale_;
    QWidget *frame_ = nullptr;
    PullToRefreshArea *pull_ = nullptr;
    GifNoticeEntrance *notice_ = nullptr;
    ReceiptEntrance *receipt_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *editSection_ = nullptr;
};
