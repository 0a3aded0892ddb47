#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

// A storage location is a path of place names joined by "/", outermost first,
// held in `assets.location`; the known locations are the distinct non-empty
// values. Everything here is computation on those texts.

// One node of the browsing tree.
struct HierarchyNode
{
    QString name;
    QString path;
    // Empty for a top-level node.
    QString parentPath;
    // The position of `name` among the "/"-pieces of the stored path it was
    // first made from, empty pieces counted.
    int level = 0;
    // In creation order; sorted only when shown.
    QList<std::shared_ptr<HierarchyNode>> children;
    std::weak_ptr<HierarchyNode> parent;
};

using HierarchyNodePtr = std::shared_ptr<HierarchyNode>;

// One renamable path prefix: `path` as stored, `name` as edited.
struct ManagedLocationNode
{
    QString path;
    QString name;

    // The part of `path` before its last "/"; empty without one.
    QString parentPath() const;

    // One node per distinct prefix of the known locations, by path in code
    // unit order; blank locations and empty pieces are passed over.
    static QList<ManagedLocationNode> fromLocations(const QStringList &locations);
};

// (old path, new path), longest old path first.
using LocationRenames = QList<QPair<QString, QString>>;

namespace AssetLocationPaths {

// Trims, drops every leading and trailing "/" and folds runs of "/"; with
// `preserveLeadingSlash` a text that began with "/" keeps one in front.
// Blanks next to an inner "/" belong to the names and stay.
QString _cleanPath(const QString &text, bool preserveLeadingSlash = false);

} // namespace AssetLocationPaths

// The top-level nodes of the known locations, sorted for showing.
QList<HierarchyNodePtr> buildLocationHierarchyRoots(const QStringList &locations);
// Nodes with children before nodes without, then by name in code unit order.
int compareHierarchyNodes(const HierarchyNode &a, const HierarchyNode &b);
// The sorted nodes of one level: the roots for the empty parent path, else
// every node of the tree whose parent path is `parentPath`.
QList<HierarchyNodePtr> childrenAtParentLevel(const QList<HierarchyNodePtr> &roots, const QString &parentPath);
// `node` and everything below it, in pre-order.
QList<HierarchyNodePtr> collectDescendants(const HierarchyNodePtr &node);

// The paths the edited names give, memoised for one finish of the manager.
class LocationPathResolver
{
public:
    explicit LocationPathResolver(const QList<ManagedLocationNode> &nodes);

    // A path no node holds resolves to itself; otherwise the node's trimmed
    // name under its parent's resolved path.
    QString resolve(const QString &path);
    // A pair per node whose resolved path differs, longest old path first.
    LocationRenames renames();

private:
    QList<ManagedLocationNode> nodes_;
    QHash<QString, int> byPath_;
    QHash<QString, QString> memo_;
};

// The first pair whose old path is `path` or a "/"-bounded prefix of it
// rewrites it, once; "AB/C" is not below "A".
QString transformLocationPath(const QString &path, const LocationRenames &renames);
