#pragma once

// Connects the session of the core layer to the application: the held
// profile, the language and lock, the interface rebuild, the current book and
// the sign-in route; and tells the client where the server configuration
// puts the utility service.
void installUserSessionHooks();
