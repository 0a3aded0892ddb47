/*
 * Supplies the typed parameters of the two book cover cards, with the values used when nothing is
 * stored. BookCard also carries its amount on into the budget of the book, while Book3Card only
 * describes what to display and how. The getters read BaseCard's stored texts anew on each call.
 */
#include "core/beans/home/cards/book_cards.h"

#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/managers/book_manager.h"

std::shared_ptr<const TimeParam> BookCard::time() const
{
    return timeOr(TimeEnum::month);
}

std::shared_ptr<const BookDataParam> BookCard::dataSourceParam() const
{
    return readOr<BookDataParam>(ParamKeys::bookData, 0);
}

std::shared_ptr<const AmountParam> BookCard::budget() const
{
    return readOr<AmountParam>(ParamKeys::amount, 0.0);
}

ParamList BookCard::configedParams() const
{
    return {{ParamKeys::date, time()}, {ParamKeys::bookData, dataSourceParam()}, {ParamKeys::amount, budget()}};
}

QCoro::Task<> BookCard::setParams(ParamList params)
{
    // The order matters: time() reads the stored parameters, so they must be replaced first or the
    // budget would go to the previous period.
    applyParams(params);
    co_await writeBudget(params, false, std::nullopt, time()->budgetType());
}

std::shared_ptr<const TimeParam> Book3Card::time() const
{
    return timeOr(TimeEnum::month);
}

std::shared_ptr<const DataSourceParam> Book3Card::source1Param() const
{
    // read() has no fallback, so an unset source stays null and configedParams() leaves its entry
    // out.
    return read<DataSourceParam>(ParamKeys::dataSource1);
}

std::shared_ptr<const DataSourceParam> Book3Card::source2Param() const
{
    return read<DataSourceParam>(ParamKeys::dataSource2);
}

std::shared_ptr<const DataSourceParam> Book3Card::source3Param() const
{
    return read<DataSourceParam>(ParamKeys::dataSource3);
}

std::shared_ptr<const FontSizeParam> Book3Card::fontSizeParam() const
{
    return readOr<FontSizeParam>(ParamKeys::fontSize, kDefaultFontSize);
}

std::shared_ptr<const AlignmentParam> Book3Card::align() const
{
    return readOr<AlignmentParam>(ParamKeys::alignment, CardAlign::centerLeft);
}

std::shared_ptr<const ColorParam> Book3Card::color() const
{
    if (auto stored = read<ColorParam>(ParamKeys::color))
        return stored;
    // rgba() is an unsigned 32-bit ARGB value, so opaque red, 0xFFFF0000, becomes 4294901760
    // rather than a negative number.
    if (const std::optional<QColor> fore = BookManager::instance().bookOf(bid()).foreColor)
        return std::make_shared<const ColorParam>(qint64(fore->rgba()));
    const qint64 fallback = backgroundParam()->imageAvailable() ? ColorParam::kOpaqueWhite : ColorParam::kBlack87;
    return std::make_shared<const ColorParam>(fallback);
}

ParamList Book3Card::configedParams() const
{
    ParamList list {{ParamKeys::date, time()}, {ParamKeys::background, backgroundParam()}};
    // color() returns a colour in every case, so the stored key decides whether it is listed;
    // otherwise a colour derived from the book or the picture would look like a chosen one.
    if (stored(ParamKeys::color))
        list.append({ParamKeys::color, color()});
    const std::pair<QString, std::shared_ptr<const DataSourceParam>> sources[] = {
        {ParamKeys::dataSource1, source1Param()},
        {ParamKeys::dataSource2, source2Param()},
        {ParamKeys::dataSource3, source3Param()},
    };
    for (const auto &[key, source] : sources) {
        if (source)
            list.append({key, source});
    }
    list.append({ParamKeys::fontSize, fontSizeParam()});
    list.append({ParamKeys::alignment, align()});
    return list;
}
