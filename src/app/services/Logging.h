#pragma once
// The app's log categories ("halvenor.*") write warnings and errors only: their debug and info
// lines carry patient data and reply bodies. They are turned on explicitly, by
// HALVENOR_DEBUG_LOG=1 or by a Qt logging rule such as QT_LOGGING_RULES="halvenor.*.debug=true".

namespace AppLogging {

// Applies HALVENOR_DEBUG_LOG; called once at start. QT_LOGGING_RULES still decides over it.
void applyDebugSwitch();

} // namespace AppLogging
