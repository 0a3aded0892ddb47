// Storage location paths: cleaning typed text, the browsing tree, the flat
// prefix list and how a set of renames rewrites the stored paths.
#include "features/functions/item/asset_location_hierarchy.h"

#include <gtest/gtest.h>

namespace AssetLocationHierarchyTests {

using AssetLocationPaths::_cleanPath;

// Keeps the order of the nodes, so comparing its result with a list checks the sort order as well
// as the contents.
QStringList pathsOf(const QList<HierarchyNodePtr> &nodes)
{
    QStringList paths;
    for (const HierarchyNodePtr &node : nodes)
        paths.append(node->path);
    return paths;
}

TEST(AssetLocationPaths, CleansTypedText)
{
    // Segments that are empty or blank are dropped, so " / //  / " leaves nothing. Only the outer
    // ends of the text are trimmed: the spaces around the slash in "A / B" stay. With keepSlash a
    // leading slash survives only if a segment follows it ("/C/D" keeps it, "///" gives an empty
    // path), and none is added to a text that had none.
    const QList<std::tuple<QString, bool, QString>> cases {
        {QString(), false, QString()},
        {QStringLiteral(" / //  / "), false, QString()},
        {QStringLiteral("///"), true, QString()},
        {QStringLiteral("  /次卧//衣柜/ "), false, QStringLiteral("次卧/衣柜")},
        {QStringLiteral("A / B"), false, QStringLiteral("A / B")},
        {QStringLiteral("/C/D"), true, QStringLiteral("/C/D")},
        {QStringLiteral("C//D/"), true, QStringLiteral("C/D")},
    };
    for (const auto &[text, keepSlash, expected] : cases)
        EXPECT_EQ(_cleanPath(text, keepSlash), expected) << text.toStdString();
}

TEST(AssetLocationPaths, BuildsTheTree)
{
    EXPECT_TRUE(buildLocationHierarchyRoots({}).isEmpty());
    EXPECT_TRUE(ManagedLocationNode::fromLocations({}).isEmpty());
    // The two lists must give the same tree. In the first the child comes before its parent, which
    // must not give a second A; in the second A is not stored at all and has to be made from A/B.
    for (const QStringList &stored : {QStringList {QStringLiteral("A/B"), QStringLiteral("A")},
                                      QStringList {QStringLiteral("A/B")}}) {
        const auto roots = buildLocationHierarchyRoots(stored);
        ASSERT_EQ(pathsOf(roots), QStringList {QStringLiteral("A")});
        EXPECT_EQ(pathsOf(roots.first()->children), QStringList {QStringLiteral("A/B")});
        // The child holds its parent weakly, so lock() gives a node only while roots keeps it
        // alive. Comparing the pointers shows it is the very node in the list, not an equal one.
        EXPECT_EQ(roots.first()->children.first()->parent.lock(), roots.first());
    }
    // The doubled slash must not become a nameless level between A and B.
    const auto gap = buildLocationHierarchyRoots({QStringLiteral("A//B")});
    ASSERT_EQ(gap.size(), 1);
    // The result starts with the node it was given, so one root with one child gives two entries.
    const auto all = collectDescendants(gap.first());
    EXPECT_EQ(pathsOf(all), (QStringList {QStringLiteral("A"), QStringLiteral("A/B")}));
    // Levels count from 1 at the top: A is 1 and A/B is 2.
    EXPECT_EQ(all.last()->level, 2);
    EXPECT_EQ(all.last()->parentPath, QStringLiteral("A"));

    // Nodes with children first, then by code unit.
    const auto roots = buildLocationHierarchyRoots(
        {QStringLiteral("b/1"), QStringLiteral("a"), QStringLiteral("c/2"), QStringLiteral("c/1/x"), QStringLiteral("B")});
    // b and c come first because they have children. Among the leaves B precedes a, since the
    // capital has the lower code unit (0x42 against 0x61); a sort that ignores case would swap
    // them.
    EXPECT_EQ(pathsOf(roots), (QStringList {QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("B"),
                                             QStringLiteral("a")}));
    EXPECT_EQ(pathsOf(childrenAtParentLevel(roots, QStringLiteral("c"))),
              (QStringList {QStringLiteral("c/1"), QStringLiteral("c/2")}));
    // An empty parent path stands for the top level and gives the roots themselves.
    EXPECT_EQ(pathsOf(childrenAtParentLevel(roots, QString())), pathsOf(roots));
    // An ancestor comes before what lies below it, but siblings come out last first: c/2 is listed
    // before c/1 although the level above shows c/1 first. Callers can rely on parents coming
    // early, not on the display order.
    EXPECT_EQ(pathsOf(collectDescendants(roots.at(1))),
              (QStringList {QStringLiteral("c"), QStringLiteral("c/2"), QStringLiteral("c/1"), QStringLiteral("c/1/x")}));
}

TEST(AssetLocationPaths, ListsEveryPrefixOnce)
{
    // The blank entry adds no node. The third text is cleaned to 客厅/柜子/上层, which shares its first
    // two prefixes with the first one, so four texts give four nodes: A and the three levels of
    // 客厅.
    const auto nodes = ManagedLocationNode::fromLocations(
        {QStringLiteral("客厅/柜子"), QStringLiteral("  "), QStringLiteral("/客厅//柜子/上层"), QStringLiteral("A")});
    QStringList paths, names, parents;
    for (const ManagedLocationNode &node : nodes) {
        paths.append(node.path);
        names.append(node.name);
        parents.append(node.parentPath());
    }
    EXPECT_EQ(paths, (QStringList {QStringLiteral("A"), QStringLiteral("客厅"), QStringLiteral("客厅/柜子"),
                                   QStringLiteral("客厅/柜子/上层")}));
    EXPECT_EQ(names, (QStringList {QStringLiteral("A"), QStringLiteral("客厅"), QStringLiteral("柜子"),
                                   QStringLiteral("上层")}));
    // A top-level node reports an empty parent path, here for A and 客厅.
    EXPECT_EQ(parents, (QStringList {QString(), QString(), QStringLiteral("客厅"), QStringLiteral("客厅/柜子")}));
}

// Renames the nodes named (path -> new name) and rewrites `stored` with the list.
struct RenameCase
{
    // Shown by SCOPED_TRACE when a case fails. The expected list runs parallel to the stored one,
    // entry by entry.
    const char *name;
    QStringList stored;
    QList<QPair<QString, QString>> edits;
    QStringList expected;
};

TEST(AssetLocationPaths, RewritesStoredPaths)
{
    // AB/C must stay as it is when A is renamed, so a prefix counts only up to a slash. In the
    // swap, applying A to B and then B to A one after the other would bring both items to A. The
    // child and parent case gives X/C/D, which needs both new names in a single pair for A/B.
    const QList<RenameCase> cases {
        {"a top level and everything below it",
         {QStringLiteral("A"), QStringLiteral("A/B"), QStringLiteral("A/B/C"), QStringLiteral("AB/C")},
         {{QStringLiteral("A"), QStringLiteral("X")}},
         {QStringLiteral("X"), QStringLiteral("X/B"), QStringLiteral("X/B/C"), QStringLiteral("AB/C")}},
        {"siblings swapped",
         {QStringLiteral("A/x"), QStringLiteral("B/y")},
         {{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("B"), QStringLiteral("A")}},
         {QStringLiteral("B/x"), QStringLiteral("A/y")}},
        {"a child and its parent",
         {QStringLiteral("A/B/D")},
         {{QStringLiteral("A/B"), QStringLiteral("C")}, {QStringLiteral("A"), QStringLiteral("X")}},
         {QStringLiteral("X/C/D")}},
        {"a trimmed name",
         {QStringLiteral("A/B")},
         {{QStringLiteral("A/B"), QStringLiteral("  B2 ")}},
         {QStringLiteral("A/B2")}},
        {"nothing changed", {QStringLiteral("A/B")}, {{QStringLiteral("A"), QStringLiteral(" A ")}},
         {QStringLiteral("A/B")}},
    };
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.name);
        QList<ManagedLocationNode> nodes = ManagedLocationNode::fromLocations(c.stored);
        for (const auto &[path, name] : c.edits) {
            // An edit changes a node's name and leaves its path alone, so later edits still find
            // nodes by their stored path, whatever has been renamed before.
            for (ManagedLocationNode &node : nodes) {
                if (node.path == path)
                    node.name = name;
            }
        }
        LocationPathResolver resolver(nodes);
        const LocationRenames renames = resolver.renames();
        // Longer old paths must come first, so that the closest match wins. With A/B to X/C ahead
        // of A to X, the path A/B/D becomes X/C/D; the other way round A would match first and
        // give X/B/D. Equal lengths may come in either order.
        for (qsizetype i = 1; i < renames.size(); ++i)
            EXPECT_GE(renames.at(i - 1).first.size(), renames.at(i).first.size());
        QStringList rewritten;
        for (const QString &path : c.stored)
            rewritten.append(transformLocationPath(path, renames));
        EXPECT_EQ(rewritten, c.expected);
    }
    // With no nodes there is nothing to look up, and a path comes back unchanged.
    LocationPathResolver none({});
    EXPECT_EQ(none.resolve(QStringLiteral("Q/R")), QStringLiteral("Q/R"));
    // A becomes B and the rewriting stops there. Feeding the result through the second pair would
    // give C/B.
    EXPECT_EQ(transformLocationPath(QStringLiteral("A/B"), {{QStringLiteral("A"), QStringLiteral("B")},
                                                              {QStringLiteral("B"), QStringLiteral("C")}}),
              QStringLiteral("B/B"))
        << "each path is rewritten once";
}

} // namespace AssetLocationHierarchyTests
