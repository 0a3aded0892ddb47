/*
 * Lets the user edit a home card's parameters and hands the result back to the caller, who has to
 * store it. configureCard is the full path: it builds the card object, puts in the current budget
 * amount, has configure open the fitting editor, then checks and applies the answer. configure
 * picks the background picker, the page for one parameter or the page for several, unless an
 * override is set. An empty optional means that nothing is to be changed, whether the user
 * cancelled or the edit was refused.
 */
#include "features/functions/home_card_params/home_card_config.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/base_card.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "features/functions/home_card_params/home_card_params_page.h"
#include "widgets/picker_image.h"

namespace HomeCardConfig {

// Returned by reference so that a caller can assign a function to it. While one is set, configure
// passes everything to it and opens no page; assigning an empty function brings the pages back.
Configure &override()
{
    static Configure configurer;
    return configurer;
}

// Replaces the value where it stands, so the order of the list is kept, or appends it when the key
// is new. Adding through here never gives a key a second entry.
void putParam(ParamList &params, const QString &key, ParamPtr param)
{
    for (auto &[stored, value] : params) {
        if (stored == key) {
            value = std::move(param);
            return;
        }
    }
    params.append({key, std::move(param)});
}

void removeParam(ParamList &params, const QString &key)
{
    params.removeIf([&key](const auto &entry) { return entry.first == key; });
}

QString configTitle(const BaseCard &card)
{
    return card.name() + translate(QStringLiteral("配置"));
}

// book3 is tested before the shape, so it gives 3 even when square.
double backgroundCropRatio(CardType type, CardShape shape)
{
    if (type == CardType::book3)
        return 3;
    return isSqure(shape) ? 1 : 0;
}

// Has three outcomes: no value for a cancelled or failed pick, an empty string for a reset, and
// otherwise the picture's reference. Callers must keep the reset apart from cancelling.
QCoro::Task<std::optional<QString>> pickBackground(QWidget *context, double cropRatio)
{
    std::optional<QString> path;
    try {
        // Shared between this coroutine and the callback, so the flag lives as long as either
        // needs it.
        auto reset = std::make_shared<bool>(false);
        PickerImageOptions options;
        options.maxWidth = 640;
        options.cropAspectRatio = cropRatio;
        options.onResetCallback = [reset] { *reset = true; };
        path = co_await pickerImage(context, std::move(options));
        // Tested before the path, so a reset that brings no path isn't taken for cancelling.
        if (*reset)
            co_return QString();
        if (!path)
            co_return std::nullopt;
        // A web picture keeps its address; just a local file is moved to the document directory.
        if (path->startsWith(QStringLiteral("https")))
            co_return path;
        const QString reference = FileUtil::moveFileToDocumentDir(*path);
        // Thrown to join the picker's own failures in the catch below, which logs them and goes on
        // to the one toast.
        if (reference.isEmpty())
            throw AppException(QStringLiteral("设置图片失败"));
        co_return reference;
    } catch (const std::exception &error) {
        logError(QStringLiteral("card background not set"), error);
    }
    showToast(translate(QStringLiteral("设置图片失败")));
    co_return std::nullopt;
}

// Gives the amount of the budget now in force, or none when the card has no budget or no row is
// found. A book card counts as a budget card just when bookCard is set.
std::optional<double> currentBudgetAmount(CardType type, qint64 bid, const ParamList &params, bool bookCard)
{
    const bool budget = type == CardType::budget || (bookCard && type == CardType::book);
    if (!budget && type != CardType::type_budget)
        return std::nullopt;
    if (type == CardType::budget && BookManager::instance().bookOf(bid).isShare())
        return std::nullopt;
    auto time = std::dynamic_pointer_cast<const TimeParam>(paramOf(params, ParamKeys::date));
    // A card without a date parameter falls back to period 0, and one without a category below to
    // category 0.
    const int period = time ? time->budgetType() : 0;
    const BudgetManager manager(true, bid, period);
    std::optional<BudgetBean> row;
    if (budget) {
        row = manager.getCurrentBookBudget();
    } else {
        auto category = std::dynamic_pointer_cast<const BillTypeParam>(paramOf(params, ParamKeys::billTypeOnlyPayout));
        row = manager.getCurrentBookTypeBudget(category ? category->tid() : 0);
    }
    if (!row)
        return std::nullopt;
    return row->amount;
}

// The list is taken by value, so edits stay in this copy and a cancelled edit leaves the caller's
// list untouched.
QCoro::Task<std::optional<ParamList>> configure(QWidget *context, const BaseCard &card, CardShape shape,
                                                ParamList params)
{
    if (override())
        co_return co_await override()(context, card, shape, std::move(params));
    const ParamChoices choices = card.configableParams();
    // One choice goes straight to its own editor; none or several go to the page for many.
    if (choices.size() == 1) {
        const QString key = choices.first().first;
        if (key == ParamKeys::background) {
            const std::optional<QString> value
                = co_await pickBackground(context, backgroundCropRatio(card.type(), shape));
            // A reset comes back as a value too, so it is stored below and not mistaken for
            // cancelling.
            if (!value)
                co_return std::nullopt;
            putParam(params, key, std::make_shared<const BackgroundParam>(*value));
            co_return params;
        }
        const std::optional<ParamPtr> chosen
            = co_await HomeCardOneParamPage::show(context, key, paramOf(params, key), card.bid(), choices.first().second);
        if (!chosen)
            co_return std::nullopt;
        putParam(params, key, *chosen);
        co_return params;
    }
    co_return co_await HomeCardParamsPage::show(context, choices, configTitle(card), std::move(params), card.type(),
                                                shape, card.bid());
}

// The outer optional tells whether there is a result at all; the inner one is the card's
// parameters, which may themselves be empty.
QCoro::Task<std::optional<std::optional<HomeCardBean::Params>>> configureCard(QWidget *context, HomeCardBean card,
                                                                              qint64 bid)
{
    if (card.type == CardType::book) {
        showToast(translate(QStringLiteral("该组件已弃用，可重新添加新的账本封面组件")));
        co_return std::nullopt;
    }
    const std::unique_ptr<BaseCard> object = instanceOf(card.type, bid, card.params);
    ParamList configured = object->configedParams();
    // Put in before editing, so the editor starts from the budget's amount and not from an older
    // one kept in the card. bookCard is false because book cards have already been turned away.
    if (const std::optional<double> amount = currentBudgetAmount(card.type, bid, configured, false))
        putParam(configured, ParamKeys::amount, std::make_shared<const AmountParam>(*amount));
    const std::optional<ParamList> edited = co_await configure(context, *object, card.shape, configured);
    if (!edited)
        co_return std::nullopt;
    // Checked before setParams, so a refused edit never reaches the card object. An empty message
    // counts as accepted.
    const std::optional<QString> message = object->checkParams(*edited);
    if (message && !message->isEmpty()) {
        showToast(translate(*message));
        co_return std::nullopt;
    }
    // Awaited before params() is read, so the result holds the edited values.
    co_await object->setParams(*edited);
    co_return object->params();
}

} // namespace HomeCardConfig
