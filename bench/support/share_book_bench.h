#pragma once

// What the shared-book benchmarks share: the managers a merge reads and
// writes loaded from the open database, and a signed-in user whose token
// the client takes as valid for 30 days.
void loadShareBookManagersForBench();
void signInForBench();
