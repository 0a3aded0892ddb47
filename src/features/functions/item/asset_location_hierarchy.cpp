/*
 * Derives trees, flat prefix lists and renames from the stored location texts, without touching
 * the database. For browsing, buildLocationHierarchyRoots() makes linked nodes and
 * childrenAtParentLevel() picks and sorts one level of them. For renaming, fromLocations() lists
 * each prefix as a node with an editable name, LocationPathResolver turns the edited names into
 * (old, new) pairs, and transformLocationPath() applies those pairs to a path. Old paths stay the
 * keys throughout, and the pairs must stay sorted longest first for the last step to be right.
 */
#include "features/functions/item/asset_location_hierarchy.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

QString ManagedLocationNode::parentPath() const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Collects prefixes in a set, so places shared by several locations yield one node. For example
// "A//B/" and "A/C" give "A", "A/B" and "A/C", with the names "A", "B" and "C".
QList<ManagedLocationNode> ManagedLocationNode::fromLocations(const QStringList &locations)
{
    QSet<QString> prefixes;
    for (const QString &location : locations) {
        if (location.trimmed().isEmpty())
            continue;
        QString prefix;
        for (const QString &piece : location.split(QLatin1Char('/'))) {
            if (piece.isEmpty())
                continue;
            prefix = prefix.isEmpty() ? piece : prefix + QLatin1Char('/') + piece;
            prefixes.insert(prefix);
        }
    }
    QStringList sorted(prefixes.begin(), prefixes.end());
    // QString's operator< compares code units, with no locale collation.
    std::sort(sorted.begin(), sorted.end());
    QList<ManagedLocationNode> nodes;
    nodes.reserve(sorted.size());
    // Without a slash lastIndexOf() gives -1, so mid(0) takes the whole path as the name.
    for (const QString &path : sorted)
        nodes.append({path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)});
    return nodes;
}

namespace AssetLocationPaths {

// For example " //A//B/ " becomes "A/B", or "/A/B" when the leading slash is preserved. Trimming
// comes first, because otherwise outer blanks would hide the slashes at the ends.
QString _cleanPath(const QString &text, bool preserveLeadingSlash)
{
    if (text.isEmpty())
        return {};
    QString cleaned = text.trimmed();
    const bool leadingSlash = cleaned.startsWith(QLatin1Char('/'));
    qsizetype start = 0;
    while (start < cleaned.size() && cleaned.at(start) == QLatin1Char('/'))
        ++start;
    qsizetype end = cleaned.size();
    // Stopping at `start` keeps the length from going negative when the text is nothing but
    // slashes.
    while (end > start && cleaned.at(end - 1) == QLatin1Char('/'))
        --end;
    cleaned = cleaned.mid(start, end - start);
    static const QRegularExpression slashes(QStringLiteral("/+"));
    cleaned.replace(slashes, QStringLiteral("/"));
    // Only blanks between slashes name no place at all: storing " / " would
    // make a location nobody can see or pick.
    if (QString(cleaned).remove(QLatin1Char('/')).trimmed().isEmpty())
        return {};
    if (preserveLeadingSlash && leadingSlash && !cleaned.isEmpty())
        return QLatin1Char('/') + cleaned;
    return cleaned;
}

} // namespace AssetLocationPaths

// A node with children sorts first whatever its name: "Z" holding "Z/1" comes before a childless
// "A".
int compareHierarchyNodes(const HierarchyNode &a, const HierarchyNode &b)
{
    const bool aHas = !a.children.isEmpty();
    const bool bHas = !b.children.isEmpty();
    if (aHas != bHas)
        return aHas ? -1 : 1;
    return QString::compare(a.name, b.name, Qt::CaseSensitive);
}

namespace {

void sortLevel(QList<HierarchyNodePtr> &nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const HierarchyNodePtr &a, const HierarchyNodePtr &b) {
        return compareHierarchyNodes(*a, *b) < 0;
    });
}

} // namespace

// Works in two passes: the first creates one node per distinct path, the second links each node to
// its parent. Children are owned by their parent while the link back is weak, so there is no
// ownership cycle, and the caller must keep the returned roots for the tree to stay alive.
QList<HierarchyNodePtr> buildLocationHierarchyRoots(const QStringList &locations)
{
    QHash<QString, HierarchyNodePtr> byPath;
    QList<HierarchyNodePtr> created;
    for (const QString &location : locations) {
        const QStringList pieces = location.split(QLatin1Char('/'));
        QString previous;
        for (int j = 0; j < pieces.size(); ++j) {
            const QString &piece = pieces.at(j);
            if (piece.isEmpty())
                continue;
            const QString path = previous.isEmpty() ? piece : previous + QLatin1Char('/') + piece;
            if (!byPath.contains(path)) {
                auto node = std::make_shared<HierarchyNode>();
                node->name = piece;
                node->path = path;
                node->parentPath = previous;
                // The index counts empty pieces, so "A//B" gives B level 2 although its path is
                // "A/B". A path seen again keeps the level of its first node.
                node->level = j;
                byPath.insert(path, node);
                created.append(node);
            }
            previous = path;
        }
    }
    QList<HierarchyNodePtr> roots;
    for (const HierarchyNodePtr &node : created) {
        const HierarchyNodePtr parent = node->parentPath.isEmpty() ? nullptr : byPath.value(node->parentPath);
        if (parent) {
            parent->children.append(node);
            node->parent = parent;
        }
    }
    for (const HierarchyNodePtr &node : created) {
        if (!node->parent.lock())
            roots.append(node);
    }
    sortLevel(roots);
    return roots;
}

