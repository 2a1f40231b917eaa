#include "LocalTime.h"

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace LocalTime {

void pinSystemZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

} // namespace LocalTime
