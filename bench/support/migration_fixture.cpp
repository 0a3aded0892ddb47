// One source for the older-version files of tests and benchmarks.
#include "../../tests/support/migration_fixture.cpp"
