// The consultation workspace: its rules, and the screen driven through its widgets against the
// real clinic state and the local test server.

#include "ClinicTestFixture.h"

#include "models/OrderedJson.h"
#include "screens/consultation/ConsultationLogic.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Consultation;

namespace {

Patient samplePatient()
{
    Patient p;
    p.id = QStringLiteral("42");
    p.uhid = QStringLiteral("TARQ-26-05-158");
    p.name = QStringLiteral("Asha Rao");
    p.age = 34;
    p.gender = QStringLiteral("Female");
    p.mobile = QStringLiteral("9876543210");
    p.address = QStringLiteral("12 Lake Road, Pune");
    return p;
}

// Every field's first text, by key, as the screen fills them.
QHash<QString, QString> initialValues(const Patient &p, const QDate &opened)
{
    QHash<QString, QString> values;
    for (const CaseSection &s : caseRecordSections())
        for (const CaseField &f : s.fields)
            values.insert(f.key, initialValue(f, p, opened));
    return values;
}

PrescribedMedicine line(int days, double price)
{
    PrescribedMedicine m;
    m.name = QStringLiteral("Arnica");
    m.days = days;
    m.price = price;
    return m;
}

PrescriptionPtr heldPrescription(const QString &patientId, const QString &doctor, const QDateTime &date)
{
    auto rx = std::make_shared<Prescription>();
    rx->patient = std::make_shared<Patient>();
    rx->patient->id = patientId;
    rx->doctorName = doctor;
    rx->date = date;
    rx->symptoms = {QStringLiteral("fever")};
    rx->medicines = {{QStringLiteral("Bryonia 200 CH"), QStringLiteral("200 CH"), QStringLiteral("4 Drops TDS"), 5, 20}};
    return rx;
}

} // namespace

class TestConsultation : public QObject
{
    Q_OBJECT

private slots:
    // ---- The case-record map ----

    void caseRecordKeysInWireOrder()
    {
        const Patient p = samplePatient();
        const ApiBody map = caseRecordMap(initialValues(p, QDate(2026, 3, 5)), {});
        QStringList keys;
        for (const auto &[key, value] : map)
            keys.append(key);
        const QStringList expected{
            "guardian_name", "marital_status", "email", "religion", "nationality", "socio_economic", "occupation",
            "education", "address", "diagnosis", "assessment", "presenting_complaints", "past_history",
            "family_history", "personal_history", "height", "weight", "temperature", "pulse", "respiratory_rate", "bp",
            "spo2", "thirst", "appetite", "thermal_reaction", "craving", "aggravations", "stool", "urine",
            "perspiration", "sleep", "dreams", "mental_symptoms", "built", "nutrition", "pallor", "icterus",
            "cyanosis", "oedema", "clubbing", "lymphadenopathy", "oral", "skin", "unit"};
        QCOMPARE(keys, expected);
        // Every key the map carries is a field of the card, and the six reference fields are not in it.
        QStringList cardKeys, reference;
        for (const CaseSection &s : caseRecordSections())
            for (const CaseField &f : s.fields)
                (f.inMap ? cardKeys : reference).append(f.key);
        QCOMPARE(cardKeys.size(), 44);
        for (const QString &k : expected)
            QVERIFY2(cardKeys.contains(k), qPrintable(k));
        QCOMPARE(reference.size(), 6);
        for (const QString &k : reference)
            QVERIFY(!keys.contains(k));

        // On the wire the values are strings in this order, whatever QJsonObject would sort them into.
        const QByteArray wire = OrderedJson::object(map);
        QVERIFY(wire.startsWith(R"({"guardian_name":"","marital_status":"Unmarried","email":"","religion":"Hindu")"));
        QVERIFY(wire.endsWith(R"("oral":"","skin":"","unit":"Unit 1"})"));
    }

    void caseRecordInitialValues()
    {
        const Patient p = samplePatient();
        QHash<QString, QString> shown;
        for (const CaseSection &s : caseRecordSections())
            for (const CaseField &f : s.fields)
                shown.insert(f.caption, initialValue(f, p, QDate(2026, 3, 5)));
        QCOMPARE(shown.value("OPD REG. NO."), QString("TARQ-26-05-158"));
        QCOMPARE(shown.value("DATE"), QString("05/03/2026"));
        QCOMPARE(shown.value("UNIT"), QString("Unit 1"));
        QCOMPARE(shown.value("NAME"), QString("Asha Rao"));
        QCOMPARE(shown.value("AGE"), QString("34"));
        QCOMPARE(shown.value("SEX (GENDER)"), QString("Female"));
        QCOMPARE(shown.value("MARITAL STATUS"), QString("Unmarried"));
        QCOMPARE(shown.value("ADDRESS"), QString("12 Lake Road, Pune"));
        QCOMPARE(shown.value("CONTACT NO."), QString("9876543210"));
        QCOMPARE(shown.value("RELIGION"), QString("Hindu"));
        QCOMPARE(shown.value("NATIONALITY"), QString("Indian"));
        QCOMPARE(shown.value("SOCIO-ECONOMIC STATUS"), QString("Middle Class"));
        QCOMPARE(shown.value("EDUCATIONAL STATUS"), QString("Graduate"));
        QCOMPARE(shown.value("DIAGNOSIS"), QString());
        QCOMPARE(shown.value("SPO2 (%)"), QString());
    }

