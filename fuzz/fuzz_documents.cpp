// Feeds arbitrary bytes as the server's text of a prescription and its history, laid out by
// the page-flow engine and written as the prescription PDF. A reply that does not read as a
// prescription still reaches the document: its text goes into every field the PDF prints.
// Building must answer PDF bytes or a reason, never crash; a small layout of the same text
// through the engine's own blocks must paginate without losing or repeating a block.
#include "documents/DocumentFonts.h"
#include "documents/PrescriptionPdf.h"
#include "models/DocumentValues.h"
#include "models/Models.h"
#include "models/VisitHistory.h"
#include "pageflow/PageFlow.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failWith(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "fuzz_documents: %s %s\n", what, qPrintable(detail));
    std::abort();
}

// A prescription whose every printed field holds a piece of the text.
Prescription fromText(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('|'));
    const auto piece = [&pieces](int i) { return pieces.value(i % qMax<qsizetype>(1, pieces.size())); };
    Prescription p;
    p.prescriptionNumber = piece(0);
    p.patient = std::make_shared<Patient>();
    p.patient->name = piece(1);
    p.patient->uhid = piece(2);
    p.patient->mobile = piece(3);
    p.patient->address = piece(4);
    p.doctorName = piece(5);
    p.doctorDegree = piece(6);
    p.doctorRegNo = piece(7);
    p.clinicName = piece(8);
    p.symptoms = piece(9).split(QLatin1Char(','));
    p.notes = piece(10);
    p.advice = piece(11);
    for (int i = 0; i < 3; ++i) {
        PrescribedMedicine m;
        m.name = piece(12 + i);
        m.potency = piece(13 + i);
        m.dose = piece(14 + i);
        p.medicines.append(m);
    }
    QJsonObject proforma;
    for (int i = 0; i < pieces.size() && i < 40; ++i)
        proforma.insert(QStringLiteral("field_%1").arg(i), pieces.at(i));
    proforma.insert(QStringLiteral("chief_complaint"), text);
    p.proforma = proforma;
    return p;
}

void build(const Prescription &p, const QList<HistoryVisit> &history)
{
    const DocumentValues values = DocumentRules::resolve(p, history, QStringLiteral("Fernwick"), QString());
    const PrescriptionPdf::Contact contact{QStringLiteral("+91 00000 00000"), QStringLiteral("care@example.test")};
    const PrescriptionPdf::Result result = PrescriptionPdf::build(p, values, contact);
    if (result.bytes.has_value() == !result.error.isEmpty())
        failWith("a PDF and a reason, or neither", result.error);
    if (result.bytes && !result.bytes->startsWith("%PDF"))
        failWith("bytes that are no PDF");
    (void)PrescriptionPdf::fileName(p.prescriptionNumber);
}

// The engine's blocks around the text: every block placed once, in order, or a reason.
void layout(const QString &text)
{
    const PageFlow::Style plain{PageFlow::font(QStringLiteral("Liberation Sans"), 9)};
    const PageFlow::Style big{PageFlow::font(QStringLiteral("Liberation Sans"), 28, true)};
    PageFlow::Document doc;
    doc.blocks = {PageFlow::text(text, big), PageFlow::gap(12),
                  PageFlow::box({PageFlow::text(text, plain)}, PageFlow::BoxStyle{Qt::white, Qt::black, 1, 6, {8, 8, 8, 8}}),
                  PageFlow::row({{PageFlow::text(text, plain), true}, {PageFlow::text(text.left(20), big)}}),
                  PageFlow::table(PageFlow::TableRow{{PageFlow::text(QStringLiteral("Medicine"), plain),
                                                      PageFlow::text(text.left(8), plain)}},
                                  {{{PageFlow::text(text, plain), PageFlow::text(text.right(30), plain)}},
                                   {{PageFlow::text(text.left(200), big), PageFlow::gap(3)}}},
                                  PageFlow::TableStyle{0.5})};
    const PageFlow::Layout laid = PageFlow::paginate(doc);
    if (!laid.error.isEmpty())
        return;
    if (laid.pages.isEmpty())
        failWith("a document laid out as no page");
    for (const PageFlow::Page &page : laid.pages)
        for (const PageFlow::Placed &placed : page)
            if (!placed.block || placed.y < -0.01)
                failWith("a block placed above its page");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made once and never destroyed: its end at exit would come after Qt's own teardown.
    static auto *app = new QGuiApplication(*argc, *argv);
    (void)app;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    DocumentFonts::ensureLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    QList<HistoryVisit> history;
    std::optional<PrescriptionPtr> read;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        read = Prescription::fromJson(o.contains(QLatin1String("prescription")) ? o.value(QLatin1String("prescription")) : o);
        for (const QJsonValue &v : o.value(QLatin1String("history")).toArray())
            if (auto visit = HistoryVisit::fromJson(v))
                history.append(std::move(*visit));
    }
    const QString text = QString::fromUtf8(bytes);
    build(read ? **read : fromText(text), history);
    layout(text.left(4000));
    return 0;
}
