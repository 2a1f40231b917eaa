/*
 * Shows a patient's visit history in two hosts and one visit in a dialog. VisitHistoryList owns a
 * PatientHistoryStore; load() asks it for the patient's visits, and each changed signal runs
 * showState. showState merges that answer with the prescriptions the clinic holds at that moment,
 * refills the row model and picks spinner, content, failure in place, or failure over the rows.
 * DesktopHistoryCard and MedicalHistorySheet each wrap one list, in Card or Sheet form, under
 * their own headings; only the sheet's open() starts a load. A row press opens
 * HistoryDetailDialog, which the anonymous-namespace helpers build from VisitHistory::details of
 * that visit.
 */
#include "screens/patients/VisitHistoryViews.h"

#include "AppContext.h"
#include "kit/Divider.h"
#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "providers/ClinicProvider.h"
#include "providers/PatientHistoryStore.h"
#include "toolkit/FlowLayout.h"
#include "theme/DocumentTheme.h"
#include "toolkit/OverlayHost.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A notes or advice value equal to this dash gets no section in the details dialog.
const QString dash = QStringLiteral("—");

} // namespace

// ---- VisitHistoryList ----

QString VisitHistoryList::noMedicinesText(Form form)
{
    // The sheet uses the shorter wording and the card the longer one.
    return form == Form::Sheet ? QStringLiteral("No medicines") : QStringLiteral("No medicines prescribed");
}

QString VisitHistoryList::emptyText(Form form)
{
    // Shown by the row list when the merge yields no rows and the read did not fail.
    return form == Form::Sheet ? QStringLiteral("No medical history recorded yet.")
                               : QStringLiteral("No medical history recorded yet for this patient.");
}

