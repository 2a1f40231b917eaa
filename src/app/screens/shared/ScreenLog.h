#pragma once
// The screens' log categories ("halvenor.screens.<part>"), made in ScreenLog.cpp.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcReception)
Q_DECLARE_LOGGING_CATEGORY(lcPrescriptionView)
Q_DECLARE_LOGGING_CATEGORY(lcArchive)
Q_DECLARE_LOGGING_CATEGORY(lcPrintingScreens)