    void caseRecordValuesTrimmedAndKept()
    {
        QHash<QString, QString> values = initialValues(samplePatient(), QDate(2026, 3, 5));
        values["diagnosis"] = "   ";
        values["height"] = " 172 ";
        values["pulse"] = "seventy";
        values["marital_status"] = selectOption;
        values["patient_name"] = "Someone Else";
        values.remove("assessment"); // never typed into
        const QList<Remedy> remedies{{"Sulphur 200", "As directed"}, {"Nux Vomica 30", "At night"}};
        const ApiBody map = caseRecordMap(values, remedies);
        QJsonObject o;
        for (const auto &[key, value] : map)
            o.insert(key, value);
        QCOMPARE(o.value("diagnosis"), QJsonValue(""));
        QCOMPARE(o.value("assessment"), QJsonValue(""));
        QCOMPARE(o.value("height"), QJsonValue("172")); // a string, not a number
        QCOMPARE(o.value("pulse"), QJsonValue("seventy"));
        QCOMPARE(o.value("marital_status"), QJsonValue("Select..."));
        QVERIFY(!o.contains("patient_name"));
        QCOMPARE(map.last().first, QString("remedies"));
        QCOMPARE(o.value("remedies"), QJsonValue(QJsonArray{QJsonObject{{"name", "Sulphur 200"}, {"remarks", "As directed"}},
                                                          QJsonObject{{"name", "Nux Vomica 30"}, {"remarks", "At night"}}}));
        QCOMPARE(caseRecordMap(values, {}).size(), 44);
    }

    void dropDownShowsOnlyItsOptions()
    {
        const QStringList options{selectOption, "Married", "Unmarried"};
        QCOMPARE(dropDownShown("Unmarried", options), QString("Unmarried"));
        QCOMPARE(dropDownShown("unmarried", options), selectOption);
        QCOMPARE(dropDownShown("", options), selectOption);
    }

    // ---- The add-medicine and add-remedy dialogs ----

    void medicineLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("potency");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("lineName");
        QTest::addColumn<QString>("linePotency");
        QTest::addColumn<int>("lineDays");
        QTest::addColumn<double>("linePrice");
        QTest::addColumn<QString>("refusal"); // empty: added

