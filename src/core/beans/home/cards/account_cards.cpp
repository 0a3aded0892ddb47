/*
 * Reads the typed parameters of the two account cards from the stored texts and lists them for the
 * parameter page, with a fallback where nothing usable is stored.
 */
#include "core/beans/home/cards/account_cards.h"

#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"

std::shared_ptr<const CashParam> CashCard::cashParam() const
{
    return readOr<CashParam>(ParamKeys::cash, QString());
}

ParamList CashCard::configedParams() const
{
    ParamList list {{ParamKeys::cash, cashParam()}};
    // Without a stored colour the list has no colour entry, so saving the same list again does not
    // turn the white fallback into a chosen colour.
    addColorIfStored(list);
    list.append({ParamKeys::background, backgroundParam()});
    return list;
}

std::shared_ptr<const SavingBankParam> SavingBankCard::savingBankParam() const
{
    return readOr<SavingBankParam>(ParamKeys::savingBank, 0);
}

ParamList SavingBankCard::configedParams() const
{
    ParamList list {{ParamKeys::savingBank, savingBankParam()}};
    addColorIfStored(list);
    list.append({ParamKeys::background, backgroundParam()});
    return list;
}