// The node itself comes first in the result. It must not be null, since it is dereferenced at
// once.
QList<HierarchyNodePtr> collectDescendants(const HierarchyNodePtr &node)
{
    QList<HierarchyNodePtr> all;
    // An explicit stack: a hostile location of thousands of names must not
    // exhaust the call stack.
    QList<HierarchyNodePtr> pending {node};
    while (!pending.isEmpty()) {
        HierarchyNodePtr next = pending.takeLast();
        all.append(next);
        // Pushed last to first, so that takeLast() hands out the first child next and the order
        // stays pre-order.
        for (qsizetype i = next->children.size() - 1; i >= 0; --i)
            pending.append(next->children.at(i));
    }
    return all;
}

// Sorts its own list, so the order of `roots` is untouched. A parent path that no node has gives
// an empty list.
QList<HierarchyNodePtr> childrenAtParentLevel(const QList<HierarchyNodePtr> &roots, const QString &parentPath)
{
    QList<HierarchyNodePtr> level;
    if (parentPath.isEmpty()) {
        level = roots;
    } else {
        for (const HierarchyNodePtr &root : roots) {
            for (const HierarchyNodePtr &node : collectDescendants(root)) {
                if (node->parentPath == parentPath)
                    level.append(node);
            }
        }
    }
    sortLevel(level);
    return level;
}

// The map holds indices into `nodes_`, the resolver's own copy, whose order must therefore not
// change.
LocationPathResolver::LocationPathResolver(const QList<ManagedLocationNode> &nodes)
    : nodes_(nodes)
{
    for (int i = 0; i < nodes_.size(); ++i)
        byPath_.insert(nodes_.at(i).path, i);
}

// Walks up from `path` until it meets a memoised ancestor, an unknown path or the top, then
// resolves downwards. With "A" renamed to "X", resolving "A/B" builds the chain "A", "A/B" and
// stores "X", then "X/B".
QString LocationPathResolver::resolve(const QString &path)
{
    // Parents first, iteratively: a path of thousands of names must not
    // recurse that deep.
    QStringList chain;
    for (QString at = path; !at.isEmpty() && !memo_.contains(at) && byPath_.contains(at);
         at = nodes_.at(byPath_.value(at)).parentPath())
        chain.prepend(at);
    for (const QString &at : chain) {
        const ManagedLocationNode &node = nodes_.at(byPath_.value(at));
        const QString name = node.name.trimmed();
        const QString parent = node.parentPath();
        QString resolved = name;
        if (!parent.isEmpty()) {
            // Resolved just before (parents come first), or a path no node holds.
            const QString parentResolved = memo_.value(parent, parent);
            if (!parentResolved.isEmpty())
                resolved = parentResolved + QLatin1Char('/') + name;
        }
        memo_.insert(at, resolved);
    }
    return memo_.contains(path) ? memo_.value(path) : path;
}

// Starts from an empty memo, which the nodes then share, so a common parent is resolved once.
// Renaming "A" to "X" above "A/B" gives ("A/B", "X/B") and then ("A", "X").
LocationRenames LocationPathResolver::renames()
{
    memo_.clear();
    LocationRenames pairs;
    for (const ManagedLocationNode &node : nodes_) {
        const QString resolved = resolve(node.path);
        if (resolved != node.path)
            pairs.append({node.path, resolved});
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        return a.first.size() > b.first.size();
    });
    return pairs;
}

// Returns at the first match, so the most specific pair has to come first. With ("A/B", "X/Z")
// before ("A", "X"), "A/B/C" becomes "X/Z/C"; the other order would give "X/B/C" and lose the
// rename of B.
QString transformLocationPath(const QString &path, const LocationRenames &renames)
{
    for (const auto &[from, to] : renames) {
        if (path == from)
            return to;
        // The length test comes before at(), which would otherwise read past the end, and the
        // slash test keeps "AB/C" apart from "A".
        if (path.size() > from.size() && path.startsWith(from) && path.at(from.size()) == QLatin1Char('/'))
            return to + path.mid(from.size());
    }
    return path;
}
