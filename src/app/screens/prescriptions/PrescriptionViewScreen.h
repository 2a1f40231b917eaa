#pragma once

#include "models/Prescription.h"
#include "screens/PlaceholderPage.h"

// One prescription as its case record or letterhead, with its history and documents.
class PrescriptionViewScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    PrescriptionViewScreen(AppContext *ctx, PrescriptionPtr prescription, QWidget *parent = nullptr);

    // "Prescription #" and the number.
    static QString titleFor(const PrescriptionPtr &prescription);
    const PrescriptionPtr &prescription() const { return shown; }

private:
    PrescriptionPtr shown;
};
