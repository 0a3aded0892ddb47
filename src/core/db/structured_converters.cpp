/*
 * Turns structured values into compact JSON text for a column and back. Encoding goes through each
 * value's toJson and compactText; decoding parses the text as an object or array first and then
 * hands it to fromJson, except for bills, which stay JSON. The converters hold no state, so one
 * shared instance of each serves all callers. They differ mainly in how they treat absent values
 * and empty text.
 */
#include "core/db/structured_converters.h"

#include "core/db/beans/installment_bean.h"
#include "core/db/beans/ledger_json.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/recycle_date.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/saving_bank_bean.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

namespace {

// Keeps the order of the items; an empty list still gives an array, so it stays distinct from an
// absent one.
template<class T> QString encodeList(const QList<T> &items)
{
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(item.toJson());
    return compactText(array);
}

// T cannot be deduced from the text, so callers name it. An exception from any element abandons
// the whole list; no partial list is returned.
template<class T> QList<T> decodeList(const QString &text)
{
    const Json array = parseArray(text);
    QList<T> items;
    items.reserve(qsizetype(array.size()));
    for (const Json &element : array)
        items.append(T::fromJson(element));
    return items;
}

} // namespace

const BillConverter &BillConverter::instance()
{
    // Built on the first call, and the language makes that safe when several threads call at once.
    static const BillConverter converter;
    return converter;
}

QString BillConverter::encode(const nlohmann::ordered_json &bill) const
{
    return compactText(bill);
}

nlohmann::ordered_json BillConverter::decode(const QString &text) const
{
    return parseObject(text);
}

const InstallmentComponentsConverter &InstallmentComponentsConverter::instance()
{
    static const InstallmentComponentsConverter converter;
    return converter;
}

std::optional<QString>
InstallmentComponentsConverter::encode(const std::optional<QList<InstallmentComponent>> &components) const
{
    // An absent list becomes NULL, while a present but empty one is written as an empty array, and
    // decode keeps the two apart.
    if (!components)
        return std::nullopt;
    return encodeList(*components);
}

std::optional<QList<InstallmentComponent>>
InstallmentComponentsConverter::decode(const std::optional<QString> &text) const
{
    // Empty text is caught before parsing, so it reads as no list here instead of reaching
    // parseArray.
    if (!text || text->isEmpty())
        return std::nullopt;
    return decodeList<InstallmentComponent>(*text);
}

const NotifyConverter &NotifyConverter::instance()
{
    static const NotifyConverter converter;
    return converter;
}

std::optional<QString> NotifyConverter::encode(const std::optional<NotifyBean> &notify) const
{
    if (!notify)
        return std::nullopt;
    return compactText(notify->toJson());
}

std::optional<NotifyBean> NotifyConverter::decode(const std::optional<QString> &text) const
{
    // Only NULL is let off; empty text goes on to parseObject.
    if (!text)
        return std::nullopt;
    return NotifyBean::fromJson(parseObject(*text));
}

const RecycleDateConverter &RecycleDateConverter::instance()
{
    static const RecycleDateConverter converter;
    return converter;
}

QString RecycleDateConverter::encode(const RecycleDate &date) const
{
    return compactText(date.toJson());
}

RecycleDate RecycleDateConverter::decode(const QString &text) const
{
    return RecycleDate::fromJson(parseObject(text));
}

const RepeatConverter &RepeatConverter::instance()
{
    static const RepeatConverter converter;
    return converter;
}

std::optional<QString> RepeatConverter::encode(const std::optional<RepeatBean> &repeat) const
{
    if (!repeat)
        return std::nullopt;
    return compactText(repeat->toJson());
}

std::optional<RepeatBean> RepeatConverter::decode(const std::optional<QString> &text) const
{
    // As with reminders, only NULL means no rule, and any text must parse as an object.
    if (!text)
        return std::nullopt;
    return RepeatBean::fromJson(parseObject(*text));
}

const SavingReocrdCoverter &SavingReocrdCoverter::instance()
{
    static const SavingReocrdCoverter converter;
    return converter;
}

QString SavingReocrdCoverter::encode(const QList<SavingRecord> &records) const
{
    return encodeList(records);
}

// There is no optional here: the column must hold array text, and empty text is not turned into an
// empty list as it is for installment components.
QList<SavingRecord> SavingReocrdCoverter::decode(const QString &text) const
{
    return decodeList<SavingRecord>(text);
}
