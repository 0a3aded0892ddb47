#pragma once

// Gives the application its pages: the welcome, sign-in and main shell
// behind their routes. The host calls this once before start-up.
void registerAppRoutes();
