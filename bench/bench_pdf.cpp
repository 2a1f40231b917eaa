// Time to build the PDF of a three-page prescription (a full case record and a long
// medicine list), from the record to the finished bytes: layout, page breaks, painting
// and writing. Goal: under 100 ms.
//
// Run:  cmake --build build/rel --target bench_pdf && build/rel/bin/bench_pdf [runs]
// (use a Release build for figures worth comparing).

#include "documents/DocumentFonts.h"
#include "documents/PrescriptionPdf.h"

#include <QGuiApplication>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Builds a prescription meant to lay out as three pages; main checks that page count and fails
// otherwise, so changing the medicine count or text lengths can break the bench.
Prescription threePages()
{
    auto patient = std::make_shared<Patient>();
    patient->uhid = QStringLiteral("UH-2025-0041");
    patient->name = QStringLiteral("Asha Kulkarni");
    patient->mobile = QStringLiteral("9876543210");
    patient->address = QStringLiteral("12 Lake Road, Kothrud, Pune 411038");
    Prescription p;
    p.prescriptionNumber = QStringLiteral("RX-1007");
    p.patient = patient;
    p.doctorName = QStringLiteral("Dr. Mira Sen");
    p.date = QDateTime(QDate(2025, 3, 7), QTime(15, 5));
    p.symptoms = {QStringLiteral("Headache"), QStringLiteral("Acidity"), QStringLiteral("Insomnia")};
    for (int i = 1; i <= 90; ++i)
        p.medicines.append({QStringLiteral("Remedy number %1").arg(i), QStringLiteral("200C"),
                            QStringLiteral("4 pills twice a day before food"), 7, 15});
    p.advice = QStringLiteral("Avoid coffee and raw onion; warm water only.");
    p.notes = QStringLiteral("Review in seven days.");
    p.totalAmount = 9450;
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    // Keeps any platform the caller set and otherwise uses offscreen, so the bench runs without a
    // display; it must come before QGuiApplication, which picks the platform when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // A non-numeric or zero argument gives atoi's 0, which is raised to 1, so ms is never empty.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    // Fonts are loaded here, before any build, so loading them is not counted in the timed runs.
    DocumentFonts::ensureLoaded();

    const Prescription p = threePages();
    QJsonObject record{{"diagnosis", "Migraine"}, {"presenting_complaints", QString("Throbbing headache. ").repeated(20)},
                       {"vitals", QJsonObject{{"bp", "120/80"}, {"pulse", 72}}}};
    const DocumentValues values{record, QStringLiteral("Fernwick Clinic"), QStringLiteral("Pune, Maharashtra"),
                                QStringLiteral("B.H.M.S. (Homeopathist)"), QStringLiteral("Reg. No.: MH-4411")};

    // Pagination is done once, outside the timed loop, only to report the page count and decide
    // the exit code.
    const int pages = int(PageFlow::paginate(PrescriptionPdf::document(p, values, PrescriptionPdf::Contact::fromSettings())).pages.size());
    PrescriptionPdf::build(p, values); // warm the font caches once
    std::vector<double> ms;
    qsizetype bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const auto result = PrescriptionPdf::build(p, values);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Only the last run's size is kept; a build with no bytes reports 0.
        bytes = result.bytes ? result.bytes->size() : 0;
    }
    // Sorting lets the median be read at size/2: with 20 runs that is index 10, the upper of the
    // two middle values.
    std::sort(ms.begin(), ms.end());
    std::printf("bench_pdf: %d pages, %lld bytes, %d runs: median %.1f ms, min %.1f ms, max %.1f ms (goal < 100 ms)\n", pages,
                static_cast<long long>(bytes), runs, ms[ms.size() / 2], ms.front(), ms.back());
    // A nonzero exit means the document was not three pages, so the timings were not of the
    // intended layout.
    return pages == 3 ? 0 : 1;
}
