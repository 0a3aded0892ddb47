// The dashboard's card frame: empty cards in their shapes, the picture card's
// placeholder, the bill list card in the layout editor, a grid section, and
// the figure cards in every shape their type offers (as they stand before
// their figures arrive, and in the layout editor).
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
#include <vector>

namespace {

// Keeps the card objects its views read for as long as it stands.
class CardHolder : public QWidget
{
public:
    // Takes ownership and returns a reference for the views. The vector holds pointers, so when it
    // grows the cards themselves do not move and earlier references stay valid. The pointer must
    // not be null, as it is dereferenced at once.
    BaseCard &keep(std::unique_ptr<BaseCard> card)
    {
        cards_.push_back(std::move(card));
        return *cards_.back();
    }

private:
    std::vector<std::unique_ptr<BaseCard>> cards_;
};

// Asks the view for its height, so the view must work one out for a given width: QWidget's own
// answer is -1 when there is no layout to ask.
QWidget *sizedToWidth(QWidget *view, int width)
{
    view->setFixedSize(width, view->heightForWidth(width));
    return view;
}

// Sets just these four fields; whatever else CardBuildArgs has keeps its default. The width should
// be the one the view is then sized to, as its callers here do.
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
    // Comes before the first instanceOf call, as in each entry below. Entries can be opened in any
    // order, so each one does it for itself.
    HomeRegistryInit::initialize();
    auto *holder = new CardHolder;
    BaseCard &budget = holder->keep(instanceOf(CardType::budget, 1, std::nullopt));
    // One cash card serves two of the views below. The shape and the editing flag are handed to
    // the view, so the card need not be made twice.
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
    // The cast is unchecked, so the card type asked for and the class named here must agree. If
    // the registry made another class for this type, using the reference would be undefined
    // behaviour. The list card below follows the same rule.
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
    auto &card = static_cast<BillListCard &>(holder->keep(
        instanceOf(CardType::bills, 1,
                   HomeCardBean::Params {{QStringLiteral("param_date_key"), QStringLiteral("TimeEnum.nearly7")}})));
    // The view gets no fixed size, unlike the cards above; its height is left to the layout and
    // the page.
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
        {CardType::book3, CardShape::rectangle},     {CardType::type_budget, CardShape::square3},
        {CardType::saving_bank, CardShape::square4}, {CardType::cash, CardShape::rectangle2},
        {CardType::member, CardShape::square4},      {CardType::target_day, CardShape::square4},
    };
    for (const auto &[type, shape] : tiles) {
        BaseCard &card = holder->keep(instanceOf(type, 1, std::nullopt));
        // The number of columns comes from the same shape the view is given, so a tile's drawing
        // and its place in the grid cannot disagree.
        section->addTile(new NullCardView(card, shape, false), HomeGrid::columnsOf(shape));
    }
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section);
    holder->setFixedWidth(400);
    // Asked only after all tiles are in, because the height depends on them. The layout has no
    // margins, so the section gets exactly the 400 by that height which the holder is fixed to; a
    // margin would take room from the tiles.
    holder->setFixedHeight(section->heightForWidth(400));
    return galleryOnPage(holder, 420, 10);
});

// ---- the figure cards ----

QWidget *figureCardsOf(CardType type, const HomeCardBean::Params &params, bool config)
{
    HomeRegistryInit::initialize();
    // Needed here because the views come from CardViews by card type; the entries above construct
    // their view classes directly.
    registerCardViews();
    auto *holder = new CardHolder;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    QList<QPair<QString, QWidget *>> cells;
    // Made only to ask which shapes the type offers with these parameters, and never shown. Each
    // shape then gets a card of its own, so the views in a row share no card.
    BaseCard &probe = holder->keep(instanceOf(type, 1, params));
    for (const CardShape shape : probe.availableShapesOf()) {
        BaseCard &card = holder->keep(instanceOf(type, 1, params));
        CardBuildArgs args;
        args.context = holder;
        args.width = cardWidthOf(shape, 400.0);
        args.shape = shape;
        args.config = config;
        QWidget *view = CardViews::instance().build(card, args);
        // The width is cut to whole pixels, so 196.5 would become 196, and the height is asked for
        // that same number. The lower limit of 1 catches a view that gives no height: -1 would
        // become 1.
        const int width = int(args.width);
        view->setFixedSize(width, std::max(1, view->heightForWidth(width)));
        // The caption joins the shape's name and its enum value, which tells apart shapes that
        // look alike.
        cells.append({shapeName(shape) + QLatin1Char(' ') + QString::number(int(shape)), view});
    }
    column->addWidget(galleryRow(cells));
    return galleryOnPage(holder, 0, 10);
}

// One row of the table below. The title is a UTF-8 literal, decoded when it is registered. Params
// left as {} is an empty map, not the std::nullopt that the empty cards pass.
struct FigureSample
{
    CardType type;
    const char *title;
    HomeCardBean::Params params;
};

// Parameter values are strings throughout, even for numbers such as "500", and the shared target
// day carries a whole JSON object in one. The table must stay above figureRegistrations: objects
// in one source file are initialised from top to bottom, and that constructor reads it.
const FigureSample kFigureSamples[] = {
    {CardType::book3,
     "Book cover, three figures",
     {{QStringLiteral("datasource1"), QStringLiteral("1")},
      {QStringLiteral("datasource2"), QStringLiteral("2")},
      {QStringLiteral("datasource3"), QStringLiteral("3")}}},
    {CardType::book, "Book cover, budget", {{QStringLiteral("param_book_data_key"), QStringLiteral("4")}}},
    {CardType::income_amount, "Income and expense", {}},
    {CardType::type_amount, "Type statistics", {}},
    {CardType::member, "Member statistics", {}},
    {CardType::budget, "Book budget", {{QStringLiteral("param_date_key"), QStringLiteral("TimeEnum.month")}}},
    {CardType::type_budget, "Type budget", {{QStringLiteral("param_amount_key"), QStringLiteral("500")}}},
    {CardType::member_budget, "Member budget", {{QStringLiteral("param_amount_key"), QStringLiteral("500")}}},
    {CardType::cash, "Account", {}},
    {CardType::saving_bank, "Saving plans", {}},
    {CardType::target_day, "Target day", {}},
    {CardType::share_target_day,
     "Shared target day",
     {{QStringLiteral("share_target_day"),
       QStringLiteral(R"({"targetId":1,"name":"生日","date":1712707200000,"isNongli":false})")}}},
};

// Its constructor runs at start-up and registers two entries for each sample, one plain and one in
// the layout editor, so the twelve samples give 24. A new row in the table is enough to add both.
const struct FigureRegistrations
{
    FigureRegistrations()
    {
        for (const FigureSample &sample : kFigureSamples) {
            // Type and params are copied so that the lambdas can capture them by value; they run
            // after the loop variable is gone.
            const CardType type = sample.type;
            const HomeCardBean::Params params = sample.params;
            // Being static, this is one vector for all turns of the loop, and it keeps the
            // registrations until the program ends. Holding them by pointer keeps their addresses
            // fixed while it grows.
            static std::vector<std::unique_ptr<GalleryRegistration>> kept;
            kept.push_back(
                std::make_unique<GalleryRegistration>(QStringLiteral("figure_cards"), QString::fromUtf8(sample.title),
                                                      [type, params] { return figureCardsOf(type, params, false); }));
            kept.push_back(std::make_unique<GalleryRegistration>(
                QStringLiteral("figure_cards"), QString::fromUtf8(sample.title) + QStringLiteral(", editing"),
                [type, params] { return figureCardsOf(type, params, true); }));
        }
    }
} figureRegistrations;

} // namespace
