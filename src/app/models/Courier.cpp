/*
 * Turns courier-desk replies into value types. Each fromJson wraps the matching read in
 * JsonRead::guarded, so an error thrown while reading surfaces as nullopt with an error text. Each
 * read is also called directly when its part sits inside a larger reply. CourierDashboardResponse
 * composes the stats, order and pagination readers. PrescriptionDetails instead reads medicine
 * lines leniently through readDetailPrescription and keeps the whole reply object in raw.
 */
#include "models/Courier.h"

#include "models/JsonRead.h"


CourierStats CourierStats::read(const QJsonObject &o)
{
    CourierStats s;
    // Each counter defaults to 0 when its key is absent.
    s.pendingCount = JsonRead::integerFromAny(o, QStringLiteral("pending_count"), 0);
    s.dispatchedCount = JsonRead::integerFromAny(o, QStringLiteral("dispatched_count"), 0);
    s.deliveredCount = JsonRead::integerFromAny(o, QStringLiteral("delivered_count"), 0);
    s.pendingCodAmount = JsonRead::decimalFromAny(o, QStringLiteral("pending_cod_amount"), 0);
    return s;
}

std::optional<CourierStats> CourierStats::fromJson(const QJsonValue &v, QString *error)
{
    return JsonRead::guarded([&] { return read(JsonRead::asObject(v, QStringLiteral("stats"))); }, error);
}

PaginationData PaginationData::read(const QJsonObject &o)
{
    PaginationData p;
    (void)JsonRead::integerFromAny(o, QStringLiteral("current_page"), 1);
    // last_page defaults to 1, so a reply without paging still reads as one page rather than zero.
    p.lastPage = JsonRead::integerFromAny(o, QStringLiteral("last_page"), 1);
    (void)JsonRead::integerFromAny(o, QStringLiteral("per_page"), 15);
    p.total = JsonRead::integerFromAny(o, QStringLiteral("total"), 0);
    return p;
}

std::optional<PaginationData> PaginationData::fromJson(const QJsonValue &v, QString *error)
{
    return JsonRead::guarded([&] { return read(JsonRead::asObject(v, QStringLiteral("pagination"))); }, error);
}

OrderMedicine OrderMedicine::read(const QJsonObject &o)
{
    OrderMedicine m;
    m.medicineName = JsonRead::text(o, QStringLiteral("medicine_name"));
    m.potency = JsonRead::text(o, QStringLiteral("potency"));
    m.dosage = JsonRead::text(o, QStringLiteral("dosage"));
    m.days = JsonRead::integerFromAny(o, QStringLiteral("days"), 0);
    m.pricePerDay = JsonRead::decimalFromAny(o, QStringLiteral("price_per_day"), 0);
    return m;
}

std::optional<OrderMedicine> OrderMedicine::fromJson(const QJsonValue &v, QString *error)
{
    return JsonRead::guarded([&] { return read(JsonRead::asObject(v, QStringLiteral("medicine"))); }, error);
}

CourierOrderPtr CourierOrder::read(const QJsonObject &o)
{
    auto c = std::make_shared<CourierOrder>();
    const QJsonValue id = o.value(QStringLiteral("id"));
    // A missing or null id stays empty; otherwise textForm gives its text, so a numeric id is
    // still kept as a string.
    c->id = JsonRead::isMissing(id) ? QString() : JsonRead::textForm(id);
    c->prescriptionNumber = JsonRead::text(o, QStringLiteral("prescription_number"));
    c->dateFormatted = JsonRead::text(o, QStringLiteral("date_formatted"));
    // An absent "patient" reads as an empty object, leaving name and mobile empty.
    const QJsonObject patient = JsonRead::object(o, QStringLiteral("patient"));
    c->patientName = JsonRead::text(patient, QStringLiteral("name"));
    c->patientMobile = JsonRead::text(patient, QStringLiteral("mobile"));
    c->shippingAddress = JsonRead::text(o, QStringLiteral("shipping_address"));
    c->paymentStatus = JsonRead::text(o, QStringLiteral("payment_status"));
    c->totalAmount = JsonRead::decimalFromAny(o, QStringLiteral("total_amount"), 0);
    c->paymentMode = JsonRead::text(o, QStringLiteral("payment_mode"));
    c->dispatchStatus = JsonRead::text(o, QStringLiteral("dispatch_status"));
    c->courierPartner = JsonRead::text(o, QStringLiteral("courier_partner"));
    c->trackingNumber = JsonRead::text(o, QStringLiteral("tracking_number"));
    c->courierNotes = JsonRead::text(o, QStringLiteral("courier_notes"));
    c->medicinesCount = JsonRead::integerFromAny(o, QStringLiteral("medicines_count"), 0);
    // The desk shows medicinesCount, never the lines: an odd line (a numeric potency, an entry
    // that is no object) must not cost the whole page, so "medicines" is not read at all.
    return c;
}

