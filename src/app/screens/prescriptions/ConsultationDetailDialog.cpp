/*
 * Builds a dialog that shows one past consultation as a case record: a green head with the date,
 * the Rx number and a close icon, a scrolling body, and a foot with a Close button, all inside one
 * rounded card. The constructor turns the visit into VisitHistory::Details once and passes it to
 * the builders in the anonymous namespace. Each builder returns a widget that the constructor or
 * the body layout adds in order. Optional blocks (diagnosis, vitals, history, physical generals,
 * symptoms, notes, advice) appear only when the record holds data for them. show() creates the
 * dialog and hands it to the context's overlay host, and both close controls end it through
 * OverlayHost::closeDialog.
 */
#include "screens/prescriptions/ConsultationDetailDialog.h"

#include "AppContext.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Divider.h"
#include "kit/Text.h"
#include "models/CaseRecord.h"
#include "models/DisplayText.h"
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

#include <algorithm>

namespace {

// Stacks a bold muted caption over the content with an 8 px gap. The content is reparented into
// the new wrapper, so callers may build it with no parent, as addRecordPrescriptionBlocks does
// with nullptr.
QWidget *titledBlock(const QString &title, QWidget *content, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    v->addWidget(Kit::Text::wrapped(title, AppTheme::smallLabel.weighted(800).colored(DocumentTheme::muted), w));
    content->setParent(w);
    v->addWidget(content);
    return w;
}

// A border value of zero means no border: an invalid QColor is passed instead of a colour for
// zero.
Kit::Card *tintedBox(QWidget *parent, QRgb background, QRgb border)
{
    auto *b = new Kit::Card(parent, 12);
    b->setColors(AppTheme::color(background), border ? AppTheme::color(border) : QColor());
    b->setSpacing(4);
    return b;
}

// The table has four columns stretched 3:2:2:2, so the medicine name gets the widest share. Each
// row is its own zero-radius Card stacked inside the outer card with no spacing.
QWidget *medicineTable(const QList<VisitHistory::Details::Line> &medicines, QWidget *parent)
{
    auto *table = tintedBox(parent, DocumentTheme::paper, DocumentTheme::hairline);
    table->setObjectName(QStringLiteral("detailMedicines"));
    table->setPadding(1); // the rows' grounds leave the border seen
    table->setRadius(DocumentTheme::tableRadius);
    table->setSpacing(0);
    // Indexes cells 0 to 3, so every call must pass at least four strings. The head row uses the
    // bold muted label style; body rows bold only the first (medicine) column.
    auto row = [&](const QStringList &cells, QRgb ground, bool head) {
        auto *r = new Kit::Card(table, 0);
        r->setRadius(0);
        r->setPadding(12, 8);
        r->setColors(AppTheme::color(ground), QColor());
        auto *h = new QHBoxLayout;
        const int stretch[] = {3, 2, 2, 2};
        for (int i = 0; i < 4; ++i)
            h->addWidget(Kit::Text::wrapped(cells[i],
                                            head
                                                ? AppTheme::smallLabel.weighted(800).colored(DocumentTheme::muted)
                                                : (i == 0 ? AppTheme::smallBody.weighted(600) : AppTheme::smallBody)
                                                      .colored(DocumentTheme::ink),
                                            r),
                         stretch[i]);
        r->column()->addLayout(h);
        table->column()->addWidget(r);
    };
    row({QStringLiteral("MEDICINE"), QStringLiteral("POTENCY"), QStringLiteral("DOSE"), QStringLiteral("DAYS")}, DocumentTheme::panel,
        true);
    // A rule under the head and between rows, none after the last.
    for (int i = 0; i < medicines.size(); ++i) {
        const VisitHistory::Details::Line &m = medicines[i];
        table->column()->addWidget(new Kit::Divider(Qt::Horizontal, table));
        // Days get a "d" suffix, so "5" shows as "5d". Odd-indexed rows take the stripe colour:
        // rows 0 and 2 are paper, rows 1 and 3 are striped.
        row({m.name, m.potency, m.dose, m.days + QLatin1Char('d')}, i % 2 ? DocumentTheme::rowStripe : DocumentTheme::paper, false);
    }
    return table;
}

// The green head: what it is, when, the number, and the close icon.
QWidget *recordHead(const VisitHistory::Details &d, QWidget *dialog)
{
    auto *head = new Kit::Card(dialog, 0);
    head->setPadding(20, 16);
    head->setColors(AppTheme::color(DocumentTheme::greenSoft), QColor());
    auto *hh = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Kit::Text::wrapped(QStringLiteral("Consultation & OPD Case Record"),
                                         AppTheme::title.weighted(800).colored(DocumentTheme::ink), head));
    // Shows the date alone, or the date followed by "  •  Rx: " and the number when a number
    // exists.
    QString sub = DisplayText::isolated(d.dateText);
    if (!d.number.isEmpty())
        sub += QStringLiteral("  •  Rx: ") + DisplayText::isolated(d.number);
    auto *subtitle = Kit::Text::wrapped(sub, AppTheme::smallBody.colored(DocumentTheme::muted), head);
    subtitle->setObjectName(QStringLiteral("detailSubtitle"));
    titles->addWidget(subtitle);
    hh->addLayout(titles, 1);
    auto *close = new QToolButton(head);
    close->setObjectName(QStringLiteral("detailClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), AppTheme::color(DocumentTheme::muted), 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // The dialog is the connection's context object, so the connection is dropped if the dialog is
    // destroyed before the button.
    QObject::connect(close, &QToolButton::clicked, dialog, [dialog] { OverlayHost::closeDialog(dialog); });
    hh->addWidget(close, 0, Qt::AlignTop);
    head->column()->addLayout(hh);
    return head;
}

QWidget *recordDoctor(const VisitHistory::Details &d, QWidget *parent)
{
    auto *doctor = tintedBox(parent, DocumentTheme::panel, DocumentTheme::hairline);
    doctor->setObjectName(QStringLiteral("detailDoctor"));
    doctor->column()->addWidget(Kit::Text::wrapped(QStringLiteral("Consulted by ") + DisplayText::isolated(d.doctor),
                                                   AppTheme::body.weighted(700).colored(DocumentTheme::ink), doctor));
    doctor->column()->addWidget(Kit::Text::wrapped(d.clinic, AppTheme::smallBody.colored(DocumentTheme::muted), doctor));
    return doctor;
}

// Null when the record has neither a diagnosis nor an assessment.
QWidget *recordDiagnosis(const CaseRecord &record, QWidget *parent)
{
    // Either value may appear without the other. The diagnosis gets the check-mark prefix, and the
    // assessment follows as plain text.
    const QString diagnosis = record.top(QStringLiteral("diagnosis"));
    const QString assessment = record.top(QStringLiteral("assessment"));
    if (diagnosis.isEmpty() && assessment.isEmpty())
        return nullptr;
    auto *b = tintedBox(parent, DocumentTheme::greenSoft, DocumentTheme::greenBorder);
    b->setObjectName(QStringLiteral("detailDiagnosis"));
    if (!diagnosis.isEmpty())
        b->column()->addWidget(Kit::Text::wrapped(QStringLiteral("✓ DIAGNOSIS: ") + DisplayText::isolated(diagnosis),
                                                  AppTheme::body.weighted(800).colored(DocumentTheme::headerStart), b));
    if (!assessment.isEmpty())
        b->column()->addWidget(Kit::Text::wrapped(assessment, AppTheme::smallBody.colored(DocumentTheme::ink), b));
    return b;
}

// The vitals, the history and the physical generals, each where the record has it.
void addRecordCaseBlocks(const CaseRecord &record, QVBoxLayout *v, QWidget *body)
{
    if (record.hasGroup(CaseRecord::vitals)) {
        // The six values are passed by position in this key order, so reordering the keys changes
        // which value lands in which slot of vitalsRow.
        QStringList six;
        for (const char *k : {"bp", "pulse", "temperature", "spo2", "weight", "height"})
            six << record.inGroup(CaseRecord::vitals, QString::fromLatin1(k));
        v->addWidget(titledBlock(QStringLiteral("VITALS RECORD"), PrescriptionCards::vitalsRow(six), body));
    }
    // Unlike vitals and generals, this block is gated on the values themselves: it is shown when
    // any of the five fields is non-empty. The fields are passed positionally to historyNarrative,
    // from presenting complaints to mental symptoms.
    QStringList history;
    for (const char *k : {"presenting_complaints", "past_history", "family_history", "personal_history", "mental_symptoms"})
        history << record.top(QString::fromLatin1(k));
    if (std::any_of(history.begin(), history.end(), [](const QString &h) { return !h.isEmpty(); }))
        v->addWidget(titledBlock(QStringLiteral("CLINICAL HISTORY & MENTAL SYMPTOMS"),
                           PrescriptionCards::historyNarrative(history[0], history[1], history[2], history[3], history[4]), body));
    if (record.hasGroup(CaseRecord::physicalGenerals)) {
        // The ten values are collected in fixed order and passed by position, as with the vitals.
        // The block appears whenever the group exists, even if every value in it is empty.
        QStringList ten;
        for (const char *k : {"thirst", "appetite", "thermal_reaction", "craving", "aggravations", "stool", "urine", "perspiration",
                              "sleep", "dreams"})
            ten << record.inGroup(CaseRecord::physicalGenerals, QString::fromLatin1(k));
        v->addWidget(titledBlock(QStringLiteral("HOMOEOPATHIC PHYSICAL GENERALS"), PrescriptionCards::physicalGenerals(ten), body));
    }
}

// The symptoms, the medicines, the notes and the advice.
void addRecordPrescriptionBlocks(const VisitHistory::Details &d, QVBoxLayout *v, QWidget *body)
{
    // The symptoms are laid out as chips in a flow layout with 6 px gaps, so they wrap to the
    // dialog's width.
    if (!d.symptoms.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &s : d.symptoms)
            flow->addWidget(PrescriptionCards::symptomChip(s, chips));
        v->addWidget(titledBlock(QStringLiteral("DIAGNOSED SYMPTOMS"), chips, body));
    }
    // With no medicines, an italic placeholder stands in for the table, so the PRESCRIBED
    // MEDICINES heading always appears.
    if (d.medicines.isEmpty()) {
        auto *none = Kit::Text::wrapped(QStringLiteral("No medicines prescribed"), AppTheme::smallBody.colored(DocumentTheme::muted),
                                        nullptr);
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        v->addWidget(titledBlock(QStringLiteral("PRESCRIBED MEDICINES"), none, body));
    } else {
        v->addWidget(titledBlock(QStringLiteral("PRESCRIBED MEDICINES"), medicineTable(d.medicines, nullptr), body));
    }
    // Notes and advice are skipped when empty or when they are exactly an em dash, which counts as
    // no content. Shown text passes through DisplayText::cleaned first.
    const QString dash = QStringLiteral("—");
    if (!d.notes.isEmpty() && d.notes != dash)
        v->addWidget(titledBlock(QStringLiteral("CONSULTATION NOTES"),
                           Kit::Text::wrapped(DisplayText::cleaned(d.notes), AppTheme::smallBody.colored(DocumentTheme::ink), nullptr), body));
    if (!d.advice.isEmpty() && d.advice != dash) {
        auto *a = tintedBox(nullptr, DocumentTheme::amberSoft, DocumentTheme::amberBorder);
        a->setObjectName(QStringLiteral("detailAdvice"));
        a->column()->addWidget(Kit::Text::wrapped(DisplayText::cleaned(d.advice), AppTheme::smallBody.colored(DocumentTheme::ink), a));
        v->addWidget(titledBlock(QStringLiteral("DOCTOR ADVICE"), a, body));
    }
}

// The record itself, scrolling between the head and the foot.
QWidget *recordBody(const VisitHistory::Details &d, QWidget *dialog)
{
    // widgetResizable makes the body follow the viewport's width. With horizontal scrolling off,
    // wrapped text reflows instead of scrolling sideways.
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 18, 20, 18);
    v->setSpacing(18);
    v->addWidget(recordDoctor(d, body));
    if (QWidget *diagnosis = recordDiagnosis(d.caseRecord, body))
        v->addWidget(diagnosis);
    addRecordCaseBlocks(d.caseRecord, v, body);
    addRecordPrescriptionBlocks(d, v, body);
    // The trailing stretch keeps the blocks at the top when the record is shorter than the
    // viewport.
    v->addStretch();
    scroll->setWidget(body);
    return scroll;
}

