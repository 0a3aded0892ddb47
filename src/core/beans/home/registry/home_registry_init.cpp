#include "core/beans/home/registry/home_registry_init.h"

#include "common/translation_service.h"
#include "core/beans/home/cards/account_cards.h"
#include "core/beans/home/cards/background_card.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/cards/book_cards.h"
#include "core/beans/home/cards/budget_cards.h"
#include "core/beans/home/cards/statistics_cards.h"
#include "core/beans/home/cards/target_day_cards.h"
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/beans/home/registry/param_registry.h"
#include "core/managers/target_day_manager.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Stored = std::optional<QString>;

template<class T> ParamMeta::Factory intParamFactory()
{
    return [](const Stored &text) -> ParamPtr {
        if (!text)
            return nullptr;
        bool ok = false;
        const qint64 value = text->toLongLong(&ok);
        if (!ok)
            return nullptr;
        return std::make_shared<const T>(value);
    };
}

template<class T> ParamMeta::Factory doubleParamFactory()
{
    return [](const Stored &text) -> ParamPtr {
        if (!text)
            return nullptr;
        bool ok = false;
        const double value = text->toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return nullptr;
        return std::make_shared<const T>(value);
    };
}

template<class T> ParamMeta::Factory stringParamFactory()
{
    return [](const Stored &text) -> ParamPtr {
        if (!text)
            return nullptr;
        return std::make_shared<const T>(*text);
    };
}

ParamPtr readTime(const Stored &text)
{
    if (!text)
        return nullptr;
    const std::optional<TimeEnum> value = timeEnumOf(*text);
    return value ? std::make_shared<const TimeParam>(*value) : nullptr;
}

ParamPtr readAlignment(const Stored &text)
{
    if (!text)
        return nullptr;
    const std::optional<CardAlign> value = cardAlignOf(*text);
    return value ? std::make_shared<const AlignmentParam>(*value) : nullptr;
}

ParamPtr readBackground(const Stored &text)
{
    return std::make_shared<const BackgroundParam>(text.value_or(QString()));
}

ParamPtr readShareTargetDay(const Stored &text)
{
    if (!text)
        return nullptr;
    try {
        const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text->toStdString());
        if (!json.is_object())
            return nullptr;
        TargetDayBean day = TargetDayBean::fromJson(json);
        if (day.repeat && day.date)
            day.calculatedNextDate = syncCalculateNextDate(day);
        return std::make_shared<const ShareTargetDayParam>(std::move(day));
    } catch (const std::exception &) {
        return nullptr;
    }
}

template<class T> QList<ParamPtr> presets(std::initializer_list<typename T::ValueType> values)
{
    QList<ParamPtr> list;
    for (const auto &value : values)
        list.append(std::make_shared<const T>(value));
    return list;
}

QList<ParamPtr> times(std::initializer_list<TimeEnum> values)
{
    return presets<TimeParam>(values);
}

QList<ParamPtr> amounts(std::initializer_list<double> values)
{
    return presets<AmountParam>(values);
}

QList<ParamPtr> sources(std::initializer_list<qint64> values)
{
    return presets<DataSourceParam>(values);
}

template<class Card> CardMeta::Factory factoryOf()
{
    return [](qint64 bid, std::optional<HomeCardBean::Params> params) -> std::unique_ptr<BaseCard> {
        return std::make_unique<Card>(bid, std::move(params));
    };
}

} // namespace

void ParamAutoRegister::registerAll()
{
    using namespace ParamKeys;
    ParamRegistry &params = paramRegistry();
    const auto add = [&params](const QString &key, const char *label, ParamMeta::Factory factory, ParamGroup group) {
        params.registerParam(key, translate(QString::fromUtf8(label)), std::move(factory), group);
    };
    add(alignment, "对齐方式", readAlignment, ParamGroup::style);
    add(date, "时间", readTime, ParamGroup::data);
    add(amount, "预算金额", doubleParamFactory<AmountParam>(), ParamGroup::data);
    add(background, "背景图", readBackground, ParamGroup::style);
    add(color, "文字颜色", intParamFactory<ColorParam>(), ParamGroup::style);
    add(targetDay, "纪念日", intParamFactory<TargetDayParam>(), ParamGroup::data);
    // This one label stays in the source language.
    params.registerParam(shareTargetDay, QStringLiteral("纪念日"), readShareTargetDay, ParamGroup::data);
    add(billTypeOnlyPayout, "分类", stringParamFactory<BillTypeParam>(), ParamGroup::data);
    add(billType, "分类", stringParamFactory<BillTypeParam>(), ParamGroup::data);
    add(bookData, "数据源", intParamFactory<BookDataParam>(), ParamGroup::data);
    add(cash, "资产账户", stringParamFactory<CashParam>(), ParamGroup::data);
    add(fontSize, "字体大小", intParamFactory<FontSizeParam>(), ParamGroup::style);
    add(dataSource1, "数据源1", intParamFactory<DataSourceParam>(), ParamGroup::data);
    add(dataSource2, "数据源2", intParamFactory<DataSourceParam>(), ParamGroup::data);
    add(dataSource3, "数据源3", intParamFactory<DataSourceParam>(), ParamGroup::data);
    add(member, "成员", stringParamFactory<MemberParam>(), ParamGroup::data);
    add(savingBank, "存钱", intParamFactory<SavingBankParam>(), ParamGroup::data);
}

