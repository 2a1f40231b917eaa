#pragma once

namespace LocalTime {

// Names the system's zone file in TZ when TZ is unset. Without it the C library checks
// /etc/localtime again on every local-time conversion, which a refresh does thousands of
// times; with it the zone is read once. The cost: a zone change needs a restart.
void pinSystemZone();

} // namespace LocalTime
