#include "screens/prescriptions/PrescriptionViewScreen.h"

QString PrescriptionViewScreen::titleFor(const PrescriptionPtr &prescription)
{
    return QStringLiteral("Prescription #") + (prescription ? prescription->prescriptionNumber : QString());
}

PrescriptionViewScreen::PrescriptionViewScreen(AppContext *ctx, PrescriptionPtr prescription, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("PrescriptionViewScreen"), {.title = titleFor(prescription), .showBack = true}, parent),
      shown(std::move(prescription))
{
}
