// The chooser's and the manager's state: where the chooser opens, what
// confirming gives (also at once, which keeps the item where it is), the
// custom dialog's paths, the manager's refusals and renames followed.
#include "features/functions/item/asset_location_states.h"

#include <gtest/gtest.h>

namespace AssetLocationStatesTests {

// Covers the shapes the tests need: A and A/B have children, A/E is a leaf beside a node with
// children, and F is a leaf at the top.
const QStringList kStored {QStringLiteral("A/B/C"), QStringLiteral("A/B/D"), QStringLiteral("A/E"),
                           QStringLiteral("F")};

// Looks only at the level on show and gives null for any other path. The tests hand the result
// straight to tap(), so the path they name must be on that level.
HierarchyNodePtr nodeOn(const LocationLevelWalk &walk, const QString &path)
{
    for (const HierarchyNodePtr &node : walk.level()) {
        if (node->path == path)
            return node;
    }
    return nullptr;
}

QStringList levelPaths(const LocationLevelWalk &walk)
{
    QStringList paths;
    for (const HierarchyNodePtr &node : walk.level())
        paths.append(node->path);
    return paths;
}

TEST(LocationChoice, OpensOnTheCurrentLevelAndConfirmingAtOnceKeepsThePath)
{
    LocationChoice choice(kStored, QStringLiteral("A/B/C"));
    // Each entry is a full path and not a bare name. The trail ends at the parent of the current
    // path, so the current place appears as a row.
    EXPECT_EQ(choice.walk().breadcrumb(), (QStringList {QStringLiteral("A"), QStringLiteral("A/B")}));
    EXPECT_EQ(levelPaths(choice.walk()), (QStringList {QStringLiteral("A/B/C"), QStringLiteral("A/B/D")}));
    EXPECT_EQ(choice.confirmed(), QStringLiteral("A/B/C")) << "not moved up a level";
    // Tapping the row that is already selected keeps it; it does not toggle the choice off.
    choice.tap(nodeOn(choice.walk(), QStringLiteral("A/B/C")));
    EXPECT_EQ(choice.confirmed(), QStringLiteral("A/B/C"));
    choice.tap(nodeOn(choice.walk(), QStringLiteral("A/B/D")));
    EXPECT_EQ(choice.confirmed(), QStringLiteral("A/B/D"));
}

TEST(LocationChoice, ConfirmingAnotherLevelGivesThatLevel)
{
    LocationChoice choice(kStored, QStringLiteral("A/B/C"));
    // The number is an index into the breadcrumb: 0 goes to A, and -1 to the top level above it.
    // Leaving the level drops A/B/C as the answer, and the level itself takes its place. The top
    // level has no path, so there the answer has no value.
    choice.walk().goTo(0);
    EXPECT_EQ(choice.confirmed(), QStringLiteral("A"));
    choice.walk().goTo(-1);
    EXPECT_EQ(choice.confirmed(), std::nullopt);

    LocationChoice none(kStored, std::nullopt);
    EXPECT_TRUE(none.walk().breadcrumb().isEmpty());
    EXPECT_EQ(none.confirmed(), std::nullopt);
    // A has children, so the tap walks into it instead of picking a leaf, and the level entered
    // becomes the answer.
    none.tap(nodeOn(none.walk(), QStringLiteral("A")));
    EXPECT_EQ(none.walk().breadcrumb(), QStringList {QStringLiteral("A")});
    EXPECT_EQ(none.confirmed(), QStringLiteral("A"));
    // The base for typing ends in a slash, which the custom dialog needs to tell it from text to
    // edit. At the top level the slash stands alone.
    EXPECT_EQ(none.customBase(), QStringLiteral("A/"));
    none.walk().up();
    EXPECT_EQ(none.customBase(), QStringLiteral("/"));

    LocationChoice unknown(kStored, QStringLiteral("Z/Y"));
    EXPECT_TRUE(unknown.walk().breadcrumb().isEmpty()) << "an unknown path opens the top level";
    LocationChoice empty({}, std::nullopt);
    EXPECT_TRUE(empty.walk().level().isEmpty());
    EXPECT_EQ(empty.confirmed(), std::nullopt);
}

TEST(LocationChoice, FollowsRenames)
{
    LocationChoice choice(kStored, QStringLiteral("A/B/C"));
    // The longer path comes first, as transformLocationPath takes the first match, and its new
    // value already carries the new name of its parent.
    const LocationRenames renames {{QStringLiteral("A/B"), QStringLiteral("X/B")}, {QStringLiteral("A"), QStringLiteral("X")}};
    QStringList fresh;
    for (const QString &path : kStored)
        fresh.append(transformLocationPath(path, renames));
    // The stored paths passed in are already rewritten and give the new tree. The pairs then move
    // what the choice remembers by path: the breadcrumb, the selection and the initial path. One
    // left behind would name a place the new tree lacks.
    choice.followRenames(fresh, renames);
    EXPECT_EQ(choice.walk().breadcrumb(), (QStringList {QStringLiteral("X"), QStringLiteral("X/B")}));
    EXPECT_EQ(choice.selected(), QStringLiteral("X/B/C"));
    EXPECT_EQ(choice.initial(), QStringLiteral("X/B/C"));
    EXPECT_EQ(levelPaths(choice.walk()), (QStringList {QStringLiteral("X/B/C"), QStringLiteral("X/B/D")}));
    EXPECT_EQ(choice.confirmed(), QStringLiteral("X/B/C"));
}

TEST(CustomLocationInput, ResolvesAgainstTheBase)
{
    // Splits after the last slash: what comes before it is the base, the rest is the text to edit.
    // So A/B/ is all base, 客厅 is all text, and a lone slash gives two empty parts.
    EXPECT_EQ(CustomLocationInput::split(QStringLiteral("A/B/")),
              (QPair<QString, QString> {QStringLiteral("A/B"), QString()}));
    EXPECT_EQ(CustomLocationInput::split(QStringLiteral("/")), (QPair<QString, QString> {QString(), QString()}));
    EXPECT_EQ(CustomLocationInput::split(QStringLiteral("客厅")),
              (QPair<QString, QString> {QString(), QStringLiteral("客厅")}));
    const QString base = QStringLiteral("A/B");
    // A leading slash means from the top and ignores the base: C/D gives A/B/C/D, but /C/D gives
    // C/D. Input without any real segment gives an empty path, never the base, so an empty entry
    // cannot pass for A/B.
    const QList<QPair<QString, QString>> cases {
        {QStringLiteral("C/D"), QStringLiteral("A/B/C/D")},
        {QStringLiteral("/C/D"), QStringLiteral("C/D")},
        {QStringLiteral("C//D/"), QStringLiteral("A/B/C/D")},
        {QStringLiteral("///"), QString()},
        {QStringLiteral("  "), QString()},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(CustomLocationInput::resolve(base, input), expected) << input.toStdString();
    EXPECT_EQ(CustomLocationInput::resolve(QString(), QStringLiteral("C")), QStringLiteral("C"));
}

TEST(LocationRenaming, RefusesAndRenames)
{
    LocationRenaming renaming({QStringLiteral("A/x"), QStringLiteral("B/y"), QStringLiteral("AB/C")});
    // The return value is the reason for refusing; no value means the name was accepted.
    EXPECT_EQ(renaming.rename(QStringLiteral("A"), QStringLiteral("  ")), QStringLiteral("位置名称不能为空"));
    EXPECT_EQ(renaming.rename(QStringLiteral("A"), QStringLiteral("P/Q")), QStringLiteral("位置名称不能包含 /"));
    EXPECT_EQ(renaming.rename(QStringLiteral("A"), QStringLiteral("B")), QStringLiteral("同级位置名称不能重复"));
    EXPECT_EQ(renaming.rename(QStringLiteral("A"), QStringLiteral("A")), std::nullopt) << "its own name passes";
    // A path that is not in the tree is neither refused nor recorded.
    EXPECT_EQ(renaming.rename(QStringLiteral("nowhere"), QStringLiteral("Z")), std::nullopt);
    EXPECT_TRUE(renaming.renames().isEmpty());

    EXPECT_EQ(renaming.rename(QStringLiteral("A"), QStringLiteral("X")), std::nullopt);
    // The node is still addressed by its stored path A although it is called X by now. Going back
    // to the stored name leaves no pair behind.
    EXPECT_EQ(renaming.rename(QStringLiteral("A"), QStringLiteral("A")), std::nullopt);
    EXPECT_TRUE(renaming.renames().isEmpty()) << "renamed there and back";

    // The order matters: B has to give up its name before A can take it. Uniqueness is checked
    // against the current names, not the stored ones.
    EXPECT_EQ(renaming.rename(QStringLiteral("B"), QStringLiteral("C")), std::nullopt);
    EXPECT_EQ(renaming.rename(QStringLiteral("A"), QStringLiteral(" B ")), std::nullopt);
    EXPECT_EQ(renaming.currentName(QStringLiteral("A")), QStringLiteral("B"));
    EXPECT_EQ(renaming.displayNameOf(QStringLiteral("A")), QStringLiteral("B"));
    EXPECT_EQ(renaming.finishRefusal(), std::nullopt);
    const LocationRenames renames = renaming.renames();
    // A/x ends at B/x and B/y at C/y, although B is both a new name and an old one. AB/C only
    // looks like a match for A and stays.
    EXPECT_EQ(transformLocationPath(QStringLiteral("A/x"), renames), QStringLiteral("B/x"));
    EXPECT_EQ(transformLocationPath(QStringLiteral("B/y"), renames), QStringLiteral("C/y"));
    EXPECT_EQ(transformLocationPath(QStringLiteral("AB/C"), renames), QStringLiteral("AB/C"));
}

} // namespace AssetLocationStatesTests
