#pragma once

// Installs the loan pages where the application opens them: the More
// entry (which the accounts overview's loan block opens too), the loan bill
// detail sheet and a contact's page.
void installLoanPages();
