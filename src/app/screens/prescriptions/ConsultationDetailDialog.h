#pragma once
// One past consultation as a read-only case record, over the prescription screen.

#include "models/VisitHistory.h"

#include <QWidget>

class AppContext;

class ConsultationDetailDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 620;

    // The values are taken once, now; later changes of the entry are not followed.
    explicit ConsultationDetailDialog(const HistoryVisit &visit, QWidget *parent = nullptr);

    // Opens it as a modal dialog and returns at once.
    static void show(AppContext *ctx, const HistoryVisit &visit);

    QSize sizeHint() const override;
};
