#pragma once

#include "core/beans/home/home_card_bean.h"
#include "features/functions/home_card_params/home_card_page.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

enum class AppIcon;
class QVBoxLayout;

// Offers the card types a book's dashboard can hold, in the sections
// "卡片", "预算" and "统计". Adding (no shape): a type opens the card
// preview, where the user picks the shape and the parameters. Replacing (a
// shape and the card's parameters given): only types of that shape are
// offered, the new type's parameters are set at once, and a card of that
// type in the same shape comes back once its parameters pass the check.
class HomeCardTypeSheet : public HomeCardResultPage<HomeCardBean>
{
    Q_OBJECT
public:
    enum class Scope { any, local, shared };
    struct Menu
    {
        CardType type;
        QString title;
        QString picture;
        AppIcon icon;
        Scope scope;
        // 1 cards, 2 statistics, 3 budget.
        int section;
    };
    using PreviewOpener = std::function<QCoro::Task<std::optional<HomeCardBean>>(QWidget *context, CardType type,
                                                                                    qint64 bid)>;

    HomeCardTypeSheet(qint64 bid, bool isShare, std::optional<CardShape> shape,
                      std::optional<HomeCardBean::Params> params, QWidget *parent = nullptr);
    ~HomeCardTypeSheet() override;

    static QCoro::Task<std::optional<HomeCardBean>> show(QWidget *context, qint64 bid, bool isShare,
                                                         std::optional<CardShape> shape = std::nullopt,
                                                         std::optional<HomeCardBean::Params> params = std::nullopt);

    // The 13 offered entries, in list order.
    static const QList<Menu> &menus();
    // What the sheet shows: (section title, entries) in the order 卡片,
    // 预算, 统计, leaving out empty sections.
    static QList<std::pair<QString, QList<Menu>>> sectionsFor(bool isShare, std::optional<CardShape> shape);
    // Opens the card preview; replaced in tests.
    static PreviewOpener &previewOpener();

    bool replace() const { return shape_.has_value(); }
    QCoro::Task<> onCardTypeTap(CardType type);

private:
    QWidget *buildSection(const QString &title, const QList<Menu> &entries);

    qint64 bid_;
    bool isShare_;
    std::optional<CardShape> shape_;
    std::optional<HomeCardBean::Params> params_;
    bool busy_ = false;
};
