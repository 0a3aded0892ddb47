#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <typeinfo>

// What a hook holds before the application installs anything.
enum class HookDefault {
    // A stand-in (nothing, a log line, "该功能即将推出", a failure) until a
    // screen or a subsystem installs the real thing.
    standIn,
    // Already the application's own screen, built in the hook's own layer:
    // it must stay set, whatever installs over it.
    own,
    // Empty stands for the application's own behaviour (a hook tests fill
    // to watch what would be shown); never left default in the list.
    seam,
};

// One hook, page builder or opener of the program: its name as the wiring
// list spells it and the type of what it holds now (none while empty). Two
// readings with the same type hold the same thing: every stand-in and every
// installed function is a lambda or a function of its own type.
struct HookEntry
{
    QString name;
    std::function<const std::type_info *()> held;
    HookDefault byDefault = HookDefault::standIn;
};

// Every hook struct member, static opener and page-builder slot of src/.
QList<HookEntry> hookInventory();
