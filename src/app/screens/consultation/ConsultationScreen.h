#pragma once

#include "models/Appointment.h"
#include "screens/PlaceholderPage.h"

// The doctor's workspace for one visit; the consulted patient is the appointment's.
class ConsultationScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    ConsultationScreen(AppContext *ctx, AppointmentPtr appointment, QWidget *parent = nullptr);

    const AppointmentPtr &appointment() const { return visit; }

private:
    AppointmentPtr visit;
};
