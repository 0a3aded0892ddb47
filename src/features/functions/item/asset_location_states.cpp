/*
 * Holds the logic behind the location dialogs, free of widgets: walking the tree, choosing a path,
 * resolving typed input and collecting new names. LocationLevelWalk keeps the opened nodes as a
 * breadcrumb of full paths, and LocationChoice and LocationRenaming each build on one. A choice
 * combines the walk with a selected path and settles on an answer in confirmed(). Renaming edits
 * only the names in its node list while paths stay as they were, so lookups by path hold until
 * renames() works out the result.
 */
#include "features/functions/item/asset_location_states.h"

#include <QSet>

#include <algorithm>

LocationLevelWalk::LocationLevelWalk(const QStringList &locations)
    : roots_(buildLocationHierarchyRoots(locations))
{
}

QList<HierarchyNodePtr> LocationLevelWalk::level() const
{
    // The last breadcrumb entry is the parent whose children are shown; an empty breadcrumb asks
    // for the top level.
    return childrenAtParentLevel(roots_, breadcrumb_.isEmpty() ? QString() : breadcrumb_.last());
}

// Returns false for null and for a node without children, leaving the breadcrumb alone.
// LocationChoice::tap relies on this to tell a leaf from a level.
bool LocationLevelWalk::open(const HierarchyNodePtr &node)
{
    if (!node || node->children.isEmpty())
        return false;
    breadcrumb_.append(node->path);
    return true;
}

void LocationLevelWalk::goTo(int index)
{
    // Keeps the entries up to and including `index`: 0 keeps one, -1 keeps none. The lower bound
    // matters because mid() reads a negative length as "the rest", so -2 would otherwise keep
    // everything.
    breadcrumb_ = breadcrumb_.mid(0, std::max(0, index + 1));
}

bool LocationLevelWalk::up()
{
    if (breadcrumb_.isEmpty())
        return false;
    breadcrumb_.removeLast();
    return true;
}

HierarchyNodePtr LocationLevelWalk::find(const QString &path) const
{
    for (const HierarchyNodePtr &root : roots_) {
        for (const HierarchyNodePtr &node : collectDescendants(root)) {
            if (node->path == path)
                return node;
        }
    }
    return nullptr;
}

namespace {

// Lists the ancestors of a known path, without the path itself: A/B/C gives A and A/B, so the walk
// opens on the level where C is a row. An unknown or empty path gives the top level.
QStringList breadcrumbTo(const QStringList &locations, const std::optional<QString> &path)
{
    QStringList breadcrumb;
    if (!path || path->isEmpty() || !locations.contains(*path))
        return breadcrumb;
    // Empty pieces name no level of the tree (A//B is the node A/B).
    const QStringList pieces = path->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString joined;
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        joined = i == 0 ? pieces.at(i) : joined + QLatin1Char('/') + pieces.at(i);
        breadcrumb.append(joined);
    }
    return breadcrumb;
}

} // namespace

LocationChoice::LocationChoice(const QStringList &locations, const std::optional<QString> &currentPath)
    : locations_(locations)
    , walk_(locations)
    , selected_(currentPath)
    , initial_(currentPath)
{
    walk_.setBreadcrumb(breadcrumbTo(locations_, currentPath));
    // Remembered so that confirmed() can tell whether the user has moved to another level.
    openedOn_ = walk_.breadcrumb();
}

void LocationChoice::tap(const HierarchyNodePtr &node)
{
    // A node with children is opened and not selected; such a place is chosen by confirming while
    // its level is shown.
    if (!node || walk_.open(node))
        return;
    selected_ = node->path;
    picked_ = true;
}

// A tapped leaf wins, even after further browsing. Otherwise an unmoved walk keeps the initial
// path, and a moved one answers with the open level. Starting from A/B, confirming at once gives
// A/B, while going up to the top first gives none.
std::optional<QString> LocationChoice::confirmed() const
{
    if (picked_ || selected_ != initial_)
        return selected_;
    if (walk_.breadcrumb() == openedOn_ && initial_ && !initial_->isEmpty())
        return initial_;
    if (walk_.breadcrumb().isEmpty())
        return std::nullopt;
    return walk_.breadcrumb().last();
}

