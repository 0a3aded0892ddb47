#pragma once

#include "support/fake_server.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

// The theme market as the client relies on it, kept in memory behind the
// fake server's routes under "theme_share/": the market of a category
// ("themes/", by "category_id"), the bill-type sets ("bill_types/"), the
// user's own themes and likes ("themes/user/", "themes/user/likes/"), the
// review queue ("admin/approvals"), a theme's detail, like (a toggle for the
// user) and delete (the author only), "categories" and "create_theme/" (a new
// theme awaiting review, its body kept). Lists answer pages of "page_size"
// with "has_more".
class FakeThemeMarket
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakeThemeMarket(FakeServer &server);

    // A theme as the server keeps it ("id" given or made, "user" {"uid"}
    // naming the author, "categories", "status", ...). Returns the id.
    qint64 addTheme(Json theme);
    std::optional<Json> theme(qint64 id) const;
    // The user the market answers for (likes and the user's lists).
    void setUser(qint64 uid) { user_ = uid; }
    // Whether the lists' pages say "has_more" at all.
    void setSendHasMore(bool send) { sendHasMore_ = send; }
    // The next answers of `path` (without the leading "/") are refused with
    // `msg`, `times` times.
    void refuse(const QString &path, const QString &msg, int times = 1);
    // Answers of the market list wait for FakeServer::releaseHeld().
    void holdMarketPages();
    // The bodies "create_theme/" received, in order.
    const QList<Json> &createdBodies() const { return createdBodies_; }
    int likeRequests() const { return likeRequests_; }

    // ---- the bill-type icon search ("bill_type_icons/") ----
    // The icons the search finds: those whose "name" holds the keyword (all
    // for an empty one), answered as {"count", "results"} in pages of
    // "page_size".
    void setIconHits(QList<Json> hits) { iconHits_ = std::move(hits); }
    // `count` hits named "图标1", "图标2", ..., each with a built-in icon;
    // every `themeEvery`-th carries "theme_id" `themeId` (0: none does).
    static QList<Json> numberedIconHits(int count, int themeEvery = 0, qint64 themeId = 0);
    // The next `times` icon searches are never answered (the client gives
    // up or cancels them).
    void hangIconAnswers(int times) { hangingIconAnswers_ = times; }

    // The staff review: "admin/<id>/approve/" with "operate" agree (published,
    // the categories taken), change_categories, set_main_image ("url" becomes
    // the main picture) or reject (refused while awaiting review, taken off
    // once published, the reason kept). Refused like the other routes under
    // "theme_share/admin/approve/"; an unknown theme answers "fail".
    struct ApproveRequest
    {
        qint64 themeId = 0;
        Json body;
    };
    const QList<ApproveRequest> &approveRequests() const { return approveRequests_; }
    // The market's categories ("categories"): two at first, 1 "简约" and 2
    // "可爱"; an empty list leaves the market without tabs.
    void setCategories(Json categories) { categories_ = std::move(categories); }

private:
    FakeResponse listAnswer(const FakeRequest &request, const QString &path,
                            const std::function<bool(const Json &)> &shown);
    FakeResponse themeAnswer(const FakeRequest &request);
    std::optional<FakeResponse> refusal(const QString &path);
    Json record(const Json &theme) const;
    FakeResponse approveAnswer(const FakeRequest &request);

    FakeServer &server_;
    QList<qint64> order_;
    QHash<qint64, Json> themes_;
    QHash<qint64, QSet<qint64>> likes_;
    QHash<QString, std::pair<QString, int>> refusals_;
    QList<Json> createdBodies_;
    qint64 nextId_ = 1;
    qint64 user_ = 0;
    bool sendHasMore_ = true;
    int likeRequests_ = 0;
    FakeResponse iconAnswer(const FakeRequest &request);
    QList<Json> iconHits_;
    int hangingIconAnswers_ = 0;

    QList<ApproveRequest> approveRequests_;
    Json categories_ = Json::array({{{"id", 1}, {"name", "简约"}}, {{"id", 2}, {"name", "可爱"}}});
};
