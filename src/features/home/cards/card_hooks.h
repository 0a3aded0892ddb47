#pragma once

#include "core/db/beans/budget_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/beans/target_day_bean.h"

#include <functional>
#include <optional>

class QWidget;

// The pages the dashboard cards open that live in other features; each is
// installed where that page is built. A card whose page is not installed
// logs the tap and tells the user it is not available yet.
struct CardHooks
{
    // Book id 0: the all-books settings; a shared book: its shared-book
    // edit page; else the book's edit page.
    std::function<void(QWidget *context, qint64 bid)> openBookSettings;
    // The settlement page of an AA book.
    std::function<void(QWidget *context, qint64 bid)> openSettlement;
    // The budget's detail page; a member budget names its member and shows
    // the record as given.
    std::function<void(QWidget *context, const BudgetBean &budget, bool isShare, std::optional<qint64> memberId)>
        openBudgetDetail;
    std::function<void(QWidget *context)> openSavingPlans;
    std::function<void(QWidget *context, const SavingBankBean &plan)> openSavingPlan;
    std::function<void(QWidget *context, const TargetDayBean &day)> openTargetDay;
    // The daily receipt dialog of a book.
    std::function<void(QWidget *context, qint64 bid)> openDailyBill;
    // A real account's page.
    std::function<void(QWidget *context, const CashBean &cash)> openCashPage;
};

CardHooks &cardHooks();

// Logs that `what` is not installed yet and says so in a toast.
void reportMissingCardPage(const char *what);
