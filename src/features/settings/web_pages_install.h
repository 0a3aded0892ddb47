#pragma once

// Installs the in-app web and video pages where help documents, the sign-in
// links and the overview's notices open them.
void installWebPages();
