#pragma once
// The A4 PDF of a prescription with its full OPD case record: the one document that is
// printed or saved for a prescription, whichever form the screen shows.

#include "models/DocumentValues.h"
#include "models/Prescription.h"
#include "pageflow/PageFlow.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

namespace PrescriptionPdf {

// The clinic's helpline and support address in the header: HALVENOR_CLINIC_HELPLINE and
// HALVENOR_CLINIC_EMAIL, else built-in values.
struct Contact
{
    QString helpline;
    QString email;
    static Contact fromSettings();
};

struct Result
{
    std::optional<QByteArray> bytes;
    QString error; // why there are no bytes
};

PageFlow::Document document(const Prescription &p, const DocumentValues &values, const Contact &contact);
Result build(const Prescription &p, const DocumentValues &values, const Contact &contact = Contact::fromSettings());
// The same, laid out and written on a worker thread; the prescription is copied first.
QFuture<Result> buildAsync(const Prescription &p, const DocumentValues &values);

// "Prescription_" + the number reduced to letters, digits, ".", "_" and "-" + ".pdf".
QString fileName(const QString &prescriptionNumber);
// The print job keeps the number as it is.
QString jobName(const QString &prescriptionNumber);

} // namespace PrescriptionPdf