// The trailing "/" marks the text as a base for CustomLocationInput::split. The open level A/B
// gives "A/B/", and the top level gives "/", which splits into an empty base.
QString LocationChoice::customBase() const
{
    QString base = walk_.breadcrumb().isEmpty() ? QString() : walk_.breadcrumb().last();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// Applies the same renames to every stored path, the level opened on included, so the comparisons
// in confirmed() come out as before.
void LocationChoice::followRenames(const QStringList &freshLocations, const LocationRenames &renames)
{
    locations_ = freshLocations;
    if (selected_)
        selected_ = transformLocationPath(*selected_, renames);
    if (initial_)
        initial_ = transformLocationPath(*initial_, renames);
    // Collected before walk_ is replaced, because the new walk starts with an empty breadcrumb.
    QStringList breadcrumb;
    for (const QString &entry : walk_.breadcrumb())
        breadcrumb.append(transformLocationPath(entry, renames));
    for (QString &entry : openedOn_)
        entry = transformLocationPath(entry, renames);
    walk_ = LocationLevelWalk(locations_);
    walk_.setBreadcrumb(breadcrumb);
}

namespace CustomLocationInput {

// "A/B/" gives the base A/B and an empty start; "A/B" gives no base and itself as the start.
QPair<QString, QString> split(const QString &initial)
{
    if (initial.endsWith(QLatin1Char('/')))
        return {initial.left(initial.lastIndexOf(QLatin1Char('/'))), QString()};
    return {QString(), initial};
}

QString resolve(const QString &base, const QString &input)
{
    const QString trimmed = input.trimmed();
    // Tested before cleaning, so the answer does not depend on what cleaning does to a leading
    // slash. Empty input stays empty and does not turn into the base.
    const bool absolute = trimmed.startsWith(QLatin1Char('/'));
    QString path = AssetLocationPaths::_cleanPath(trimmed);
    if (!path.isEmpty() && !absolute && !base.isEmpty())
        path = base + QLatin1Char('/') + path;
    return AssetLocationPaths::_cleanPath(path);
}

} // namespace CustomLocationInput

LocationRenaming::LocationRenaming(const QStringList &locations)
    : nodes_(ManagedLocationNode::fromLocations(locations))
    , walk_(locations)
{
    // Maps each path to its position in nodes_, so the order of nodes_ must not change afterwards.
    for (int i = 0; i < nodes_.size(); ++i)
        byPath_.insert(nodes_.at(i).path, i);
}

QString LocationRenaming::displayName(const HierarchyNode &node) const
{
    const auto found = byPath_.constFind(node.path);
    return found == byPath_.cend() ? node.name : nodes_.at(*found).name.trimmed();
}

// Prefers the edited name; a path outside the tree falls back to its last piece.
QString LocationRenaming::displayNameOf(const QString &path) const
{
    if (const HierarchyNodePtr node = walk_.find(path))
        return displayName(*node);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<QString> LocationRenaming::currentName(const QString &path) const
{
    const auto found = byPath_.constFind(path);
    if (found == byPath_.cend())
        return std::nullopt;
    return nodes_.at(*found).name;
}

namespace {

// Expects a trimmed name, or blanks would pass as a name. A slash is refused because it separates
// levels in a path.
std::optional<QString> nameRefusal(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("位置名称不能为空");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("位置名称不能包含 /");
    return std::nullopt;
}

} // namespace

std::optional<QString> LocationRenaming::refusal(const QString &path, const QString &answer) const
{
    const auto found = byPath_.constFind(path);
    if (found == byPath_.cend())
        return std::nullopt;
    const QString name = answer.trimmed();
    if (auto refused = nameRefusal(name))
        return refused;
    const QString parent = nodes_.at(*found).parentPath();
    for (int i = 0; i < nodes_.size(); ++i) {
        // Compares with the siblings' edited names and skips the node itself, so keeping a name is
        // allowed. With siblings A and B, B can become A once A has been renamed to C.
        if (i != *found && nodes_.at(i).parentPath() == parent && nodes_.at(i).name.trimmed() == name)
            return QStringLiteral("同级位置名称不能重复");
    }
    return std::nullopt;
}

// None means the name was stored, or that the path is unknown and nothing happened; a text is the
// reason for a refusal.
std::optional<QString> LocationRenaming::rename(const QString &path, const QString &answer)
{
    const auto found = byPath_.constFind(path);
    if (found == byPath_.cend())
        return std::nullopt;
    if (auto refused = refusal(path, answer))
        return refused;
    nodes_[*found].name = answer.trimmed();
    return std::nullopt;
}

// Checks all nodes, including those that rename() never touched. The second pass keeps one set of
// trimmed names per parent, so equal names under different parents are accepted.
std::optional<QString> LocationRenaming::finishRefusal() const
{
    for (const ManagedLocationNode &node : nodes_) {
        if (auto refused = nameRefusal(node.name.trimmed()))
            return refused;
    }
    QHash<QString, QSet<QString>> names;
    for (const ManagedLocationNode &node : nodes_) {
        QSet<QString> &siblings = names[node.parentPath()];
        const QString name = node.name.trimmed();
        if (siblings.contains(name))
            return QStringLiteral("同级位置名称不能重复");
        siblings.insert(name);
    }
    return std::nullopt;
}

// Checks nothing itself; finishRefusal() tells beforehand whether the names fit together.
LocationRenames LocationRenaming::renames() const
{
    LocationPathResolver resolver(nodes_);
    return resolver.renames();
}
