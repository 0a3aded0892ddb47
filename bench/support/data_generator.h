#pragma once

#include "core/db/beans/bill_bean.h"

#include <QList>

class AppDatabase;

// The number of bills the benchmarks generate: PIMO_BENCH_BILLS (or the
// --bills= flag of every benchmark program), 100,000 when unset.
int benchBillCount();

// Deterministic benchmark data: the same seed always gives the same rows.
// Books, account groups, accounts, tags and members are written through their
// DAOs; the bills are only made (makeBills) or also written (fill).
class DataGenerator
{
public:
    struct Shape
    {
        int bills = benchBillCount();
        int books = 5;
        int accountGroups = 4;
        int accounts = 20;
        int tags = 30;
        int members = 8;
        int years = 5;
        double transferShare = 0.05;
        double refundShare = 0.02;
        quint32 seed = 20240601;
    };

    struct Filled
    {
        QList<qint64> bids;
        QList<qint64> cids;
        QList<qint64> tagIds;
        QList<qint64> mids;
        QList<qint64> rids;
    };

    explicit DataGenerator(Shape shape);
    DataGenerator();

    // Writes the dictionaries and the bills (in insertRecords batches of
    // 50,000); the refunds are linked to their origins afterwards.
    Filled fill(AppDatabase &database) const;
    // Writes only the dictionaries; returns their ids for makeBills.
    Filled fillDictionaries(AppDatabase &database) const;
    // The bills of `shape.bills`, with refunds pointing at origins by their
    // position (extend2 holds the origin's index until fill links them).
    QList<BillBean> makeBills(const Filled &dictionaries, AppDatabase &database) const;

    const Shape &shape() const { return shape_; }

    // Writes `lists` shopping lists and `entries` entries spread over them,
    // every fourth done on one of `rids` (in one transaction).
    static void fillShopping(AppDatabase &database, const QList<qint64> &rids, int lists, int entries);

private:
    class BillStream;

    Shape shape_;
};
