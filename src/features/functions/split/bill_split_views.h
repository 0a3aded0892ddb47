#pragma once

// Lets the relation sheet open the bill editor for a new related bill.
// Called once at start-up.
void installBillSplitViews();
