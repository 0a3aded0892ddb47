#pragma once

// Installs the account screens where the sign-in and the main window reach
// them: the password retrieval of the login page and the initial-password
// check after a sign-in.
void installAccountPages();
