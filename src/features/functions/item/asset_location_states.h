#pragma once

#include "features/functions/item/asset_location_hierarchy.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Walking the location tree level by level: the levels opened, outermost
// first, and the nodes of the one shown.
class LocationLevelWalk
{
public:
    explicit LocationLevelWalk(const QStringList &locations = {});

    const QList<HierarchyNodePtr> &roots() const { return roots_; }
    const QStringList &breadcrumb() const { return breadcrumb_; }
    // The children of the last level opened, or the roots.
    QList<HierarchyNodePtr> level() const;
    // Opens a node that has children; false for a leaf.
    bool open(const HierarchyNodePtr &node);
    // Keeps the entries up to `index`; -1 goes back to the top level.
    void goTo(int index);
    // One level up; false at the top level.
    bool up();
    void setBreadcrumb(QStringList breadcrumb) { breadcrumb_ = std::move(breadcrumb); }
    // The node with `path` anywhere in the tree.
    HierarchyNodePtr find(const QString &path) const;

private:
    QList<HierarchyNodePtr> roots_;
    QStringList breadcrumb_;
};

// What the location chooser holds between taps.
class LocationChoice
{
public:
    LocationChoice(const QStringList &locations, const std::optional<QString> &currentPath);

    LocationLevelWalk &walk() { return walk_; }
    const LocationLevelWalk &walk() const { return walk_; }
    const QStringList &locations() const { return locations_; }
    const std::optional<QString> &selected() const { return selected_; }
    const std::optional<QString> &initial() const { return initial_; }

    // A node with children opens its level; a leaf becomes the selection.
    void tap(const HierarchyNodePtr &node);
    // What "确认选择" closes with: a picked leaf; else, on the level the
    // chooser opened on, the path it was given (confirming at once keeps an
    // item where it is); else the level opened, or nothing at the top.
    std::optional<QString> confirmed() const;
    // The base the custom location dialog starts from: the level opened and
    // "/", or "/" at the top level.
    QString customBase() const;
    // Follows renames made in the manager: the locations read afresh and the
    // selection, the initial path and the levels opened rewritten.
    void followRenames(const QStringList &freshLocations, const LocationRenames &renames);

private:
    QStringList locations_;
    LocationLevelWalk walk_;
    std::optional<QString> selected_;
    std::optional<QString> initial_;
    QStringList openedOn_;
    bool picked_ = false;
};

// The custom location dialog's reading of its input.
namespace CustomLocationInput {

// The base path an initial text gives (the text before its last "/" when it
// ends with one, else empty) and the text the field starts with.
QPair<QString, QString> split(const QString &initial);
// The path the input stands for: relative to `base` unless it begins with "/".
QString resolve(const QString &base, const QString &input);

} // namespace CustomLocationInput

// The names the location manager edits, and their checks.
class LocationRenaming
{
public:
    explicit LocationRenaming(const QStringList &locations);

    LocationLevelWalk &walk() { return walk_; }
    const QList<ManagedLocationNode> &nodes() const { return nodes_; }
    // The edited name of the node with `path`, trimmed; the tree's own name
    // when no node has the path.
    QString displayName(const HierarchyNode &node) const;
    QString displayNameOf(const QString &path) const;
    std::optional<QString> currentName(const QString &path) const;
    // The refusal of `answer` for the node with `path`, or none.
    std::optional<QString> refusal(const QString &path, const QString &answer) const;
    // Sets the name unless refused; returns the refusal.
    std::optional<QString> rename(const QString &path, const QString &answer);
    // The first refusal over every node, in the finish's order, or none.
    std::optional<QString> finishRefusal() const;
    LocationRenames renames() const;

private:
    QList<ManagedLocationNode> nodes_;
    QHash<QString, int> byPath_;
    LocationLevelWalk walk_;
};
