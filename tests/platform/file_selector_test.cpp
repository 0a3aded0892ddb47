#include "platform/file_selector.h"

#include <gtest/gtest.h>

TEST(FileSelectorTest, NameFiltersAdmitOnlyTheGivenExtensions)
{
    struct Case
    {
        QList<FileTypeFilter> filters;
        QStringList expected;
    };
    const Case cases[] = {
        {{{QStringLiteral("表格"), {QStringLiteral("csv"), QStringLiteral(".xlsx"), QStringLiteral("xls")}}},
         {QStringLiteral("表格 (*.csv *.xlsx *.xls)")}},
        {{{QString(), {QStringLiteral("pdf")}}}, {QStringLiteral("*.pdf (*.pdf)")}},
        {{{QStringLiteral("All"), {}}}, {QStringLiteral("All (*)")}},
        // Wildcards, separators and parentheses cannot widen a filter.
        {{{QStringLiteral("Bad (x)"), {QStringLiteral("*"), QStringLiteral("png) (*"), QStringLiteral("j p;g")}}},
         {QStringLiteral("Bad x (*.png *.jpg)")}},
        {{{QStringLiteral("Nothing safe"), {QStringLiteral("*"), QStringLiteral("..")}}}, {}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileDialogNameFilters(c.filters), c.expected);
}
