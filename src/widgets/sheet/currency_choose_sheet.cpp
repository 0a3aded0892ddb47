#include "widgets/sheet/currency_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/cash_manager.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_icon_view.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

QCoro::Task<std::optional<CurrencyBean>> CurrencyChooseSheet::show(QWidget *context, std::optional<QString> current)
{
    const QPointer<QWidget> guard(context);
    const QList<CurrencyBean> currencies = co_await CashManager::instance().currencyList();
    if (!guard)
        co_return std::nullopt;
    const QString currentCode = current.value_or(CashManager::baseCurrency());
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("CurrencyChooseSheet"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(0);
    QPointer<QWidget> self(list);
    for (const CurrencyBean &currency : currencies) {
        MyListTileOptions options;
        options.title = currency.name + QStringLiteral(" (") + currency.code.toUpper() + u')';
        if (currency.code == currentCode)
            options.trailing = new ZyIconView(AppIcon::check, 20, ZyContextExtensions::tintColor(context));
        options.onTap = [self, currency] {
            if (self)
                closeZyDialog(self, QVariant::fromValue(currency));
        };
        auto *row = new MyListTile(options);
        row->setObjectName(QStringLiteral("CurrencyRow"));
        rows->addWidget(row);
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->setMinimumHeight(420);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择币种"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    const std::optional<QVariant> answer = co_await showZyDialog(context, scroll, options);
    if (!answer || !answer->canConvert<CurrencyBean>())
        co_return std::nullopt;
    co_return answer->value<CurrencyBean>();
}