VisitHistoryList::VisitHistoryList(AppContext *context, PatientPtr shownPatient, Form shownForm, QWidget *parent)
    : QWidget(parent), ctx(context), patient(std::move(shownPatient)), form(shownForm)
{
    setObjectName(QStringLiteral("visitHistoryList"));
    // A null context gives the store a null clinic.
    store = new PatientHistoryStore(context ? context->clinic() : nullptr, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The section state holds the row list as its content and swaps a spinner or a failure in over
    // or in place of it.
    state = new Kit::SectionState(this);
    column->addWidget(state, 1);

    rowList = new Kit::RowList(Kit::RowList::Mode::Cards);
    rowList->setObjectName(QStringLiteral("historyRows"));
    rowList->setCardSpacing(form == Form::Sheet ? 8 : 10);
    rowList->setSelectable(false);
    rowList->setEmptyState(QStringLiteral("folder_open"), emptyText(form));
    // The card grows with its rows and the page scrolls; the sheet's list scrolls itself.
    if (form == Form::Card)
        rowList->setMaxVisibleHeight(100000);
    // Rows are keyed by the key field, which showState fills with the row's position in the merged
    // list, not by any visit id.
    model = new Kit::RowModel<HistoryRow>([](const HistoryRow &r) { return r.key; }, rowList);
    const QString none = noMedicinesText(form);
    // The sheet clamps the medicines line to one line; the card allows two.
    const int medicineLines = form == Form::Sheet ? 1 : 2;
    // Each card has the visit's day and month in the date box and a headline with the doctor and,
    // when known, the time. Under it come a muted, cleaned branch line and the medicines line,
    // which falls back to the form's no-medicines text.
    model->setCard([none, medicineLines](const HistoryRow &r) {
        const VisitHistory::Entry &e = r.entry;
        Kit::CardFace face;
        face.dateBox = {VisitHistory::day(e), VisitHistory::month(e)};
        face.iconColor = QColor::fromRgba(AppTheme::secondary);
        face.iconBackground = QColor::fromRgba(AppTheme::infoSoft);
        Kit::CardLine headline{VisitHistory::doctorLine(e), AppTheme::labelStrong};
        headline.trailing = e.visit.time.value_or(QString());
        Kit::CardLine medicines{VisitHistory::medicinesLine(e.visit, none), AppTheme::smallBody};
        medicines.maxLines = medicineLines;
        face.lines = {headline, {DisplayText::cleaned(VisitHistory::branch(e.visit)), AppTheme::captionBody, Kit::Tone::Muted}, medicines};
        face.chevron = true;
        face.background = QColor::fromRgba(AppTheme::surface);
        return face;
    });
    rowList->setModel(model);
    state->setContent(rowList);

    // Every store change re-renders, so a load's start, answer or failure reaches the view without
    // the caller doing anything.
    connect(store, &PatientHistoryStore::changed, this, &VisitHistoryList::showState);
    // Retry starts a fresh load; the returned task is not awaited here.
    connect(state, &Kit::SectionState::retryRequested, this, [this] { load(); });
    connect(rowList, &Kit::RowList::clicked, this, &VisitHistoryList::openRow);
    connect(rowList, &Kit::RowList::activated, this, &VisitHistoryList::openRow);
    // Before any load the store is idle, which showState treats like loading, so the list opens on
    // the spinner.
    showState();
}

QCoro::Task<> VisitHistoryList::load()
{
    // Without a patient nothing is requested, and the list stays on its spinner.
    if (!patient)
        co_return;
    auto loading = store->load(patient->id);
    co_await std::move(loading);
}

bool VisitHistoryList::isLoading() const { return store->history().isLoading(); }
bool VisitHistoryList::isFailed() const { return store->history().isFailed(); }
const QList<HistoryRow> &VisitHistoryList::rows() const { return model->rows(); }

QWidget *VisitHistoryList::failureView() const
{
    // keepsContent tells which failure is up: the slim line over the rows, or the full failed
    // state in place of the list.
    return state->keepsContent() ? state->failedLine() : static_cast<QWidget *>(state->failedState());
}

QAbstractButton *VisitHistoryList::retryButton() const
{
    return state->keepsContent() ? static_cast<QAbstractButton *>(state->failedLineRetry())
                                 : state->failedState()->actionButton();
}

void VisitHistoryList::showState()
{
    const auto &history = store->history();
    // Idle and loading both show the spinner; nothing is merged until an answer or a failure has
    // arrived.
    if (history.isLoading() || history.isIdle()) {
        state->showLoading();
        return;
    }
    // The held prescriptions as they are now: one written since the last request shows too.
    const QList<PrescriptionPtr> held = ctx && ctx->hasClinic() ? ctx->clinic()->prescriptions() : QList<PrescriptionPtr>();
    // On failure the merge is given an empty visit list, so any rows come only from the held
    // prescriptions. The patient id is empty when there is no patient.
    const QList<VisitHistory::Entry> merged =
        VisitHistory::mergedAsListed(history.isFailed() ? QList<HistoryVisit>() : history.value(), held, patient ? patient->id : QString());
    QList<HistoryRow> rows;
    rows.reserve(merged.size());
    // Keys are the indices as text; for example, three merged entries get the keys 0, 1 and 2.
    for (int i = 0; i < merged.size(); ++i)
        rows.append({QString::number(i), merged.at(i)});
    model->setRows(rows);
    // A failed read is never shown as "no history".
    if (!history.isFailed())
        state->showContent();
    else if (rows.isEmpty())
        state->showFailed(PatientHistoryStore::failureText);
    else
        state->showFailedOverContent(PatientHistoryStore::failureText);
    // Card form grows with its rows, so the enclosing layout must re-read the size hint after each
    // refill.
    updateGeometry();
}

void VisitHistoryList::openRow(int i)
{
    // Indices outside the model, such as -1 from a press on no row, are ignored.
    if (i < 0 || i >= model->size())
        return;
    // The dialog gets the visit carried in the row's merged entry.
    HistoryDetailDialog::open(ctx, model->at(i).entry.visit);
}

// ---- DesktopHistoryCard ----

DesktopHistoryCard::DesktopHistoryCard(AppContext *ctx, PatientPtr shownPatient, QWidget *parent)
    : Kit::Card(parent, 20), patient(std::move(shownPatient))
{
    setObjectName(QStringLiteral("desktopHistoryCard"));
    setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new Kit::Glyph(QStringLiteral("history"), QColor::fromRgba(AppTheme::secondary), 24, this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(
        Kit::Text::wrapped(QStringLiteral("Medical History & Past Consultations"), AppTheme::cardTitle, Kit::Tone::Normal, this));
    subtitle = Kit::Text::wrapped({}, AppTheme::smallBody, Kit::Tone::Muted, this);
    subtitle->setObjectName(QStringLiteral("historySubtitle"));
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    column()->addLayout(head);
    column()->addWidget(new Kit::Divider(Qt::Horizontal, this));
    // The card never starts a load itself; whoever places it must call history()->load().
    historyList = new VisitHistoryList(ctx, patient, VisitHistoryList::Form::Card, this);
    column()->addWidget(historyList);
    refreshTitle();
}

void DesktopHistoryCard::refreshTitle()
{
    // The name and UHID are passed through DisplayText::isolated before being joined into the
    // sentence. A missing patient leaves both empty, which still yields the surrounding text.
    subtitle->setText(QStringLiteral("Complete medical timeline for ") + DisplayText::isolated(patient ? patient->name : QString())
                      + QStringLiteral(" (UHID: ") + DisplayText::isolated(patient ? patient->uhid : QString()) + QLatin1Char(')'));
}

// ---- MedicalHistorySheet ----

MedicalHistorySheet::MedicalHistorySheet(AppContext *ctx, PatientPtr patient, QWidget *parent) : Kit::Card(parent, 20)
{
    setObjectName(QStringLiteral("medicalHistorySheet"));
    QVBoxLayout *column = Kit::Card::column();
    column->setSpacing(10);
    // The header reads the patient's name here, before the pointer is moved into the list below.
    auto *header = new Kit::SheetHeader(QStringLiteral("Medical History — ") + DisplayText::isolated(patient ? patient->name : QString()), this);
    header->setIcon(QStringLiteral("history"), QColor::fromRgba(AppTheme::secondary));
    column->addWidget(header);
    column->addWidget(Kit::Text::wrapped(QStringLiteral("Tap any visit to view full prescription details"), AppTheme::smallBody,
                                         Kit::Tone::Muted, this));
    // The patient is moved only now because the header above still needed it.
    historyList = new VisitHistoryList(ctx, std::move(patient), VisitHistoryList::Form::Sheet, this);
    column->addWidget(historyList, 1);
}

MedicalHistorySheet *MedicalHistorySheet::open(AppContext *ctx, PatientPtr patient)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    auto *sheet = new MedicalHistorySheet(ctx, std::move(patient));
    const OverlayHost::Options options = OverlayHost::draggableSheetOptions(0.75, 0.5, 0.95);
    (void)ctx->overlays()->show<bool>(sheet, options);
    // The load starts after the sheet is shown, so the list's spinner is what appears first.
    sheet->history()->load();
    return sheet;
}

// ---- HistoryDetailDialog ----

namespace {

// The date text from the details becomes the header's subtitle, named detailDate so it can be
// found.
QWidget *visitDetailHead(const VisitHistory::Details &d, QWidget *parent)
{
    auto *head = new QWidget(parent);
    auto *hh = new QVBoxLayout(head);
    hh->setContentsMargins(20, 16, 12, 12);
    auto *header = new Kit::SheetHeader(QStringLiteral("Consultation Details"), head);
    header->setTitleStyle(AppTheme::dialogTitle);
    header->setSubtitle(d.dateText);
    header->subtitleLabel()->setObjectName(QStringLiteral("detailDate"));
    hh->addWidget(header);
    return head;
}

QWidget *visitConsultedBy(const VisitHistory::Details &d, const HistoryVisit &visit, QWidget *parent)
{
    // Info-toned card with the doctor's name and the visit's branch under a medical icon.
    auto *who = new Kit::Card(parent, 12);
    who->setObjectName(QStringLiteral("detailDoctor"));
    who->setTone(Kit::Tone::Info);
    auto *wh = new QHBoxLayout;
    wh->setSpacing(10);
    wh->addWidget(new Kit::Glyph(QStringLiteral("medical_services"), QColor::fromRgba(AppTheme::secondary), 22, who), 0,
                  Qt::AlignTop);
    auto *wv = new QVBoxLayout;
    wv->setSpacing(2);
    wv->addWidget(Kit::Text::wrapped(QStringLiteral("Consulted by ") + DisplayText::isolated(d.doctor), AppTheme::strong, Kit::Tone::Normal, who));
    wv->addWidget(Kit::Text::wrapped(VisitHistory::branch(visit), AppTheme::smallBody, Kit::Tone::Muted, who));
    wh->addLayout(wv, 1);
    who->column()->addLayout(wh);
    return who;
}

QWidget *visitSymptomChips(const QStringList &symptoms, QWidget *parent)
{
    auto *chips = new QWidget(parent);
    chips->setObjectName(QStringLiteral("detailSymptoms"));
    // The flow layout wraps the symptom pills onto new lines as the dialog narrows.
    auto *flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &s : symptoms)
        flow->addWidget(new Kit::Pill(Kit::PillFace::ofTone(s, Kit::Tone::Success), chips));
    return chips;
}

// The medicines as a table with a shaded head and every second row shaded, or a muted line
// when there are none.
QWidget *visitMedicines(const QList<VisitHistory::Details::Line> &medicines, QWidget *parent)
{
    // With no medicines, an italic muted line stands in place of the table.
    if (medicines.isEmpty()) {
        auto *none = new Kit::Text(QStringLiteral("No medicines prescribed"), AppTheme::smallBody, Kit::Tone::Muted, parent);
        none->setObjectName(QStringLiteral("detailNoMedicines"));
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        return none;
    }
    auto *table = new Kit::Card(parent, 1); // the rows' grounds leave the border seen
    table->setObjectName(QStringLiteral("detailMedicines"));
    table->setRadius(DocumentTheme::tableRadius);
    table->setSpacing(0);
    // The column stretches are 3:2:2:2, so the medicine name gets a third of the width and each
    // other column two ninths.
    const int stretch[] = {3, 2, 2, 2};
    auto addRow = [&](const QStringList &cells, bool header, bool shaded) {
        auto *r = new Kit::Card(table, 0);
        r->setRadius(0);
        r->setPadding(12, 8);
        // Header and shaded rows are inset with a fill: the header in neutralSoft and shaded rows
        // in surface. Other rows stay flat with no fill.
        r->setLook(header || shaded ? Kit::Card::Look::Inset : Kit::Card::Look::Flat);
        if (header || shaded)
            r->setColors(QColor::fromRgba(header ? AppTheme::neutralSoft : AppTheme::surface), QColor());
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        for (int i = 0; i < 4; ++i) {
            // Missing cells read as empty text, because value() returns a default past the list's
            // end.
            auto *cell = new Kit::Text(cells.value(i), header ? AppTheme::caption : AppTheme::smallBody, r);
            cell->setObjectName(header ? QStringLiteral("medicineHead") : QStringLiteral("medicineCell"));
            cell->setWordWrap(true);
            // Only the medicine name in data rows is set to weight 600.
            if (!header && i == 0)
                cell->setWeight(600);
            h->addWidget(cell, stretch[i]);
        }
        r->column()->addLayout(h);
        table->column()->addWidget(r);
    };
    addRow({QStringLiteral("MEDICINE"), QStringLiteral("POTENCY"), QStringLiteral("DOSE"), QStringLiteral("DAYS")}, true, false);
    for (int i = 0; i < medicines.size(); ++i) {
        const VisitHistory::Details::Line &m = medicines.at(i);
        // A divider precedes each data row, so one also separates the head from the first
        // medicine.
        table->column()->addWidget(new Kit::Divider(Qt::Horizontal, table));
        // Odd indices are shaded: with three medicines the second row is shaded and the first and
        // third are flat. Days gets a "d" suffix, so 5 reads as 5d.
        addRow({m.name, m.potency, m.dose, m.days + QLatin1Char('d')}, false, i % 2 == 1);
    }
    return table;
}

QWidget *visitAdvice(const QString &advice, QWidget *parent)
{
    auto *box = new Kit::Card(parent, 12);
    box->setObjectName(QStringLiteral("detailAdvice"));
    box->setTone(Kit::Tone::Warning);
    box->column()->addWidget(Kit::Text::wrapped(advice, AppTheme::body, Kit::Tone::Normal, box));
    return box;
}

// Who consulted, then each part the visit has under its caption, scrolling.
QWidget *visitDetailBody(const VisitHistory::Details &d, const HistoryVisit &visit, QWidget *parent)
{
    // The body resizes with the scroll area and has no horizontal bar, so wrapped text fits the
    // dialog's width instead of scrolling sideways.
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("kitScroll", true);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(14);
    v->addWidget(visitConsultedBy(d, visit, body));
    // Each caption goes into the body's column directly above the section it names.
    const auto caption = [&](const QString &t) { v->addWidget(new Kit::Text(t, AppTheme::caption, body)); };
    // The symptoms caption and chips appear only when the visit has symptoms.
    if (!d.symptoms.isEmpty()) {
        caption(QStringLiteral("DIAGNOSED SYMPTOMS"));
        v->addWidget(visitSymptomChips(d.symptoms, body));
    }
    // Medicines always get a section, either the table or the no-medicines line.
    caption(QStringLiteral("PRESCRIBED MEDICINES"));
    v->addWidget(visitMedicines(d.medicines, body));
    // Notes are skipped when they are empty or just the dash.
    if (!d.notes.isEmpty() && d.notes != dash) {
        caption(QStringLiteral("CONSULTATION NOTES"));
        auto *n = Kit::Text::wrapped(DisplayText::cleaned(d.notes), AppTheme::body, Kit::Tone::Normal, body);
        n->setObjectName(QStringLiteral("detailNotes"));
        v->addWidget(n);
    }
    if (!d.advice.isEmpty() && d.advice != dash) {
        caption(QStringLiteral("DOCTOR ADVICE"));
        v->addWidget(visitAdvice(d.advice, body));
    }
    // The stretch keeps short content at the top instead of spread down the dialog.
    v->addStretch();
    scroll->setWidget(body);
    return scroll;
}

} // namespace

