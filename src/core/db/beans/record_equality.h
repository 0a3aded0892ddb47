#pragma once

#include "core/db/beans/app_kv_bean.h"
#include "core/db/beans/asset_bean.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_members.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/installment_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/notify_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/beans/repeat_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/beans/shopping_bean.h"
#include "core/db/beans/tag_bean.h"
#include "core/db/beans/target_day_bean.h"
#include "core/db/beans/template_bill_bean.h"

#include <cstddef>

// Value equality of the records over their stored fields. Values held only in
// memory after loading (attached accounts, cached lists and totals) never
// count, so a record read twice from one row compares equal. Every qHash
// agrees with its operator==, which lets the records key QHash and QSet.
//
// Doubles compare numerically (0.0 equals -0.0, NaN equals nothing); times
// compare by instant and UTC flag; the bill inside a recurring bill, a plan
// or a template compares as a bill.

bool operator==(const BillBean &a, const BillBean &b);
bool operator==(const BillBookBean &a, const BillBookBean &b);
bool operator==(const BillTypeBean &a, const BillTypeBean &b);
bool operator==(const CashBean &a, const CashBean &b);
bool operator==(const AssetBean &a, const AssetBean &b);
bool operator==(const TargetDayBean &a, const TargetDayBean &b);
bool operator==(const BillMember &a, const BillMember &b);
bool operator==(const BillMembers &a, const BillMembers &b);
bool operator==(const InstallmentBean &a, const InstallmentBean &b);
bool operator==(const InstallmentExtraInfo &a, const InstallmentExtraInfo &b);
bool operator==(const LoanBean &a, const LoanBean &b);
bool operator==(const MemberBean &a, const MemberBean &b);
bool operator==(const RecycleBillBean &a, const RecycleBillBean &b);
bool operator==(const SavingRecord &a, const SavingRecord &b);
bool operator==(const ShoppingBean &a, const ShoppingBean &b);
bool operator==(const TagBean &a, const TagBean &b);
bool operator==(const TemplateBillBean &a, const TemplateBillBean &b);

size_t qHash(const BillBean &bean, size_t seed = 0);
size_t qHash(const BillBookBean &bean, size_t seed = 0);
size_t qHash(const BillTypeBean &bean, size_t seed = 0);
size_t qHash(const CashBean &bean, size_t seed = 0);
size_t qHash(const AssetBean &bean, size_t seed = 0);
size_t qHash(const TargetDayBean &bean, size_t seed = 0);
size_t qHash(const AppKVBean &bean, size_t seed = 0);
size_t qHash(const BillMember &bean, size_t seed = 0);
size_t qHash(const BillMembers &bean, size_t seed = 0);
size_t qHash(const InstallmentBean &bean, size_t seed = 0);
size_t qHash(const InstallmentExtraInfo &bean, size_t seed = 0);
size_t qHash(const MortgageAdjuestLog &bean, size_t seed = 0);
size_t qHash(const LoanBean &bean, size_t seed = 0);
size_t qHash(const MemberBean &bean, size_t seed = 0);
size_t qHash(const RecycleBillBean &bean, size_t seed = 0);
size_t qHash(const SavingRecord &bean, size_t seed = 0);
size_t qHash(const ShoppingBean &bean, size_t seed = 0);
size_t qHash(const TagBean &bean, size_t seed = 0);
size_t qHash(const RepeatBean &bean, size_t seed = 0);
size_t qHash(const NotifyBean &bean, size_t seed = 0);
size_t qHash(const TemplateBillBean &bean, size_t seed = 0);
