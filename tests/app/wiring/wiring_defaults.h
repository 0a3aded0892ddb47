#pragma once

#include <QHash>
#include <QString>

#include <typeinfo>

// What each hook of the inventory held before the application was installed.
const QHash<QString, const std::type_info *> &hookDefaults();
