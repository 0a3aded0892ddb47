// The currency screens: both choosers, the currency manager and the custom
// currency form, over a list of the base currency as the day's fetch left it.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "features/functions/currency/currency_manager_page.h"
#include "features/functions/currency/custom_currency_edit_dialog.h"
#include "platform/key_value_store.h"
#include "widgets/az_index_list.h"
#include "widgets/sheet/currency_choose_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"

#include <QApplication>

namespace {

// Puts the currency screens in gallery windows over one fixed set of currencies. The beans made
// here are collected by prepareCurrencies, which writes them to the key-value store as the CNY
// list and sets CNY as the currency in the shared profile. Both registrations run that step before
// they build a window, so the store and profile are filled by the time a sheet, page or form
// opens. The cells that need content which arrives late also turn the event loop before they go
// on.
CurrencyBean listed(const char *code, const char *name, const char *unit, const char *letter, double rate,
                    const char *emoji = "")
{
    // The code and letter are plain ASCII, so Latin-1 is enough. Name, unit and emoji need UTF-8:
    // "¥" is two bytes there, and Latin-1 would turn it into two characters.
    CurrencyBean made(QString::fromLatin1(code));
    made.name = QString::fromUtf8(name);
    made.unit = QString::fromUtf8(unit);
    made.letter = QString::fromLatin1(letter);
    made.rate = rate;
    made.emoji = QString::fromUtf8(emoji);
    return made;
}

// Nothing is put back afterwards: the stored list and the changed profile stay as they are for
// whatever is built next. A second call writes the same keys again with the same rates and a newer
// time.
void prepareCurrencies()
{
    openGalleryDatabase();
    CurrencyBean base = listed("CNY", "人民币", "¥", "R", 1.0, "🇨🇳");
    // Each rate is the amount that one CNY buys, so 100 CNY come to 13.89 USD or 2137 JPY. The
    // letters are deliberately out of order here, and "#" stands outside A to Z.
    base.rates = {listed("USD", "美元", "$", "M", 0.1389, "🇺🇸"),  listed("HKD", "港币", "HK$", "G", 1.0842, "🇭🇰"),
                  listed("EUR", "欧元", "€", "O", 0.1281, "🇪🇺"),  listed("JPY", "日元", "¥", "R", 21.37, "🇯🇵"),
                  listed("AUD", "澳元", "A$", "A", 0.2103),        listed("GBP", "英镑", "£", "Y", 0.1093, "🇬🇧"),
                  listed("XAU", "黄金", "oz", "#", 0.00005)};
    KeyValueStore &store = KeyValueStore::instance();
    store.write(QStringLiteral("kStorageCurrencyCNY"), base.toJson());
    store.write(QStringLiteral("kStorageCurrencyUpdateTimeCNY"), Clock::nowMSecsSinceEpoch());
    DataCenter &center = DataCenter::instance();
    // Works on a copy and sets the whole bean, so the other profile settings keep their values.
    ProfileBean profile = center.profile().get();
    profile.ext_setting.currency = QStringLiteral("CNY");
    profile.ext_setting.currencyEnable = true;
    center.profile().set(profile);
}

const GalleryRegistration choosers(QStringLiteral("currency"), QStringLiteral("Currency choosers"), [] {
    prepareCurrencies();
    return galleryRow({{QStringLiteral("all currencies, A-Z"),
                        galleryWindowWith([](QWidget *window) { leaveOpen(CurrencyChooseSheet::show(window)); })},
                       {QStringLiteral("index letter M held"), galleryWindowWith([](QWidget *window) {
                            leaveOpen(CurrencyChooseSheet::show(window));
                            for (int turn = 0; turn < 4; ++turn)
                                QApplication::processEvents();
                            // The lookup gives null when the window holds no such sheet, and the
                            // cell then shows without a held letter. "M" is the letter given to
                            // USD above, so the held letter has an entry.
                            if (auto *sheet = window->findChild<CurrencyChooseSheet *>())
                                sheet->indexList()->showPressedForPreview(QStringLiteral("M"));
                        })},
                       {QStringLiteral("used currencies against CNY"), galleryWindowWith([](QWidget *window) {
                            leaveOpen(UsedCurrencyChooseSheet::show(window, QStringLiteral("CNY")));
                            // The rows come with the list, a turn of the loop later.
                            for (int turn = 0; turn < 4; ++turn)
                                QApplication::processEvents();
                        })}});
});

const GalleryRegistration currencyManager(QStringLiteral("currency"), QStringLiteral("Currency manager"), [] {
    // Repeated here so that this entry does not depend on the choosers having been built first.
    prepareCurrencies();
    return galleryRow(
        {{QStringLiteral("multi-currency on"),
          galleryWindowWith([](QWidget *window) { leaveOpen(CurrencyManagerPage::show(window)); })},
         {QStringLiteral("adding a currency"), galleryWindowWith([](QWidget *) {
              leaveOpen(CustomCurrencyEditDialog::show({}, std::nullopt));
          })}});
});

} // namespace
