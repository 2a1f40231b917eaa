#include "screens/prescriptions/ConsultationDetailDialog.h"

#include "AppContext.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Text.h"
#include "models/CaseRecord.h"
#include "models/VisitHistory.h"
#include "screens/prescriptions/PrescriptionCards.h"
#include "theme/DocumentTheme.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace DocumentTheme;

namespace {

QWidget *block(const QString &title, QWidget *content, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(Kit::Text::wrapped(title, AppTheme::smallLabel.weighted(800).colored(muted), w));
    content->setParent(w);
    v->addWidget(content);
    return w;
}

Kit::Card *box(QWidget *parent, QRgb background, QRgb border)
{
    auto *b = new Kit::Card(parent, 12);
    b->setColors(AppTheme::color(background), border ? AppTheme::color(border) : QColor());
    b->setSpacing(4);
    return b;
}

QWidget *medicineTable(const QList<VisitHistory::Details::Line> &medicines, QWidget *parent)
{
    auto *table = box(parent, paper, hairline);
    table->setObjectName(QStringLiteral("detailMedicines"));
    table->setPadding(0);
    table->setSpacing(0);
    auto row = [&](const QStringList &cells, QRgb ground, bool head) {
        auto *r = new Kit::Card(table, 0);
        r->setPadding(12, 8);
        r->setColors(AppTheme::color(ground), QColor());
        auto *h = new QHBoxLayout;
        const int stretch[] = {3, 2, 2, 2};
        for (int i = 0; i < 4; ++i)
            h->addWidget(Kit::Text::wrapped(cells[i],
                                            head
                                                ? AppTheme::smallLabel.weighted(800).colored(muted)
                                                : (i == 0 ? AppTheme::smallBody.weighted(600) : AppTheme::smallBody).colored(ink),
                                            r),
                         stretch[i]);
        r->column()->addLayout(h);
        table->column()->addWidget(r);
    };
    row({QStringLiteral("MEDICINE"), QStringLiteral("POTENCY"), QStringLiteral("DOSE"), QStringLiteral("DAYS")}, panel, true);
    for (int i = 0; i < medicines.size(); ++i) {
        const VisitHistory::Details::Line &m = medicines[i];
        row({m.name, m.potency, m.dose, m.days + QLatin1Char('d')}, i % 2 ? rowStripe : paper, false);
    }
    return table;
}

} // namespace

