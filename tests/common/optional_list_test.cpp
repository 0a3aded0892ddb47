/*
 * Checks that copyList prefers the replacement, falls back to the current list, stays empty when
 * both are absent, and returns a list with its own buffer, shown by comparing data pointers.
 */
#include "common/optional_list.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionalListTest, CopyListNeverSharesTheSource)
{
    const std::optional<QList<int>> none;
    EXPECT_FALSE(copyList<int>(none, none));
    const std::optional<QList<int>> current = QList<int> {1, 2};
    const std::optional<QList<int>> replacement = QList<int> {3};
    EXPECT_EQ(copyList(replacement, current), replacement);
    const std::optional<QList<int>> copy = copyList(none, current);
    ASSERT_EQ(copy, current);
    EXPECT_NE(copy->constData(), current->constData()) << "a detached copy, not a shared list";
}

} // namespace
