#pragma once

#include "common/observable.h"
#include "core/beans/home/home_card_bean.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct BillBookBean;
class BillListCard;

// The state behind one dashboard page: the cards of its book and one bill
// list card object, with its own bill source, for every bills card among
// them. It reloads the cards (debounced) whenever the books, the bill types,
// the profile or the day change. Every page has a controller of its own.
class AppHomeController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 300;
    static constexpr qint64 kSyncIntervalMs = 1000;

    // `bid`: the book shown; none follows the current book.
    explicit AppHomeController(std::optional<qint64> bid, QObject *parent = nullptr);
    ~AppHomeController() override;

    // What a pull-to-sync of a local book runs; with none the pull says
    // that it is not supported yet.
    static std::function<QCoro::Task<>()> &syncAction();
    // The dashboard's content width as a live dashboard last laid it out.
    static std::optional<double> lastListWidth();

    Observable<QList<HomeCardBean>> cards;
    Observable<qint64> bid;
    Observable<int> noticeVersion {0};
    qint64 lastSyncTime = 0;

    // The list's width at its last layout; the page writes it.
    double listWidth() const { return listWidth_; }
    void setListWidth(double width);

    const std::vector<std::unique_ptr<BillListCard>> &billListCards() const { return billListCards_; }
    // The bill list card object of `card` on this dashboard, or none.
    BillListCard *billListCardOf(const HomeCardBean &card) const;

    // The book shown (the all-books entry for 0, a placeholder for a book
    // that no longer exists).
    BillBookBean book() const;

    // One load now: the book's cards (or the defaults), the bill list card
    // objects kept by tag, new ones started, dropped ones released, and the
    // range of every kept one moved on when the day moved.
    void loadData();
    // A load 300 ms after the last of a burst of requests.
    void debounceLoad();
    QString debounceKey() const;
    // Pull-to-sync: refused with a message when switched off, at most once
    // a second otherwise.
    QCoro::Task<> startSync();

private:
    void listenToChanges();

    std::vector<std::unique_ptr<BillListCard>> billListCards_;
    bool followsCurrentBook_;
    double listWidth_ = 0;
};
