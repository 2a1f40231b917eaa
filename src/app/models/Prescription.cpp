#include "models/Prescription.h"

#include "models/ClinicDefaults.h"
#include "models/JsonRead.h"

PrescribedMedicine PrescribedMedicine::read(const QJsonObject &o)
{
    using namespace JsonRead;
    PrescribedMedicine m;
    m.name = requiredText(o, QStringLiteral("name"));
    m.potency = text(o, QStringLiteral("potency"));
    m.dose = text(o, QStringLiteral("dose"));
    m.days = integer(o, QStringLiteral("days"), 5);
    m.price = decimalFromAny(o, QStringLiteral("price"), 15.0);
    return m;
}

std::optional<PrescribedMedicine> PrescribedMedicine::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return read(JsonRead::asObject(entry, QStringLiteral("medicine"))); }, error);
}

QJsonObject PrescribedMedicine::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("potency"), potency},
        {QStringLiteral("dose"), dose},
        {QStringLiteral("dosage"), dose},
        {QStringLiteral("days"), days},
        {QStringLiteral("price"), price},
    };
}

namespace {

PrescriptionPtr readPrescription(const QJsonObject &o)
{
    using namespace JsonRead;
    auto p = std::make_shared<Prescription>();
    p->patient = Patient::read(requiredObject(o, QStringLiteral("patient")), Patient::Context::OrderEntry);
    p->medicines = listOf<PrescribedMedicine>(o.value(QStringLiteral("medicines")), QStringLiteral("medicines"),
                                              PrescribedMedicine::read);
    p->id = idText(o, QStringLiteral("id"));
    p->prescriptionNumber = requiredText(o, QStringLiteral("prescriptionNumber"));
    p->doctorName = text(o, QStringLiteral("doctorName"), ClinicDefaults::doctorName());
    p->doctorDegree = textOrNull(o, QStringLiteral("doctorDegree"));
    p->doctorRegNo = textOrNull(o, QStringLiteral("doctorRegNo"));
    p->clinicName = textFormOrNull(firstNonNull(o, {QStringLiteral("clinic_name"), QStringLiteral("clinicName")}));
    p->date = dateTime(o, QStringLiteral("date"));
    for (const QJsonValue &s : array(o, QStringLiteral("symptoms")))
        p->symptoms.append(textForm(s));
    p->notes = text(o, QStringLiteral("notes"));
    p->advice = text(o, QStringLiteral("advice"));
    p->totalAmount = decimalFromAny(o, QStringLiteral("totalAmount"), 0);
    p->status = text(o, QStringLiteral("status"), QStringLiteral("pending"));
    p->isOnlineOrder = flag(o, QStringLiteral("isOnlineOrder"));
    p->shippingAddress = textOrNull(o, QStringLiteral("shippingAddress"));
    p->paymentMode = textFormOrNull(o, QStringLiteral("paymentMode"));
    (void)decimalFromAny(o, QStringLiteral("amountPaid"), 0);
    (void)decimalFromAny(o, QStringLiteral("amountDue"), 0);
    // The text form parsed as an integer: "7" and 7 both give 7; null and junk give 0.
    p->daysDispensed = integerFromAny(o, QStringLiteral("daysDispensed"), 0);
    const QJsonValue proforma = o.value(QStringLiteral("proforma"));
    if (proforma.isObject())
        p->proforma = proforma.toObject();
    return p;
}

} // namespace

std::optional<PrescriptionPtr> Prescription::fromJson(const QJsonValue &entry, QString *error)
{
    return JsonRead::guarded([&] { return readPrescription(JsonRead::asObject(entry, QStringLiteral("order"))); }, error);
}

std::optional<QList<PrescriptionPtr>> Prescription::listFromJson(const QJsonValue &array,
                                                                 QList<PatientPtr> *sharedPatients, QString *error)
{
    auto list = JsonRead::guarded(
        [&] { return JsonRead::listOf<PrescriptionPtr>(array, QStringLiteral("orders"), readPrescription); }, error);
    if (list && sharedPatients)
        for (const PrescriptionPtr &p : *list)
            Patient::mergeInto(*sharedPatients, p->patient);
    return list;
}
