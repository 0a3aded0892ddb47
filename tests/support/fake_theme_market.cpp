/*
 * Plays the theme market behind the fake server: the constructor ties the routes to handlers that
 * read and change themes kept in memory. The themes sit in a table by id, with a separate list of
 * ids that fixes the order in which list pages show them. Handlers first look for a planned
 * refusal, then do their work, and themes go out through record(), which adds the likes as the
 * current user sees them. A theme created by request starts with status 0 and changes status
 * through the admin route.
 */
#include "support/fake_theme_market.h"

namespace {

using Json = nlohmann::ordered_json;

// Has no leading slash because refusal keys are written without one; the routes put the slash in
// front themselves.
const QString kMarketPrefix = QStringLiteral("theme_share/");

// Takes a number sent either as a JSON integer or as text, so "12" gives 12. Text such as "12a", a
// missing key passed as null, and a fraction such as 1.5 all give the fallback.
qint64 marketInteger(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? number : fallback;
    }
    return fallback;
}

// The HTTP status is 200 even when the state is "fail", so a client has to read the state to
// notice a refusal.
FakeResponse marketEnvelope(const QString &state, const Json &data, const QString &msg = QString())
{
    return FakeResponse {200, FakeServer::envelope(state, data, msg)};
}

} // namespace

FakeThemeMarket::FakeThemeMarket(FakeServer &server)
    : server_(server)
{
    // The path and the filter are captured by value, since both are gone once the constructor
    // returns while the route stays in use.
    const auto list = [this](const QString &path, std::function<bool(const Json &)> shown) {
        server_.on(QStringLiteral("GET"), QLatin1Char('/') + kMarketPrefix + path,
                   [this, path, shown](const FakeRequest &request) { return listAnswer(request, path, shown); });
    };
    list(QStringLiteral("themes/"), [](const Json &) { return true; });
    list(QStringLiteral("bill_types/"), [](const Json &theme) { return theme.value("has_bill_types", false); });
    // The user is compared when the request comes in, not when the route is made. A theme without
    // a "uid" counts as -1.
    list(QStringLiteral("themes/user/"), [this](const Json &theme) {
        return marketInteger(theme.value("user", Json::object()).value("uid", Json()), -1) == user_;
    });
    list(QStringLiteral("themes/user/likes/"),
         [this](const Json &theme) { return likes_.value(theme.value("id", qint64(0))).contains(user_); });
    // A theme without a "status" counts as 0 and so is listed here as awaiting approval.
    list(QStringLiteral("admin/approvals"), [](const Json &theme) { return theme.value("status", 0) == 0; });
    server_.on(QStringLiteral("GET"), QStringLiteral("/theme_share/categories"), [this](const FakeRequest &) {
        if (std::optional<FakeResponse> refused = refusal(QStringLiteral("theme_share/categories")))
            return *refused;
        return marketEnvelope(QStringLiteral("ok"), categories_);
    });
    server_.on(QStringLiteral("POST"), QStringLiteral("/theme_share/create_theme/"),
               [this](const FakeRequest &request) {
                   if (std::optional<FakeResponse> refused = refusal(QStringLiteral("theme_share/create_theme/")))
                       return *refused;
                   Json body = requestParams(request);
                   // Kept before the service's own keys are added, so the stored body is exactly
                   // what the client sent.
                   createdBodies_.append(body);
                   Json theme = body;
                   theme["user"] = Json {{"uid", user_}, {"name", "me"}};
                   theme["status"] = 0;
                   theme["created_at"] = "2026-03-01T10:00:00";
                   // True only when the client sent "bill_types" as an array; null or a missing
                   // key gives false, which keeps the theme out of the "bill_types/" list.
                   theme["has_bill_types"] = body.value("bill_types", Json()).is_array();
                   const qint64 id = addTheme(theme);
                   return marketEnvelope(QStringLiteral("ok"), record(themes_.value(id)));
               });
    server_.on(QStringLiteral("GET"), QStringLiteral("/theme_share/bill_type_icons/"),
               [this](const FakeRequest &request) { return iconAnswer(request); });
    // These prefixes also cover list paths such as "themes/user/", which themeAnswer() would
    // answer with 404 because "user" is no id. The lists therefore depend on their exact routes
    // above.
    server_.onPrefix(QStringLiteral("GET"), QStringLiteral("/theme_share/themes/"),
                     [this](const FakeRequest &request) { return themeAnswer(request); });
    server_.onPrefix(QStringLiteral("POST"), QStringLiteral("/theme_share/themes/"),
                     [this](const FakeRequest &request) { return themeAnswer(request); });
    server_.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/theme_share/themes/"),
                     [this](const FakeRequest &request) { return themeAnswer(request); });
    server_.onPrefix(QStringLiteral("POST"), QStringLiteral("/theme_share/admin/"),
                     [this](const FakeRequest &request) { return approveAnswer(request); });
}

