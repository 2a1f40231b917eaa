#include "screens/consultation/ConsultationScreen.h"

ConsultationScreen::ConsultationScreen(AppContext *ctx, AppointmentPtr appointment, QWidget *parent)
    : PlaceholderPage(ctx, QStringLiteral("ConsultationScreen"), QStringLiteral("Current Visit & Prescription"), parent),
      visit(std::move(appointment))
{
    setProperty("appointmentId", visit ? visit->id : QString());
}
