// The dashboard layout editor and its pages: the editor over a book's
// cards, the card preview on its square4 page, the card type sheet, the
// card parameters page and the amount page.
#include "gallery.h"

#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/registry/param_keys.h"
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "features/functions/home_card_params/home_card_params_page.h"
#include "features/functions/home_edit/home_card_preview.h"
#include "features/functions/home_edit/home_card_type_sheet.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "features/home/cards/card_views.h"

namespace {

// Builds the five home_edit gallery entries, each a lambda that returns one widget of fixed size.
// Every lambda calls galleryHomeEditSetUp before it creates its page, so no entry relies on
// another having run first. The set-up opens the database, then initialises the home registry and
// registers the card views; because it runs once per entry, its three calls have to tolerate being
// repeated.
void galleryHomeEditSetUp()
{
    openGalleryDatabase();
    HomeRegistryInit::initialize();
    registerCardViews();
}

// The size is fixed before the view goes to galleryOnPage. The result is what that call returns,
// so a caller that still has to adjust the view does so beforehand.
QWidget *galleryHomeEditSized(QWidget *view, int width, int height)
{
    view->setFixedSize(width, height);
    return galleryOnPage(view);
}

const GalleryRegistration homeEditor(QStringLiteral("home_edit"), QStringLiteral("Layout editor"), [] {
    galleryHomeEditSetUp();
    return galleryHomeEditSized(new HomeEditPage(1, true), 720, 620);
});

const GalleryRegistration homePreview(QStringLiteral("home_edit"), QStringLiteral("Card preview, square4 page"), [] {
    galleryHomeEditSetUp();
    auto *preview = new HomeCardPreview(CardType::income_amount, 1);
    // The index has to stay that of the square4 page named in the title; if the preview's pages
    // are reordered, this number must follow.
    preview->setCurrentIndex(3);
    return galleryHomeEditSized(preview, HomeCardPreview::kMaxWidth, 480);
});

const GalleryRegistration homeTypeSheet(QStringLiteral("home_edit"), QStringLiteral("Card type sheet"), [] {
    galleryHomeEditSetUp();
    return galleryHomeEditSized(new HomeCardTypeSheet(1, false, std::nullopt, std::nullopt), 400, 520);
});

const GalleryRegistration homeParams(QStringLiteral("home_edit"), QStringLiteral("Card parameters page"), [] {
    galleryHomeEditSetUp();
    // The card is destroyed when the lambda returns, while the page lives on, so the page has to
    // work from the parameters handed to it and not from the card.
    const std::unique_ptr<BaseCard> card = instanceOf(CardType::book3, 1, std::nullopt);
    return galleryHomeEditSized(new HomeCardParamsPage(card->configableParams(), QStringLiteral("账本封面配置"),
                                                       card->configedParams(), CardType::book3, CardShape::rectangle,
                                                       1),
                                400, 560);
});

const GalleryRegistration homeAmount(QStringLiteral("home_edit"), QStringLiteral("Amount page"), [] {
    galleryHomeEditSetUp();
    auto *page = new HomeCardOneParamPage(ParamKeys::amount, nullptr, 1,
                                          {std::make_shared<const AmountParam>(1000),
                                           std::make_shared<const AmountParam>(1500),
                                           std::make_shared<const AmountParam>(3000)});
    // The typed text equals the second of the three offered amounts, 1000, 1500 and 3000.
    page->amountText().set(QStringLiteral("1500"));
    return galleryHomeEditSized(page, 400, 560);
});

} // namespace
