#pragma once

#include "core/db/db.h"

// Reaches the seeding the way the clearing of all data does.
class DBTestAccess
{
public:
    static void insertDefault() { DB::instance().insertDefault(); }
};
