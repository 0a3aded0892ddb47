#pragma once

#include "features/functions/item/asset_location_hierarchy.h"
#include "widgets/sheet/option_choose_sheet.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The item writes behind the location manager and the value renamer. Each
// runs as one transaction with every value bound and tells the item watchers
// ("assets") only once it has committed.
namespace AssetValueStore {

// The distinct non-empty locations of every row, archived ones included, in
// the database's order.
QStringList knownLocations();

// Rewrites every stored location the list matches (transformLocationPath).
void applyLocationRenames(const LocationRenames &renames);

// Gives every row that holds a listed value exactly the new value of the
// value it had before: chains ({A: B, B: C}) and swaps take effect together
// and no row changes twice.
void applyColumnRenames(OptionRenameColumn column, const QMap<QString, QString> &renames);

} // namespace AssetValueStore