QWidget *recordFoot(QWidget *dialog)
{
    auto *foot = new QWidget(dialog);
    auto *fh = new QHBoxLayout(foot);
    fh->setContentsMargins(20, 8, 20, 16);
    auto *closeButton = new Kit::Button(QStringLiteral("Close"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Neutral, foot);
    closeButton->setObjectName(QStringLiteral("detailCloseButton"));
    QObject::connect(closeButton, &QPushButton::clicked, dialog, [dialog] { OverlayHost::closeDialog(dialog); });
    fh->addWidget(closeButton);
    return foot;
}

} // namespace

ConsultationDetailDialog::ConsultationDetailDialog(const HistoryVisit &visit, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("consultationDetailDialog"));
    setMaximumWidth(maxWidth);
    // The details are derived once here and shared by the head and the body builders.
    const VisitHistory::Details d = VisitHistory::details(visit);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // One white card with rounded corners: the head, the scrolling body and the foot.
    auto *frame = new Kit::Card(this, 0);
    frame->setSpacing(0);
    frame->setRadius(12);
    outer->addWidget(frame);
    frame->column()->addWidget(recordHead(d, this));
    // Only the body gets stretch 1, so the head and the foot keep their natural heights and only
    // the middle scrolls.
    frame->column()->addWidget(recordBody(d, this), 1);
    frame->column()->addWidget(recordFoot(this));
}

// As wide as it may be (the overlay keeps it inside the window); a scroll area alone asks
// for little.
QSize ConsultationDetailDialog::sizeHint() const { return {maxWidth, QWidget::sizeHint().height()}; }

// Does nothing when the context or its overlay host is null. Otherwise the dialog is created
// without a parent and handed to the overlay host with 16 px side insets and 24 px top and bottom
// insets. The bool result of show is discarded.
void ConsultationDetailDialog::show(AppContext *ctx, const HistoryVisit &visit)
{
    if (!ctx || !ctx->overlays())
        return;
    auto *dialog = new ConsultationDetailDialog(visit);
    OverlayHost::Options options = OverlayHost::dialogOptions(true);
    options.insets = QMargins(16, 24, 16, 24);
    (void)ctx->overlays()->show<bool>(dialog, options);
}
