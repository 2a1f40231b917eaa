/*
 * Defines the four screen log categories that ScreenLog.h declares.
 */
#include "ScreenLog.h"

#include "LogCategory.h"

HALVENOR_LOG_CATEGORY(lcReception, "halvenor.screens.reception")
HALVENOR_LOG_CATEGORY(lcPrescriptionView, "halvenor.screens.prescriptions")
HALVENOR_LOG_CATEGORY(lcArchive, "halvenor.screens.reports")
HALVENOR_LOG_CATEGORY(lcPrintingScreens, "halvenor.screens.printing")
