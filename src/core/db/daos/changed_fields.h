#pragma once

#include "core/db/sql_value.h"

// The fields of `row` that an update has to write over `stored`: those whose
// stored value differs (reals bit for bit) and those `stored` lacks. Writing
// only these keeps SQLite from rewriting the index entries of columns that
// did not change.
SqlRecord changedFields(const SqlRow &stored, const SqlRecord &row);
