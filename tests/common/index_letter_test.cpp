/*
 * Checks the letter a name is filed under in an alphabetical list, and the sorting by that letter.
 * Chinese names go by their pinyin, and what has no plain Latin or pinyin initial goes under "#".
 */
#include "common/index_letter.h"

#include <gtest/gtest.h>

namespace {

TEST(IndexLetter, FilesNamesUnderTheirFirstLatinOrPinyinLetter)
{
    const struct
    {
        QString name;
        QString letter;
    } cases[] = {
        {QStringLiteral("张三"), QStringLiteral("Z")},
        {QStringLiteral("alice"), QStringLiteral("A")},
        {QStringLiteral("Bob"), QStringLiteral("B")},
        {QStringLiteral("1号"), QStringLiteral("#")},
        {QString(), QStringLiteral("#")},
        {QStringLiteral("😀 smile"), QStringLiteral("#")},
        // Accented letters are not read as their plain letter.
        {QStringLiteral("Émile"), QStringLiteral("#")},
        {QStringLiteral("E\u0301mile"), QStringLiteral("#")},
        // Traditional characters read as their simplified forms: 劉 as 刘 (liu).
        {QStringLiteral("劉備"), QStringLiteral("L")},
        {QStringLiteral("  空格"), QStringLiteral("#")},
    };
    for (const auto &item : cases)
        EXPECT_EQ(indexLetter(item.name), item.letter) << item.name.toStdString();
}

TEST(IndexLetter, SortsHashFirstAndKeepsTheListOrderWithinALetter)
{
    QList<QString> names {
        QStringLiteral("张三"), QStringLiteral("alice"), QStringLiteral("Bob"), QStringLiteral("1号"), QString(),
        QStringLiteral("安娜"), QStringLiteral("Zed")};
    sortByIndexLetter(names, [](const QString &name) { return indexLetter(name); });
    // "alice" and "安娜" share A and keep their input order, as do the two names under "#", so the
    // sort must be stable.
    const QList<QString> expected {QStringLiteral("1号"),   QString(),
                                   QStringLiteral("alice"), QStringLiteral("安娜"),
                                   QStringLiteral("Bob"),   QStringLiteral("张三"),
                                   QStringLiteral("Zed")};
    EXPECT_EQ(names, expected);
}

} // namespace
