#pragma once

#include "common/image_source.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/cash_icon_bean.h"

#include <QString>

#include <optional>

enum class CashTypeEnum { income, pay, loan, transfer, dummy };

// Icons, groups and index letters of accounts and their companions.
namespace CashDisplay {

ImageSource iconProvider(const CashBean &cash);
ImageSource iconProvider(const CashGroupBean &group);
ImageSource iconProvider(const CashIconBean &entry);
// The account's group from the account manager's cache: by server id for an
// account of a shared book, else by local group id.
std::optional<CashGroupBean> cashGroup(const CashBean &cash);
bool isShare(const CashGroupBean &group);

// The index-list header letter.
QString getSuspensionTag(const CashIconBean &entry);
QString getSuspensionTag(const CurrencyBean &currency);

// The translated label ("收入", "支出", ...) and the text form "CashTypeEnum.<name>".
QString label(CashTypeEnum type);
QString textForm(CashTypeEnum type);

} // namespace CashDisplay