ConsultationDetailDialog::ConsultationDetailDialog(const HistoryVisit &visit, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("consultationDetailDialog"));
    setMaximumWidth(maxWidth);
    const VisitHistory::Details d = VisitHistory::details(visit);
    const CaseRecord &record = d.caseRecord;
    const QList<VisitHistory::Details::Line> &medicines = d.medicines;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header.
    auto *head = new Kit::Card(this, 0);
    head->setPadding(20, 16);
    head->setColors(AppTheme::color(greenSoft), QColor());
    auto *hh = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        Kit::Text::wrapped(QStringLiteral("Consultation & OPD Case Record"), AppTheme::title.weighted(800).colored(ink), head));
    QString sub = d.dateText;
    if (!d.number.isEmpty())
        sub += QStringLiteral("  •  Rx: ") + d.number;
    auto *subtitle = Kit::Text::wrapped(sub, AppTheme::smallBody.colored(muted), head);
    subtitle->setObjectName(QStringLiteral("detailSubtitle"));
    titles->addWidget(subtitle);
    hh->addLayout(titles, 1);
    auto *close = new QToolButton(head);
    close->setObjectName(QStringLiteral("detailClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), AppTheme::color(muted), 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    hh->addWidget(close, 0, Qt::AlignTop);
    head->column()->addLayout(hh);
    outer->addWidget(head);

    // Body.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 18, 20, 18);
    v->setSpacing(18);

    auto *doctor = box(body, panel, hairline);
    doctor->setObjectName(QStringLiteral("detailDoctor"));
    doctor->column()->addWidget(
        Kit::Text::wrapped(QStringLiteral("Consulted by ") + d.doctor, AppTheme::body.weighted(700).colored(ink), doctor));
    doctor->column()->addWidget(Kit::Text::wrapped(d.clinic, AppTheme::smallBody.colored(muted), doctor));
    v->addWidget(doctor);

    const QString diagnosis = record.top(QStringLiteral("diagnosis"));
    const QString assessment = record.top(QStringLiteral("assessment"));
    if (!diagnosis.isEmpty() || !assessment.isEmpty()) {
        auto *b = box(body, greenSoft, greenBorder);
        b->setObjectName(QStringLiteral("detailDiagnosis"));
        if (!diagnosis.isEmpty())
            b->column()->addWidget(Kit::Text::wrapped(QStringLiteral("✓ DIAGNOSIS: ") + diagnosis,
                                                      AppTheme::body.weighted(800).colored(headerStart), b));
        if (!assessment.isEmpty())
            b->column()->addWidget(Kit::Text::wrapped(assessment, AppTheme::smallBody.colored(ink), b));
        v->addWidget(b);
    }

    if (record.hasGroup(CaseRecord::vitals)) {
        QStringList six;
        for (const char *k : {"bp", "pulse", "temperature", "spo2", "weight", "height"})
            six << record.inGroup(CaseRecord::vitals, QString::fromLatin1(k));
        v->addWidget(block(QStringLiteral("VITALS RECORD"), PrescriptionCards::vitalsRow(six), body));
    }

    QStringList history;
    for (const char *k : {"presenting_complaints", "past_history", "family_history", "personal_history", "mental_symptoms"})
        history << record.top(QString::fromLatin1(k));
    if (std::any_of(history.begin(), history.end(), [](const QString &h) { return !h.isEmpty(); }))
        v->addWidget(block(QStringLiteral("CLINICAL HISTORY & MENTAL SYMPTOMS"),
                           PrescriptionCards::historyNarrative(history[0], history[1], history[2], history[3], history[4]), body));

    if (record.hasGroup(CaseRecord::physicalGenerals)) {
        QStringList ten;
        for (const char *k : {"thirst", "appetite", "thermal_reaction", "craving", "aggravations", "stool", "urine", "perspiration",
                              "sleep", "dreams"})
            ten << record.inGroup(CaseRecord::physicalGenerals, QString::fromLatin1(k));
        v->addWidget(block(QStringLiteral("HOMOEOPATHIC PHYSICAL GENERALS"), PrescriptionCards::physicalGenerals(ten), body));
    }

    if (!d.symptoms.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &s : d.symptoms)
            flow->addWidget(PrescriptionCards::symptomChip(s, chips));
        v->addWidget(block(QStringLiteral("DIAGNOSED SYMPTOMS"), chips, body));
    }

    if (medicines.isEmpty()) {
        auto *none = Kit::Text::wrapped(QStringLiteral("No medicines prescribed"), AppTheme::smallBody.colored(muted), nullptr);
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        v->addWidget(block(QStringLiteral("PRESCRIBED MEDICINES"), none, body));
    } else {
        v->addWidget(block(QStringLiteral("PRESCRIBED MEDICINES"), medicineTable(medicines, nullptr), body));
    }

    const QString dash = QStringLiteral("—");
    if (!d.notes.isEmpty() && d.notes != dash)
        v->addWidget(block(QStringLiteral("CONSULTATION NOTES"),
                           Kit::Text::wrapped(d.notes, AppTheme::smallBody.colored(ink), nullptr), body));
    if (!d.advice.isEmpty() && d.advice != dash) {
        auto *a = box(nullptr, amberSoft, amberBorder);
        a->setObjectName(QStringLiteral("detailAdvice"));
        a->column()->addWidget(Kit::Text::wrapped(d.advice, AppTheme::smallBody.colored(ink), a));
        v->addWidget(block(QStringLiteral("DOCTOR ADVICE"), a, body));
    }
    v->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Footer.
    auto *foot = new QWidget(this);
    auto *fh = new QHBoxLayout(foot);
    fh->setContentsMargins(20, 8, 20, 16);
    auto *closeButton = new Kit::Button(QStringLiteral("Close"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Neutral, foot);
    closeButton->setObjectName(QStringLiteral("detailCloseButton"));
    connect(closeButton, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    fh->addWidget(closeButton);
    outer->addWidget(foot);
}

void ConsultationDetailDialog::show(AppContext *ctx, const HistoryVisit &visit)
{
    if (!ctx || !ctx->overlays())
        return;
    auto *dialog = new ConsultationDetailDialog(visit);
    OverlayHost::Options options = OverlayHost::dialogOptions(true);
    options.insets = QMargins(16, 24, 16, 24);
    (void)ctx->overlays()->show<bool>(dialog, options);
}
