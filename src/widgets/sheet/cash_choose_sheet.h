#pragma once

#include "core/db/beans/cash_bean.h"

#include <QList>
#include <QMetaType>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CashChoosePanel;
class QWidget;

// The general account chooser: the accounts of a book (archived ones left
// out) by group, with the filters below; a pick closes it with the account.
class CashChooseSheet
{
public:
    struct Inputs
    {
        // Only accounts; false leads with "不选择账户", a blank account.
        bool mustChoose = true;
        QList<qint64> excludeCid;
        qint64 bid = 0;
        bool noCreate = false;
        bool creditAccount = false;
        // With no book, accounts of shared books are left out.
        bool localOnly = false;
        // Only accounts of this currency (none: every currency).
        std::optional<QString> currencyCode;
    };

    // Whether the chooser offers `cash` under `inputs` (archived accounts
    // and the book are the panel's concern).
    static bool offers(const Inputs &inputs, const CashBean &cash);
    // "未发现信用卡账户" for credit accounts, else "未发现账户，试试添加一个吧～".
    static QString emptyTitle(const Inputs &inputs);
    // The body, reporting a pick through `onPick`.
    static CashChoosePanel *buildBody(const Inputs &inputs, std::function<void(const CashBean &)> onPick);
    // Opens the account editor for a new account of the book, without
    // waiting for it; the list shows the account once it is saved.
    static void onAddCash(qint64 bid);

    // Titled "选择账户", 400 wide; the header's add button is left out with
    // `noCreate`. The chosen account, none when dismissed.
    static QCoro::Task<std::optional<CashBean>> show(QWidget *context, Inputs inputs);
};