        QTest::newRow("as proposed") << "Arnica Montana" << "200 CH" << "7" << "20" << "Arnica Montana 200 CH" << "200 CH" << 7 << 20.0 << "";
        QTest::newRow("trimmed") << "  Arnica  " << " 1M " << " 15 " << " 10 " << "Arnica 1M" << "1M" << 15 << 10.0 << "";
        QTest::newRow("no potency") << "Arnica" << "" << "7" << "20" << "Arnica" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("days 7.5") << "Arnica" << "30 CH" << "7.5" << "20" << "Arnica 30 CH" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("days empty") << "Arnica" << "30 CH" << "" << "20" << "Arnica 30 CH" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("days letters") << "Arnica" << "30 CH" << "ten" << "20" << "Arnica 30 CH" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("days +3") << "Arnica" << "30 CH" << "+3" << "20" << "Arnica 30 CH" << "30 CH" << 3 << 20.0 << "";
        QTest::newRow("price abc") << "Arnica" << "30 CH" << "7" << "abc" << "Arnica 30 CH" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("price 12.5") << "Arnica" << "30 CH" << "7" << "12.5" << "Arnica 30 CH" << "30 CH" << 7 << 12.5 << "";
        QTest::newRow("price zero") << "Arnica" << "30 CH" << "7" << "0" << "Arnica 30 CH" << "30 CH" << 7 << 0.0 << "";
        QTest::newRow("price exponent") << "Arnica" << "30 CH" << "7" << "1e3" << "Arnica 30 CH" << "30 CH" << 7 << 20.0 << "";
        QTest::newRow("days -3") << "Arnica" << "30 CH" << "-3" << "20" << "" << "" << 0 << 0.0 << "Days must be 1 or more.";
        QTest::newRow("days 0") << "Arnica" << "30 CH" << "0" << "20" << "" << "" << 0 << 0.0 << "Days must be 1 or more.";
        QTest::newRow("days overflow") << "Arnica" << "30 CH" << "99999999999999999999" << "20" << "" << "" << 0 << 0.0 << "Days must be 9999 or fewer.";
        QTest::newRow("price -5") << "Arnica" << "30 CH" << "7" << "-5" << "" << "" << 0 << 0.0 << "Price per day cannot be negative.";
        QTest::newRow("price huge") << "Arnica" << "30 CH" << "7" << QString(400, '9') << "" << "" << 0 << 0.0 << "Price per day is too large.";
    }

    void medicineLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, potency);
        QFETCH(QString, days);
        QFETCH(QString, price);
        QFETCH(QString, refusal);
        const MedicineOutcome out = readMedicine({name, potency, "4 Drops TDS", days, price});
        QCOMPARE(out.refusal, refusal);
        QCOMPARE(out.line.has_value(), refusal.isEmpty());
        if (!out.line)
            return;
        QTEST(out.line->name, "lineName");
        QTEST(out.line->potency, "linePotency");
        QTEST(out.line->days, "lineDays");
        QTEST(out.line->price, "linePrice");
        QCOMPARE(out.line->dose, QString("4 Drops TDS"));
    }

    void medicineWithoutNameIsIgnoredSilently()
    {
        const MedicineOutcome out = readMedicine({"   ", "30 CH", "", "-3", "-5"});
        QVERIFY(!out.line);
        QVERIFY(out.refusal.isEmpty());
    }

    void remedies()
    {
        QVERIFY(!readRemedy("  ", "x"));
        QCOMPARE(readRemedy(" Sulphur 200 ", "  ")->remarks, QString("As directed"));
        QCOMPARE(readRemedy("Sulphur 200", " At night ")->name, QString("Sulphur 200"));
        QCOMPARE(readRemedy("Sulphur 200", " At night ")->remarks, QString("At night"));
    }

    void totals()
    {
        const QList<PrescribedMedicine> two{line(7, 20), line(15, 10)};
        QCOMPARE(totalDays(two), 15);
        QCOMPARE(totalAmountText(totalAmount(two)), QString("₹290.00"));
        QCOMPARE(totalDaysText(totalDays({})), QString("1 Days"));
        QCOMPARE(totalAmountText(totalAmount({})), QString("₹0.00"));
        QCOMPARE(totalDaysText(totalDays({line(1, 5)})), QString("1 Days"));
        QCOMPARE(totalAmountText(totalAmount({line(3, 411.5)})), QString("₹1234.50"));
        QCOMPARE(linePriceText(20), QString("₹20.0"));
        QCOMPARE(linePriceText(12.5), QString("₹12.5"));
        QCOMPARE(lineDaysText(7), QString("7d"));
    }

    void symptomsAndTexts()
    {
        QStringList symptoms;
        QVERIFY(!addSymptom(symptoms, "   "));
        QVERIFY(addSymptom(symptoms, " fever "));
        QVERIFY(addSymptom(symptoms, "fever"));
        QCOMPARE(loggedSymptomsText(symptoms), QString("fever, fever"));
        QCOMPARE(notesToSend("  "), QString("Take medicine 30 minutes before food."));
        QCOMPARE(adviceToSend(""), QString("Avoid sour food, raw onion."));
        QCOMPARE(notesToSend(" Twice daily "), QString("Twice daily"));
    }

    // ---- Submitting ----

    void submitSendsTheDraftInOrder()
    {
        ClinicFixture f;
        const QJsonObject patient = Json::patient("42", "Asha Rao", "9876543210");
        f.serveBranches({Json::branch(1, "Main")});
        f.serveRefresh({patient}, {Json::appointment("100", "#101", patient)});
        QVERIFY(f.signIn(Json::user(1, "doctor"), "doctor"));
        f.server.on("POST", "/consultation/save", TestServer::json(QJsonObject{{"status", "success"}}));

        // An appointment the queue does not hold is saved all the same.
        auto visit = std::make_shared<Appointment>();
        visit->id = "new_app";
        visit->patient = f.clinic->patients().first();
        Draft draft;
        draft.caseValues = initialValues(*visit->patient, QDate::currentDate());
        draft.caseValues["diagnosis"] = " Migraine ";
        draft.symptoms = {"headache", "headache"};
        draft.medicines = {line(7, 20), line(15, 10)};
        draft.remedies = {{"Sulphur 200", "As directed"}};
        draft.notes = "  ";
        draft.advice = "No coffee";
        QVERIFY(QCoro::waitFor(submit(f.clinic.get(), visit, draft)));

        const auto req = f.server.last("POST", "/consultation/save");
        QVERIFY(req);
        const QJsonObject body = req->json.toObject();
        QCOMPARE(body.value("appointment_id"), QJsonValue("new_app"));
        QCOMPARE(body.value("notes"), QJsonValue("Take medicine 30 minutes before food."));
        QCOMPARE(body.value("advice"), QJsonValue("No coffee"));
        QCOMPARE(body.value("total_amount").toDouble(), 290.0);
        QCOMPARE(body.value("medicines").toArray().size(), 2);
        QCOMPARE(body.value("diagnosis"), QJsonValue("Migraine"));
        QCOMPARE(body.value("symptoms"), QJsonValue(QJsonArray{"headache", "headache"}));
        // Fixed keys, then the case record in its own order, remedies, symptoms last.
        const QStringList order{"appointment_id", "notes", "advice", "total_amount", "medicines", "guardian_name",
                                "marital_status", "diagnosis", "assessment", "height", "thirst", "mental_symptoms",
                                "built", "unit", "remedies", "symptoms"};
        qsizetype at = -1;
        for (const QString &key : order) {
            const qsizetype next = req->body.indexOf('"' + key.toUtf8() + "\":");
            QVERIFY2(next > at, qPrintable(key));
            at = next;
        }
    }

    // ---- Past visits ----

    void pastVisitsLocalFirst()
    {
        const QDateTime when(QDate(2026, 3, 5), QTime(10, 0));
        const QList<PrescriptionPtr> held{heldPrescription("7", "Dr. Other", when),
                                          heldPrescription("42", "Dr. Vaid", when), nullptr,
                                          heldPrescription("42", "Meera", when.addDays(-1))};
        const QList<QJsonObject> server{QJsonObject{{"date", "2026-03-05"}, {"doctor", "Vaid"}}};
        const QList<QJsonObject> visits = pastVisits(held, "42", server);
        QCOMPARE(visits.size(), 3);
        QCOMPARE(visitHeading(visits[0]), QString("05 Mar 2026 | Main Branch"));
        QCOMPARE(visitDoctor(visits[0]), QString("Dr. Vaid"));
        QCOMPARE(visitDoctor(visits[1]), QString("Dr. Meera"));
        QCOMPARE(visits[2], server[0]); // the same visit from the server is listed too
        QCOMPARE(visits[0].value("medicines_list"),
                 QJsonValue(QJsonArray{QJsonObject{{"name", "Bryonia 200 CH"}, {"potency", "200 CH"},
                                                   {"dose", "4 Drops TDS"}, {"days", 5}}}));
        QCOMPARE(visitSymptoms(visits[0]), QStringList{"fever"});
        QVERIFY(pastVisits(held, "99", {}).isEmpty());
    }

    void visitDoctorTitle_data()
    {
        QTest::addColumn<QJsonValue>("doctor");
        QTest::addColumn<QString>("shown");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "Dr. Unknown";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Dr. Unknown";
        QTest::newRow("bare") << QJsonValue("Vaid") << "Dr. Vaid";
        QTest::newRow("titled") << QJsonValue("Dr. Vaid") << "Dr. Vaid";
        QTest::newRow("no dot") << QJsonValue("Dr Vaid") << "Dr. Vaid";
        QTest::newRow("no blank") << QJsonValue("Dr.Vaid") << "Dr. Vaid";
        QTest::newRow("lower case kept") << QJsonValue("dr. Vaid") << "Dr. dr. Vaid";
        QTest::newRow("a name beginning Dr") << QJsonValue("Drake Mehta") << "Dr. Drake Mehta";
        QTest::newRow("a number") << QJsonValue(17) << "Dr. 17";
    }

    void visitDoctorTitle()
    {
        QFETCH(QJsonValue, doctor);
        QJsonObject entry;
        if (!doctor.isUndefined())
            entry.insert("doctor", doctor);
        QTEST(visitDoctor(entry), "shown");
    }

    void serverEntryFallbacks()
    {
        const QJsonObject bare{{"date", "12 Jan 2026"}, {"symptoms", QJsonArray()},
                               {"medicines_list", QJsonArray{QJsonObject{{"dose", "4 Drops"}}, "junk",
                                                             QJsonObject{{"name", "Sulphur"}, {"days", 7}}}}};
        QCOMPARE(visitHeading(bare), QString("12 Jan 2026 | Main Branch"));
        QVERIFY(visitSymptoms(bare).isEmpty());
        const QList<VisitMedicine> lines = visitMedicines(bare);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].name, QString());
        QCOMPARE(lines[0].dose, QString("4 Drops"));
        QCOMPARE(lines[0].days, QString("—"));
        QCOMPARE(lines[1].days, QString("7d"));
        QCOMPARE(visitHeading(QJsonObject{{"branch", "Ashdown"}}), QString("— | Ashdown"));
        QVERIFY(visitMedicines(QJsonObject{{"medicines_list", "3 pills"}}).isEmpty());
    }
};

QTEST_MAIN(TestConsultation)
#include "test_consultation.moc"
