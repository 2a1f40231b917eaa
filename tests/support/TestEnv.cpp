/*
 * Reads test paths from the environment; the binary folder falls back to the running program's own
 * folder.
 */
#include "TestEnv.h"

#include <QCoreApplication>

namespace TestEnv {
QString binDir()
{
    const QString dir = qEnvironmentVariable("HALVENOR_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}
QString sourceDir() { return qEnvironmentVariable("HALVENOR_SOURCE_DIR"); }
}
