#pragma once

#include "common/observable.h"
#include "core/beans/theme_share_records.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>

// One paged list of themes from the market: a category, the user's likes,
// the user's own themes, the bill-type sets or the review queue. Every live
// controller hears like changes made anywhere, so a like shows in every open
// list.
class ThemeShareController : public QObject
{
    Q_OBJECT
public:
    explicit ThemeShareController(ThemeShareSourceType sourceType, std::optional<qint64> categoryId = std::nullopt,
                                  QObject *parent = nullptr);
    ~ThemeShareController() override;

    const ThemeShareSourceType sourceType;
    const std::optional<qint64> categoryId;
    int page = 1;
    // 1 by likes, 0 by update time.
    int sortBy = 1;
    Observable<QList<ThemeShareBean>> themes;
    bool hasMore = true;
    QSet<qint64> likingIds;
    QList<ThemeShareCategory> categories;
    // 0 browse, 1 pick a picture, 2 pick a bill-type icon, 3 liked bill-type sets.
    int likedPageMode = 0;

    // In the bill-type modes only the themes that carry bill types.
    QList<ThemeShareBean> realThemes() const;

    QCoro::Task<> refresh();
    QCoro::Task<> loadmore();
    QCoro::Task<> likeTheme(ThemeShareBean theme);
    // False without a request for a theme of another author.
    QCoro::Task<bool> deleteTheme(ThemeShareBean theme);
    void dispose();

private:
    // One page as the server gave it; taken into the list (and its "has more")
    // only by the caller that keeps it, so a page dropped as stale changes nothing.
    struct ThemePage
    {
        QList<ThemeShareBean> themes;
        bool hasMore = false;
    };
    QCoro::Task<std::optional<ThemePage>> fetchThemes(int pageNumber);
    void onLike(qint64 themeId, qint64 likeCount, bool isLiked);

    quint64 likeSubscription_ = 0;
    // Grows with every refresh: a page asked for before the latest refresh
    // belongs to a list that is no longer shown.
    quint64 listGeneration_ = 0;
};
