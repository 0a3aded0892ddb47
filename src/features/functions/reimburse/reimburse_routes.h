#pragma once

// The reimbursements page of the More page (also reached from the accounts
// tab's reimbursement block) and the project choosers of the bill editor and
// the split form.
void installReimbursePages();