qint64 FakeThemeMarket::addTheme(Json theme)
{
    qint64 id = theme.value("id", qint64(0));
    if (id <= 0)
        id = nextId_;
    // Keeps made ids clear of given ones: after a theme added with id 40, the next made id is at
    // least 41.
    nextId_ = std::max(nextId_, id + 1);
    theme["id"] = id;
    if (!theme.contains("created_at"))
        theme["created_at"] = "2026-02-01T09:00:00";
    themes_.insert(id, theme);
    order_.append(id);
    return id;
}

std::optional<Json> FakeThemeMarket::theme(qint64 id) const
{
    if (!themes_.contains(id))
        return std::nullopt;
    return record(themes_.value(id));
}

// A second call for the same path replaces the earlier message and count instead of adding to
// them; a count of 0 cancels the refusal.
void FakeThemeMarket::refuse(const QString &path, const QString &msg, int times)
{
    refusals_.insert(path, {msg, times});
}

void FakeThemeMarket::holdMarketPages()
{
    server_.holdAnswers(QStringLiteral("GET"), QStringLiteral("/theme_share/themes/"),
                        [this](const FakeRequest &request) {
                            return listAnswer(request, QStringLiteral("themes/"), [](const Json &) { return true; });
                        });
}

std::optional<FakeResponse> FakeThemeMarket::refusal(const QString &path)
{
    auto it = refusals_.find(path);
    if (it == refusals_.end() || it->second <= 0)
        return std::nullopt;
    --it->second;
    // On a QHash iterator the arrow reaches the stored value, so "first" is the message here and
    // not the path.
    return marketEnvelope(QStringLiteral("fail"), nullptr, it->first);
}

// Builds what the client sees from a copy, leaving the stored theme without the computed keys.
Json FakeThemeMarket::record(const Json &theme) const
{
    Json shown = theme;
    const qint64 id = theme.value("id", qint64(0));
    // "extra_likes" stands for likes by users not held here: 10 of them and two users in likes_
    // give a "like_count" of 12. The key itself is removed before the answer.
    shown["like_count"] = qint64(likes_.value(id).size()) + theme.value("extra_likes", qint64(0));
    shown.erase("extra_likes");
    shown["is_liked"] = likes_.value(id).contains(user_);
    return shown;
}

FakeResponse FakeThemeMarket::listAnswer(const FakeRequest &request, const QString &path,
                                         const std::function<bool(const Json &)> &shown)
{
    if (std::optional<FakeResponse> refused = refusal(kMarketPrefix + path))
        return *refused;
    const Json params = requestParams(request);
    // Page and size are at least 1, so the start index below can't be negative.
    const qint64 page = std::max<qint64>(marketInteger(params.value("page", Json()), 1), 1);
    const qint64 size = std::max<qint64>(marketInteger(params.value("page_size", Json()), 20), 1);
    const qint64 category = marketInteger(params.value("category_id", Json()), -1);
    QList<Json> matching;
    for (const qint64 id : std::as_const(order_)) {
        const Json &theme = themes_.value(id);        // "全部" (0) and "最新" (-1) are every theme.
        // The category counts only for the main list; the other lists ignore it.
        if (path == QLatin1String("themes/") && category > 0) {
            const Json categories = theme.value("categories", Json::array());
            if (std::find(categories.begin(), categories.end(), Json(category)) == categories.end())
                continue;
        }
        if (shown(theme))
            matching.append(record(theme));
    }
    Json results = Json::array();
    // With 45 matches and size 20, page 2 gives indices 20 to 39 and page 3 gives 40 to 44. A page
    // past the end gives an empty list, not an error.
    for (qint64 i = (page - 1) * size; i < std::min<qint64>(page * size, matching.size()); ++i)
        results.push_back(matching.at(i));
    Json data {{"results", results}};
    // For page 2 of those 45, 40 < 45 says there is more; for page 3, 60 < 45 does not. When
    // switched off, the key is left out altogether.
    if (sendHasMore_)
        data["has_more"] = page * size < matching.size();
    return marketEnvelope(QStringLiteral("ok"), data);
}

