#pragma once
// The prescription drawn on screen: the OPD case record card and the standard letterhead,
// and the pieces the consultation detail dialog shares with them.

#include "models/DocumentValues.h"
#include "models/Prescription.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace PrescriptionCards {

QWidget *opdCaseRecord(const Prescription &p, const DocumentValues &values, QWidget *parent = nullptr);
QWidget *letterhead(const Prescription &p, const DocumentValues &values, QWidget *parent = nullptr);

// "Dispensed", "Delivered" or "Pending" (the status lower-cased, compared whole).
QString statusLabel(const QString &status);
QWidget *statusBadge(const QString &status, QWidget *parent = nullptr);
QWidget *symptomChip(const QString &symptom, QWidget *parent = nullptr);
// bp, pulse, temperature, spo2, weight, height: trimmed, "—" when empty.
QWidget *vitalsRow(const QStringList &vitals, QWidget *parent = nullptr);
QWidget *historyNarrative(const QString &presenting, const QString &past, const QString &family, const QString &personal,
                          const QString &mental, QWidget *parent = nullptr);
// thirst, appetite, thermal reaction, craving, aggravations, stool, urine, perspiration,
// sleep, dreams.
QWidget *physicalGenerals(const QStringList &generals, QWidget *parent = nullptr);
// A section's label in small grey capitals and a hairline.
QWidget *sectionDivider(const QString &label, QWidget *parent = nullptr);

// The doctor's name as signed: in the handwriting face, centred on one line, cut with "…"
// (the whole name in the tooltip) only when the room it is given cannot hold it. It paints
// with its own face, since the theme's style sheet gives every widget the theme's family.
class SignatureName : public QWidget
{
    Q_OBJECT
public:
    explicit SignatureName(const QString &name, QWidget *parent = nullptr);

    QString text() const { return name; }
    // The face it is drawn in.
    static QFont face();
    // What it paints now.
    QString shownText() const;
    bool isCut() const { return shownText() != name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString name;
};

} // namespace PrescriptionCards
