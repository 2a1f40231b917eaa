#pragma once
// The parcel's shipping label: one A5 page built from the ten texts of a shipping slip,
// printed from the courier desk and saved like the prescription PDF.

#include "models/ShippingSlip.h"
#include "pageflow/PageFlow.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QPrinter;

namespace ShippingLabelPdf {

PageFlow::Document document(const ShippingSlip &slip);
// The PDF bytes; nullopt with the reason in *error.
std::optional<QByteArray> build(const ShippingSlip &slip, QString *error = nullptr);
// Paints the label onto a printer at A5 whatever paper the dialog proposed; an error text,
// empty when fine.
QString print(const ShippingSlip &slip, QPrinter &printer);

// "Shipping_Label_" + the number as it is.
QString jobName(const QString &prescriptionNumber);
// "Shipping_Label_" + the number reduced to letters, digits, ".", "_" and "-" + ".pdf".
QString fileName(const QString &prescriptionNumber);

} // namespace ShippingLabelPdf
