#pragma once

#include "screens/shared/ScreenPage.h"
#include "kit/RowList.h"
#include "models/Prescription.h"

// The pending prescriptions as a plain list; "Dispense" only sends the pharmacist back to
// the desk, where the dispensing happens.
class LivePrescriptionsScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 1000;
    explicit LivePrescriptionsScreen(AppContext *ctx, QWidget *parent = nullptr);

    Kit::RowList *list() const { return rows; }
    const QList<PrescriptionPtr> &shown() const { return model->rows(); }
    // What "Dispense" on a row does.
    void backToDesk(const PrescriptionPtr &order);

private:
    void rebuild();
    Kit::RowModel<PrescriptionPtr> *model = nullptr;
    Kit::RowList *rows = nullptr;
};
