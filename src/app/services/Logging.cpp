/*
 * Turns on debug and info output for every halvenor category when HALVENOR_DEBUG_LOG reads 1, true
 * or yes, ignoring case and spaces.
 */
#include "services/Logging.h"

#include <QLoggingCategory>
#include <QString>

namespace AppLogging {

void applyDebugSwitch()
{
    const QString value = qEnvironmentVariable("HALVENOR_DEBUG_LOG").trimmed().toLower();
    if (value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes"))
        QLoggingCategory::setFilterRules(QStringLiteral("halvenor.*.debug=true\nhalvenor.*.info=true"));
}

} // namespace AppLogging
