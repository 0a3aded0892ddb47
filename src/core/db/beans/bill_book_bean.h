#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/cash_bean.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One row of `bill_book`.
struct BillBookBean
{
    std::optional<qint64> bid;
    QString name;
    std::optional<QString> assetIcon;
    std::optional<QString> customIcon;
    std::optional<QColor> foreColor;
    std::optional<double> budget;
    std::optional<double> monthBudget;
    std::optional<QString> types;
    std::optional<qint64> sort;
    std::optional<qint64> del;
    std::optional<QDateTime> createTime;
    std::optional<qint64> bookType;
    std::optional<QString> sBid;
    std::optional<qint64> ownerUser;
    std::optional<qint64> modifiedBy;
    std::optional<QString> sMids;
    std::optional<QDateTime> modifyTime;
    std::optional<qint64> syncTime;
    std::optional<QString> extend1;
    std::optional<QString> extend2;

    bool isShare() const { return sBid && !sBid->isEmpty(); }

    // The accounts and bill types a book offers, read from the managers'
    // caches; nothing here touches the database.

    // Per-book accounts apply only while the account manager says so; a
    // local book that owns none offers the accounts of no book.
    QList<qint64> cids() const;
    QList<CashBean> cashs() const;

    // Copies of the types the book lists in `types`, in that order, of one
    // income kind when given; unknown and deleted types are left out.
    QList<BillTypeBean> ownTypes(std::optional<qint64> income = std::nullopt) const;
    QList<BillTypeBean> allTypes() const { return ownTypes(); }
    QList<BillTypeBean> payoutTypes() const { return ownTypes(2); }
    QList<BillTypeBean> incomeTypes() const { return ownTypes(1); }
    // A local book without a list of its own offers every local type in use;
    // a shared one offers nothing beyond its list.
    QList<BillTypeBean> allTypesOrAll() const;
    QList<BillTypeBean> payoutTypesOrAll() const;
    QList<BillTypeBean> incomeTypesOrAll() const;

    // The all-books view (bid 0) takes the day its books agree on, else its
    // own.
    int startDay() const;
    // The first day of the accounting month of this book alone.
    int ownStartDay() const;
    void setStartDay(int day);

    // None when the book has no layout or `extend1` is not a JSON list; the
    // cards this version reads otherwise (see HomeCardBean::layoutFromJson).
    std::optional<QList<HomeCardBean>> cards() const;
    // No list clears the layout.
    void setCards(const std::optional<QList<HomeCardBean>> &cards);

private:
    QList<BillTypeBean> typesOrAll(std::optional<qint64> income) const;
};