HistoryDetailDialog::HistoryDetailDialog(const HistoryVisit &visit, QWidget *parent) : Kit::Card(parent, 0)
{
    setObjectName(QStringLiteral("historyDetailDialog"));
    setSpacing(0);
    // The details are computed once and shared by the head and the body.
    const VisitHistory::Details d = VisitHistory::details(visit);
    column()->addWidget(visitDetailHead(d, this));
    column()->addWidget(new Kit::Divider(Qt::Horizontal, this));
    column()->addWidget(visitDetailBody(d, visit, this), 1);

    auto *foot = new QWidget(this);
    auto *fh = new QHBoxLayout(foot);
    fh->setContentsMargins(20, 8, 20, 16);
    auto *done = new Kit::Button(QStringLiteral("Close"), Kit::Button::Variant::Filled, foot);
    done->setObjectName(QStringLiteral("detailCloseButton"));
    // Close asks the overlay host to close this dialog.
    connect(done, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    fh->addWidget(done);
    column()->addWidget(foot);
}

QSize HistoryDetailDialog::sizeHint() const
{
    const QSize hint = Kit::Card::sizeHint();
    // The width is fixed at maxWidth; the height follows the card's own hint.
    return QSize(maxWidth, hint.height());
}

HistoryDetailDialog *HistoryDetailDialog::open(AppContext *ctx, const HistoryVisit &visit)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    auto *dialog = new HistoryDetailDialog(visit);
    // Capping the maximum width as well keeps a wide window from stretching the dialog past the
    // hinted width.
    dialog->setMaximumWidth(maxWidth);
    OverlayHost::Options options = OverlayHost::dialogOptions(true);
    options.insets = QMargins(16, 24, 16, 24);
    (void)ctx->overlays()->show<bool>(dialog, options);
    return dialog;
}
