#include "LocalTime.h"

#include <QtGlobal>

#include <ctime>

namespace LocalTime {

void pinSystemZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

} // namespace LocalTime
