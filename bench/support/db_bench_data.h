#pragma once

class AppDatabase;

// Opens a fresh, seeded database in the benchmark's private home, replacing
// any file left by an earlier benchmark.
AppDatabase &openFreshBenchDatabase();

// Adds `count` bills spread over the seeded types, in one batch.
void insertBenchBills(int count);
