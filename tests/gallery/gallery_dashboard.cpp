// The dashboard's card frame: empty cards in their shapes, the picture card's
// placeholder, the bill list card in the layout editor, and a grid section.
#include "gallery.h"

#include "core/beans/home/cards/background_card.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "features/home/cards/background_card_view.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/cards/card_frame.h"
#include "features/home/cards/card_views.h"
#include "features/home/dashboard/home_grid_section.h"

#include <QVBoxLayout>

#include <memory>

namespace {

// Keeps the card objects its views read for as long as it stands.
class CardHolder : public QWidget
{
public:
    BaseCard &keep(std::unique_ptr<BaseCard> card)
    {
        cards_.push_back(std::move(card));
        return *cards_.back();
    }

private:
    std::vector<std::unique_ptr<BaseCard>> cards_;
};

QWidget *sizedToWidth(QWidget *view, int width)
{
    view->setFixedSize(width, view->heightForWidth(width));
    return view;
}

CardBuildArgs argsOf(QWidget *context, double width, CardShape shape, bool config)
{
    CardBuildArgs args;
    args.context = context;
    args.width = width;
    args.shape = shape;
    args.config = config;
    return args;
}

const GalleryRegistration emptyCards(QStringLiteral("dashboard"), QStringLiteral("Empty cards"), [] {
    HomeRegistryInit::initialize();
    auto *holder = new CardHolder;
    BaseCard &budget = holder->keep(instanceOf(CardType::budget, 1, std::nullopt));
    BaseCard &cash = holder->keep(instanceOf(CardType::cash, 1, std::nullopt));
    auto *row = galleryRow({
        {QStringLiteral("rectangle"), sizedToWidth(new NullCardView(budget, CardShape::rectangle, false), 300)},
        {QStringLiteral("rectangle2, editing"), sizedToWidth(new NullCardView(cash, CardShape::rectangle2, true), 196)},
        {QStringLiteral("square4"), sizedToWidth(new NullCardView(cash, CardShape::square4, false), 94)},
    });
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    return galleryOnPage(holder);
});

const GalleryRegistration pictureCards(QStringLiteral("dashboard"), QStringLiteral("Picture card placeholder"), [] {
    HomeRegistryInit::initialize();
    auto *holder = new CardHolder;
    auto &card = static_cast<BackgroundCard &>(holder->keep(instanceOf(CardType::background, 1, std::nullopt)));
    auto *row = galleryRow({
        {QStringLiteral("square3"),
         sizedToWidth(new BackgroundCardView(card, argsOf(nullptr, 128, CardShape::square3, false)), 128)},
        {QStringLiteral("rectangle, editing"),
         sizedToWidth(new BackgroundCardView(card, argsOf(nullptr, 300, CardShape::rectangle, true)), 300)},
    });
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    return galleryOnPage(holder);
});

const GalleryRegistration sampleList(QStringLiteral("dashboard"), QStringLiteral("Bill list card, editing"), [] {
    HomeRegistryInit::initialize();
    auto *holder = new CardHolder;
    auto &card = static_cast<BillListCard &>(holder->keep(instanceOf(
        CardType::bills, 1, HomeCardBean::Params {{QStringLiteral("param_date_key"), QStringLiteral("TimeEnum.nearly7")}})));
    auto *view = new BillListCardView(card, argsOf(holder, 400, CardShape::list, true), holder);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return galleryOnPage(holder, 420, 10);
});

const GalleryRegistration gridSection(QStringLiteral("dashboard"), QStringLiteral("Grid section"), [] {
    HomeRegistryInit::initialize();
    auto *holder = new CardHolder;
    auto *section = new HomeGridSection(holder);
    const std::pair<CardType, CardShape> tiles[] = {
        {CardType::book3, CardShape::rectangle},   {CardType::type_budget, CardShape::square3},
        {CardType::saving_bank, CardShape::square4}, {CardType::cash, CardShape::rectangle2},
        {CardType::member, CardShape::square4},    {CardType::target_day, CardShape::square4},
    };
    for (const auto &[type, shape] : tiles) {
        BaseCard &card = holder->keep(instanceOf(type, 1, std::nullopt));
        section->addTile(new NullCardView(card, shape, false), HomeGrid::columnsOf(shape));
    }
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section);
    holder->setFixedWidth(400);
    holder->setFixedHeight(section->heightForWidth(400));
    return galleryOnPage(holder, 420, 10);
});

} // namespace