void CardAutoRegister::registerAll()
{
    using namespace ParamKeys;
    using S = CardShape;
    using T = TimeEnum;
    CardRegistry &cards = cardRegistry();
    const auto title = [](const char *text) { return translate(QString::fromUtf8(text)); };
    const QList<ParamPtr> own;
    const QList<ParamPtr> periods = times({T::weekly, T::month, T::year, T::all});

    cards.registerCard(CardType::background, title("纯图片"),
                       {S::rectangle, S::rectangle2, S::square, S::square2, S::square3, S::square4},
                       factoryOf<BackgroundCard>(), {{background, own}});
    cards.registerCard(CardType::book, title("账本封面"), {S::rectangle}, factoryOf<BookCard>(),
                       {{date, periods},
                        {amount, amounts({1000, 2000, 3000, 5000, 7000, 10000})},
                        {bookData, presets<BookDataParam>({0, 4, 1, 2, 3, 5})}});
    cards.registerCard(
        CardType::bills, title("账单列表"), {S::list}, factoryOf<BillListCard>(),
        {{date, times({T::today, T::nearly3, T::nearly7, T::nearly30, T::weekly, T::month, T::year, T::all})}});
    cards.registerCard(CardType::income_amount, title("收支统计"), {S::rectangle, S::rectangle2, S::square3, S::square4},
                       factoryOf<IncomeCard>(),
                       {{date, times({T::today, T::weekly, T::month, T::lastMonth, T::year, T::all})},
                        {background, own},
                        {color, own}});
    cards.registerCard(CardType::type_amount, title("分类统计"), {S::rectangle2, S::square3, S::square4},
                       factoryOf<TypeCard>(), {{billType, own}, {date, periods}, {background, own}, {color, own}});
    cards.registerCard(CardType::budget, title("账本预算"), {S::rectangle}, factoryOf<BudgetCard>(),
                       {{date, periods},
                        {amount, amounts({1000, 2000, 3000, 5000, 7000, 10000})},
                        {background, own},
                        {color, own}});
    // This one title stays in the source language.
    cards.registerCard(CardType::type_budget, QStringLiteral("分类预算卡片"), {S::rectangle, S::square3, S::square4},
                       factoryOf<TypeBudgetCard>(),
                       {{date, periods},
                        {billTypeOnlyPayout, own},
                        {amount, amounts({500, 1000, 1500, 2000, 3000})},
                        {background, own},
                        {color, own}});
    cards.registerCard(CardType::target_day, title("纪念日"), {S::rectangle, S::square2, S::square3, S::square4},
                       factoryOf<TargetDayCard>(), {{targetDay, own}, {background, own}, {color, own}});
    cards.registerCard(CardType::share_target_day, title("纪念日"),
                       {S::rectangle, S::rectangle2, S::square2, S::square3, S::square4},
                       factoryOf<ShareTargetDayCard>(), {{shareTargetDay, own}, {background, own}, {color, own}});
    cards.registerCard(CardType::saving_bank, title("存钱"), {S::square3, S::square4}, factoryOf<SavingBankCard>(),
                       {{savingBank, own}, {color, own}, {background, own}});
    cards.registerCard(CardType::cash, title("资产账户"), {S::rectangle2, S::square3, S::square4},
                       factoryOf<CashCard>(), {{cash, own}, {color, own}, {background, own}});
    cards.registerCard(CardType::book3, title("账本封面"), {S::rectangle}, factoryOf<Book3Card>(),
                       {{date, periods},
                        {dataSource1, sources({0, 1, 2, 3, 4})},
                        {dataSource2, sources({0, 1, 2, 3, 4})},
                        {dataSource3, sources({0, 1, 2, 3, 4})},
                        {background, own},
                        {color, own},
                        {fontSize, own},
                        {alignment, presets<AlignmentParam>({CardAlign::centerLeft, CardAlign::center,
                                                             CardAlign::centerRight})}});
    cards.registerCard(CardType::member_budget, title("成员预算"), {S::rectangle, S::square3, S::square4},
                       factoryOf<MemberBudgetCard>(),
                       {{date, periods},
                        {member, own},
                        {amount, amounts({500, 1000, 1500, 2000, 3000, 5000, 8000})},
                        {background, own},
                        {color, own}});
    cards.registerCard(CardType::member, title("成员统计"), {S::rectangle2, S::square3, S::square4},
                       factoryOf<MemberCard>(),
                       {{member, own}, {date, periods}, {dataSource1, sources({1, 2, 3, 4})}, {background, own},
                        {color, own}});
}

void HomeRegistryInit::initialize()
{
    ParamAutoRegister::registerAll();
    CardAutoRegister::registerAll();
}