FakeResponse FakeThemeMarket::themeAnswer(const FakeRequest &request)
{
    // "/theme_share/themes/<id>/", ".../like/", ".../delete/"
    const QStringList parts
        = request.path.mid(QStringLiteral("/theme_share/themes/").size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool ok = false;
    const qint64 id = parts.value(0).toLongLong(&ok);
    if (!ok || !themes_.contains(id))
        return FakeResponse {404, QByteArray()};
    const QString action = parts.value(1);
    // The key leaves out the id, as in "theme_share/themes/like". With no action it equals the key
    // of the main list, so one planned refusal is used up by whichever of the two is asked first.
    // An unknown id has already got its 404 and uses up none.
    if (std::optional<FakeResponse> refused = refusal(QStringLiteral("theme_share/themes/") + action))
        return *refused;
    if (action.isEmpty() && request.method == QLatin1String("GET"))
        return marketEnvelope(QStringLiteral("ok"), record(themes_.value(id)));
    if (action == QLatin1String("like") && request.method == QLatin1String("POST")) {
        ++likeRequests_;
        QSet<qint64> &liking = likes_[id];
        // A like is a toggle: remove() is true if the user had liked the theme, and only otherwise
        // is the like added.
        if (!liking.remove(user_))
            liking.insert(user_);
        return marketEnvelope(QStringLiteral("ok"), nullptr);
    }
    if (action == QLatin1String("delete") && request.method == QLatin1String("DELETE")) {
        // Only the theme's own user may delete it; others get a "fail" state and the theme stays.
        if (marketInteger(themes_.value(id).value("user", Json::object()).value("uid", Json()), -1) != user_)
            return marketEnvelope(QStringLiteral("fail"), nullptr, QStringLiteral("无权删除"));
        themes_.remove(id);
        order_.removeAll(id);
        return marketEnvelope(QStringLiteral("ok"), nullptr);
    }
    return FakeResponse {404, QByteArray()};
}

// ---- the bill-type icon search ----

QList<Json> FakeThemeMarket::numberedIconHits(int count, int themeEvery, qint64 themeId)
{
    // Every themeEvery-th hit carries the theme id: with count 6 and themeEvery 3 these are hits 3
    // and 6. With themeEvery 0 none does, and the check also keeps the remainder from dividing by
    // zero.
    QList<Json> hits;
    for (int i = 1; i <= count; ++i) {
        Json hit {{"name", QStringLiteral("图标%1").arg(i).toStdString()}, {"icon", "canyin"}, {"use_word", false}};
        if (themeEvery > 0 && i % themeEvery == 0)
            hit["theme_id"] = themeId;
        hits.append(hit);
    }
    return hits;
}

FakeResponse FakeThemeMarket::iconAnswer(const FakeRequest &request)
{
    // Comes before the refusal check, so a hanging answer doesn't use up a planned refusal.
    if (hangingIconAnswers_ > 0) {
        --hangingIconAnswers_;
        FakeResponse hanging;
        hanging.hang = true;
        return hanging;
    }
    if (std::optional<FakeResponse> refused = refusal(QStringLiteral("theme_share/bill_type_icons/")))
        return *refused;
    const Json params = requestParams(request);
    const qint64 page = std::max<qint64>(marketInteger(params.value("page", Json()), 1), 1);
    const qint64 size = std::max<qint64>(marketInteger(params.value("page_size", Json()), 200), 1);
    const QString keyword = QString::fromStdString(params.value("keyword", std::string()));
    QList<Json> matching;
    for (const Json &hit : std::as_const(iconHits_)) {
        // An empty keyword is contained in every name and so matches all hits.
        if (QString::fromStdString(hit.value("name", std::string())).contains(keyword))
            matching.append(hit);
    }
    Json results = Json::array();
    for (qint64 i = (page - 1) * size; i < std::min<qint64>(page * size, matching.size()); ++i)
        results.push_back(matching.at(i));
    // "count" is the number of all matches, not of those on this page.
    return marketEnvelope(QStringLiteral("ok"), Json {{"count", qint64(matching.size())}, {"results", results}});
}

FakeResponse FakeThemeMarket::approveAnswer(const FakeRequest &request)
{
    // "/theme_share/admin/<id>/approve/"
    const QStringList parts
        = request.path.mid(QStringLiteral("/theme_share/admin/").size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool ok = false;
    const qint64 id = parts.value(0).toLongLong(&ok);
    if (!ok || parts.value(1) != QLatin1String("approve"))
        return FakeResponse {404, QByteArray()};
    const Json body = requestParams(request);
    // Recorded before the refusal and the id check, so refused requests and those for unknown
    // themes are kept too. Likes differ: a refused one isn't counted.
    approveRequests_.append({id, body});
    if (std::optional<FakeResponse> refused = refusal(QStringLiteral("theme_share/admin/approve/")))
        return *refused;
    if (!themes_.contains(id))
        return marketEnvelope(QStringLiteral("fail"), nullptr, QStringLiteral("主题不存在"));
    // The check above matters, as operator[] would otherwise insert an empty theme under an
    // unknown id.
    Json &theme = themes_[id];
    const std::string operate = body.value("operate", std::string());
    if (operate == "agree") {
        theme["status"] = 1;
        theme["categories"] = body.value("categories", Json::array());
    } else if (operate == "change_categories") {
        theme["categories"] = body.value("categories", Json::array());
    } else if (operate == "set_main_image") {
        theme["main_image"] = body.value("url", Json());
    } else if (operate == "reject") {
        // Rejecting a theme that was already approved (1) gives 3; rejecting one still waiting (0)
        // gives 2.
        theme["status"] = theme.value("status", 0) == 1 ? 3 : 2;
        theme["reason"] = body.value("reason", Json());
    } else {
        return marketEnvelope(QStringLiteral("fail"), nullptr, QStringLiteral("未知操作"));
    }
    return marketEnvelope(QStringLiteral("ok"), nullptr);
}
