/*
 * Shows the user's used currencies as rows of one card and returns the tapped one as the dialog's
 * result. The stored codes decide which rows appear and in what order, the list from CashManager
 * supplies names, units and rates, and each load builds the card anew. The sheet starts without
 * rows: show opens it first and then starts the load, so the rows follow once the list has
 * arrived. Code that may run after the sheet is gone holds a QPointer to it and tests that first.
 */
#include "widgets/sheet/used_currency_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/currency_logo.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

const QStringList kDefaultCodes {QStringLiteral("CNY"), QStringLiteral("HKD"), QStringLiteral("USD"),
                                 QStringLiteral("EUR")};

} // namespace

UsedCurrencyChooseSheet::UsedCurrencyChooseSheet(QString rateBase, QWidget *parent)
    : QWidget(parent)
    , rateBase_(std::move(rateBase))
{
    setObjectName(QStringLiteral("UsedCurrencyChooseSheet"));
    auto *body = new QScrollArea;
    body->setFrameShape(QFrame::NoFrame);
    body->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    column_ = column;
    // The stretch takes the spare height, so a short card stays at the top; rebuild inserts at
    // index 0 to remain above it.
    column->addStretch(1);
    body->setWidget(content);

    const QPointer<UsedCurrencyChooseSheet> self(this);
    auto *manager = new ZyIconButton(AppIcon::settings, [self] {
        // The opener is looked up at the tap, so it may be installed after the sheet was made;
        // until then the button does nothing.
        if (!self || !managerOpener())
            return;
        // The pointer is passed as a parameter because parameters are copied into the coroutine's
        // frame, while captures would be gone with the temporary lambda at the first wait.
        [](QPointer<UsedCurrencyChooseSheet> sheet) -> QCoro::Task<> {
            co_await managerOpener()(sheet);
            // The sheet can be closed while the manager is open; then there are no rows left to
            // reload.
            if (sheet)
                co_await sheet->loadCurrency();
        }(self);
    });
    manager->setObjectName(QStringLiteral("UsedCurrencyManagerButton"));
    manager_ = manager;

    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = true;
    scaffold.title = PageKit::text(translate(QStringLiteral("选择币种")),
                                   PageKit::TextLook {.size = 17, .weight = QFont::DemiBold});
    scaffold.actions = {manager};
    scaffold.onBack = [self] {
        if (self)
            closeZyDialog(self);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(body, scaffold));
    rebuild();
}

QStringList UsedCurrencyChooseSheet::usedCodes()
{
    const KeyValueStore::Json stored = KeyValueStore::instance().read(QString::fromLatin1(kStoreKey));
    if (!stored.is_array())
        return kDefaultCodes;
    // An array counts as stored even when it is empty: it gives no codes, and so no rows, instead
    // of the defaults. ["CNY", 5, "USD"] gives CNY and USD.
    QStringList codes;
    for (const KeyValueStore::Json &entry : stored) {
        if (entry.is_string())
            codes.append(QString::fromStdString(entry.get<std::string>()));
    }
    return codes;
}

void UsedCurrencyChooseSheet::storeUsedCodes(const QStringList &codes)
{
    KeyValueStore::Json list = KeyValueStore::Json::array();
    for (const QString &code : codes)
        list.push_back(code.toStdString());
    KeyValueStore::instance().write(QString::fromLatin1(kStoreKey), list);
}

QList<CurrencyBean> UsedCurrencyChooseSheet::usedIn(const QStringList &codes, const QList<CurrencyBean> &listed)
{
    QList<CurrencyBean> used;
    // The codes drive the outer loop, so the result has the user's order and not that of the
    // listed currencies. A code stored twice gives two entries.
    for (const QString &code : codes) {
        const auto found = std::find_if(listed.begin(), listed.end(),
                                        [&code](const CurrencyBean &currency) { return currency.code == code; });
        if (found != listed.end())
            used.append(*found);
    }
    return used;
}

std::function<QCoro::Task<>(QWidget *)> &UsedCurrencyChooseSheet::managerOpener()
{
    // Handed out by reference, so an assignment through managerOpener() installs the opener for
    // every sheet.
    static std::function<QCoro::Task<>(QWidget *)> opener;
    return opener;
}

QCoro::Task<> UsedCurrencyChooseSheet::loadCurrency()
{
    // From here until the list arrives currencies() is empty, while the rows of the previous load
    // stay on screen and can still be tapped.
    currencies_.clear();
    const QStringList codes = usedCodes();
    const QPointer<UsedCurrencyChooseSheet> guard(this);
    const QList<CurrencyBean> listed = co_await CashManager::instance().currencyList(rateBase_, true);
    // The sheet may have been closed during the wait, and no member may be touched then.
    if (!guard)
        co_return;
    currencies_ = usedIn(codes, listed);
    rebuild();
}

void UsedCurrencyChooseSheet::rebuild()
{
    // The row pointers go first, because the rows belong to the card deleted next.
    rows_.clear();
    // The card takes its size from the rows it is made with: a new one each
    // time.
    delete card_;
    card_ = nullptr;
    auto *cardBody = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardBody);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    const QPointer<UsedCurrencyChooseSheet> self(this);
    for (const CurrencyBean &currency : currencies_) {
        // Empty only before the first row, so dividers stand between rows: three currencies get
        // two.
        if (!rows_.isEmpty()) {
            auto *divider = new DividerLine;
            divider->setContentsMargins(15, 0, 15, 0);
            cardColumn->addWidget(divider);
        }
        MyListTileOptions options;
        options.leading = new CurrencyLogo(currency);
        options.title = currency.name;
        options.subtitle = currency.code.toUpper() + QStringLiteral(" (") + currency.unit + u')';
        auto *rate = new QLabel(NumExtension::toShortestWithDecimal(currency.rate));
        rate->setObjectName(QStringLiteral("UsedCurrencyRate"));
        options.trailing = rate;
        options.height = 60;
        // The currency is captured by value: the loop variable refers into currencies_, which the
        // next load clears.
        options.onTap = [self, currency] {
            if (self)
                closeZyDialog(self, QVariant::fromValue(currency));
        };
        auto *row = new MyListTile(options);
        row->setObjectName(QStringLiteral("UsedCurrencyRow"));
        cardColumn->addWidget(row);
        rows_.append(row);
    }
    card_ = new ZyCard(cardBody);
    // Without rows the card is hidden, so no empty frame shows before the first load or when no
    // used code is listed.
    card_->setVisible(!rows_.isEmpty());
    column_->insertWidget(0, card_);
}

QCoro::Task<std::optional<CurrencyBean>> UsedCurrencyChooseSheet::show(QWidget *context, QString code)
{
    auto *sheet = new UsedCurrencyChooseSheet(std::move(code));
    sheet->setMinimumHeight(320);
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierColor = ZyContextExtensions::barrierColor(context);
    options.constraints = SizeLimits {0, 400, 0, 640};
    // The task starts at once and is awaited only below, so the dialog can open while the
    // currencies are still loading.
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, sheet, std::move(options));
    const QPointer<UsedCurrencyChooseSheet> guard(sheet);
    // Started without waiting for it, so a slow list doesn't hold back the answer of a dialog that
    // is closed early.
    if (guard)
        [](UsedCurrencyChooseSheet *chooser) -> QCoro::Task<> { co_await chooser->loadCurrency(); }(sheet);
    const std::optional<QVariant> answer = co_await shown;
    // A dialog closed without a result, or with one that isn't a currency, counts as no choice.
    if (!answer || !answer->canConvert<CurrencyBean>())
        co_return std::nullopt;
    co_return answer->value<CurrencyBean>();
}
