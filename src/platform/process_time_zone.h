#pragma once

// Names the system's time zone in TZ when TZ is unset (from the target of
// /etc/localtime under a zoneinfo folder). Without it the C library looks at
// /etc/localtime again for every local-time conversion, which dominates
// reading and writing dates in bulk. Call once at process start, before any
// thread starts. A zone changed while the program runs is picked up at the
// next start.
void pinProcessTimeZone();
