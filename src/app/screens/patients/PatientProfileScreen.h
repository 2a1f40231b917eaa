#pragma once

#include "models/Patient.h"
#include "screens/PlaceholderPage.h"

// One patient's details, quick actions, reports and medical history.
class PatientProfileScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    PatientProfileScreen(AppContext *ctx, PatientPtr patient, QWidget *parent = nullptr);

    const PatientPtr &patient() const { return shown; }

private:
    PatientPtr shown;
};
