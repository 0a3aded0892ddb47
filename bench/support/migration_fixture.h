#pragma once

// The older-version files of the upgrade tests, shared with the benchmarks.
#include "../../tests/support/migration_fixture.h"
