#include "UrlLauncher.h"

#include <QDesktopServices>

bool LinuxUrlLauncher::launch(const QUrl &url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