std::optional<CourierOrderPtr> CourierOrder::fromJson(const QJsonValue &v, QString *error)
{
    return JsonRead::guarded([&] { return read(JsonRead::asObject(v, QStringLiteral("order"))); }, error);
}

std::optional<CourierDashboardResponse> CourierDashboardResponse::fromJson(const QJsonValue &reply, QString *error)
{
    return JsonRead::guarded([&] {
        const QJsonObject o = JsonRead::asObject(reply, QStringLiteral("courier dashboard"));
        // The orders array is fetched before anything else is read, so a reply whose "orders" is
        // not a list fails before the stats are built.
        const QJsonArray orders = JsonRead::array(o, QStringLiteral("orders"));
        CourierDashboardResponse r;
        r.stats = CourierStats::read(JsonRead::object(o, QStringLiteral("stats")));
        // listOf reads each entry with CourierOrder::read; an entry that is no object makes the
        // whole reply unreadable.
        r.orders = JsonRead::listOf<CourierOrderPtr>(orders, QStringLiteral("orders"), CourierOrder::read);
        r.pagination = PaginationData::read(JsonRead::object(o, QStringLiteral("pagination")));
        return r;
    }, error);
}

namespace {

// textFormOrNull gives none for a missing or null key, and that becomes an empty string here, so
// an absent field shows as empty.
QString detailText(const QJsonObject &o, const QString &key) { return JsonRead::textFormOrNull(o, key).value_or(QString()); }

DetailPrescription readDetailPrescription(const QJsonObject &o)
{
    DetailPrescription d;
    d.prescriptionNumber = detailText(o, QStringLiteral("prescription_number"));
    d.dateFormatted = detailText(o, QStringLiteral("date_formatted"));
    // Inside a prescription, as the desk shows it: a list of the wrong kind is none, a line
    // that is no object is left out.
    for (const QJsonValue &line : o.value(QStringLiteral("medicines")).toArray()) {
        if (!line.isObject())
            continue;
        const QJsonObject m = line.toObject();
        // Values are passed in DetailMedicine's field order: name, potency, dosage, days; days
        // stays as text, in the form the server sent.
        d.medicines.append({detailText(m, QStringLiteral("medicine_name")), detailText(m, QStringLiteral("potency")),
                            detailText(m, QStringLiteral("dosage")), detailText(m, QStringLiteral("days"))});
    }
    return d;
}

} // namespace

std::optional<PrescriptionDetails> PrescriptionDetails::fromJson(const QJsonValue &reply, QString *error)
{
    return JsonRead::guarded([&] {
        const QJsonObject o = JsonRead::asObject(reply, QStringLiteral("prescription details"));
        PrescriptionDetails d;
        d.current = readDetailPrescription(JsonRead::object(o, QStringLiteral("current_prescription")));
        // Unlike the medicine lines, history entries go through listOf, so a history entry that is
        // no object fails the whole reply.
        d.history = JsonRead::listOf<DetailPrescription>(JsonRead::array(o, QStringLiteral("patient_history")), QStringLiteral("patient_history"),
                                               readDetailPrescription);
        // raw keeps the full reply object, and because it takes part in operator==, two details
        // compare equal only when their raw replies match too.
        d.raw = o;
        return d;
    }, error);
}
