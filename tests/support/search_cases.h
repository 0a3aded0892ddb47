#pragma once

#include <QList>
#include <QString>

// One table of keywords for every search of bills (the bill list's SQL and
// the bills table's quick search): the bills, by amount and remark, and the
// bills (by index into kSearchBills) each keyword finds.
struct SearchBill
{
    double amount;
    const char *remark;
};

inline const QList<SearchBill> kSearchBills {
    {3, "tip 15% off"}, {4, "file_name"}, {5, "C:\\docs"}, {6, "lunch 15 off, filexname"}, {10, "taxi"}, {1234.5, "rent"},
};

struct SearchCase
{
    QString keyword;
    QList<int> found;
};

inline QList<SearchCase> searchCases()
{
    return {
        {QStringLiteral("%"), {0}},
        {QStringLiteral("15%"), {0}},
        {QStringLiteral("_"), {1}},
        {QStringLiteral("file_"), {1}},
        {QStringLiteral("\\"), {2}},
        {QStringLiteral("C:\\d"), {2}},
        {QStringLiteral("10.00"), {4}},
        {QStringLiteral("1,234.50"), {5}},
        {QStringLiteral("1234.5"), {5}},
        {QStringLiteral("off"), {0, 3}},
        // Cut to its first 200 characters, blanks and all, then trimmed.
        {QStringLiteral("taxi") + QString(100'000, QLatin1Char(' ')) + QStringLiteral("x"), {4}},
    };
}
