/*
 * Builds the consultation page for one appointment: a patient banner, then the case-record card,
 * the prescription workspace, and the attachments and past-visits sections. These are placed in
 * two columns or one by content width. Layout switches for the page and the banner are queued from
 * resize events, so they never run inside the layout pass that caused them. Submitting gathers a
 * `Draft` from the cards, calls `Consultation::submit`, and pops the page when the save is
 * accepted. Past visits merge the clinic's held prescriptions with `PatientHistoryStore`'s list
 * and are redrawn on store changes, clinic changes, the first show and a retry.
 */
#include "screens/consultation/ConsultationScreen.h"

#include "AppContext.h"
#include "kit/Notice.h"
#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/Divider.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "providers/PatientHistoryStore.h"
#include "screens/consultation/CaseRecordCard.h"
#include "screens/consultation/ConsultationLogic.h"
#include "screens/consultation/PatientPastSections.h"
#include "screens/consultation/PrescriptionWorkspace.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "widgets/AttachmentViews.h"
#include "widgets/ReportUpload.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

#include <coroutine>
#include <memory>

using namespace Consultation;

namespace {

const QString submittedText = QStringLiteral("Prescription submitted successfully! 🎉");
const QString submitFailedText = QStringLiteral("Failed to submit prescription.");

// The object name goes on the label rather than the box, so a lookup by name finds the text
// itself.
QWidget *iconText(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new Kit::Glyph(icon, QColor::fromRgba(AppTheme::textMuted), 16, box));
    auto *label = new Kit::Text(text, AppTheme::label, box);
    label->setObjectName(name);
    row->addWidget(label);
    return box;
}

} // namespace

// ---- PatientBanner ----

PatientBanner::PatientBanner(const Patient &patient, const QString &token, QWidget *parent) : Kit::Card(parent, 12)
{
    setObjectName(QStringLiteral("patientBanner"));
    left = new QWidget(this);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(4);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    // The name is elided, so a long name shortens instead of widening the banner.
    auto *name = new Kit::ElidedLabel(DisplayText::cleaned(patient.name), AppTheme::smallHeading, Kit::Tone::Normal, left);
    name->setObjectName(QStringLiteral("bannerName"));
    nameRow->addWidget(name, 0);
    // Only a label: the visit is edited in the case record, the patient in the profile.
    auto *tag = new Kit::Card(left, 0);
    tag->setObjectName(QStringLiteral("editInfoTag"));
    tag->setRadius(6);
    auto *tagRow = new QHBoxLayout;
    tagRow->setContentsMargins(6, 2, 8, 2);
    tagRow->setSpacing(4);
    auto *pencil = new Kit::Glyph(QStringLiteral("edit"), QColor::fromRgba(AppTheme::textMuted), 12, tag);
    tagRow->addWidget(pencil);
    tagRow->addWidget(new Kit::Text(QStringLiteral("Edit Info"), AppTheme::badge, tag));
    tag->column()->addLayout(tagRow);
    nameRow->addWidget(tag, 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    leftColumn->addLayout(nameRow);
    // A patient known only from a report has no age or gender: nothing stands in for them.
    const QString age = patient.age > 0 ? QString::number(patient.age) + QStringLiteral(" Y") : QStringLiteral("—");
    const QString gender = patient.gender.isEmpty() ? QStringLiteral("—") : DisplayText::isolated(patient.gender);
    auto *ageSex = new Kit::Text(age + QStringLiteral(" / ") + gender,
                                 AppTheme::smallBody, left);
    ageSex->setObjectName(QStringLiteral("bannerAgeSex"));
    leftColumn->addWidget(ageSex);

    right = new QWidget(this);
    rightFlow = new FlowLayout(right, 16, 6);
    rightFlow->setContentsMargins(0, 0, 0, 0);
    rightFlow->setCenterItemsVertically(true);
    rightFlow->addWidget(iconText(QStringLiteral("phone"), DisplayText::cleaned(patient.mobile), QStringLiteral("bannerMobile"), right));
    rightFlow->addWidget(iconText(QStringLiteral("qr_code_scanner"), QStringLiteral("UHID: ") + DisplayText::isolated(patient.uhid),
                                  QStringLiteral("bannerUhid"), right));
    auto *pill = new Kit::Pill(Kit::PillFace{QStringLiteral("Token: ") + DisplayText::isolated(token), QColor::fromRgba(AppTheme::white),
                                             QColor::fromRgba(AppTheme::info)},
                               right);
    pill->setObjectName(QStringLiteral("bannerToken"));
    rightFlow->addWidget(pill);

    divider = new Kit::Divider(Qt::Horizontal, this);

    // `arrange` flips this layout between stacked and side by side; it starts stacked.
    blocks = new QBoxLayout(QBoxLayout::TopToBottom);
    blocks->setSpacing(10);
    blocks->addWidget(left);
    blocks->addWidget(divider);
    blocks->addWidget(right);
    column()->addLayout(blocks);
    // `arranged` is still false, so this first call applies the stacked settings even though
    // `oneRow` already reads false.
    arrange(false);
}

// The guard skips the repeated resize calls that ask for the mode already shown; in one row the
// left block takes the spare width, the divider hides and the right items align to the end.
void PatientBanner::arrange(bool row)
{
    if (arranged && row == oneRow)
        return;
    arranged = true;
    oneRow = row;
    blocks->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    divider->setVisible(!row);
    left->setSizePolicy(row ? QSizePolicy::Preferred : QSizePolicy::Preferred, QSizePolicy::Preferred);
    blocks->setStretchFactor(left, row ? 1 : 0);
    blocks->setAlignment(left, row ? Qt::AlignVCenter : Qt::Alignment());
    rightFlow->setRowAlignment(row ? FlowLayout::RowAlignment::End : FlowLayout::RowAlignment::Start);
}

// The card's inner width less 24 is compared with `oneRowAbove`; with `this` as context, the
// queued call is dropped if the banner is destroyed first.
void PatientBanner::resizeEvent(QResizeEvent *event)
{
    Kit::Card::resizeEvent(event);
    // Not from inside the layout pass that resized it.
    QMetaObject::invokeMethod(this, [this] { arrange(cardRect().width() - 24 > oneRowAbove); }, Qt::QueuedConnection);
}

// ---- ConsultationScreen ----

ConsultationScreen::ConsultationScreen(AppContext *ctx, AppointmentPtr appointment, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::plain(QStringLiteral("Current Visit & Prescription")), Body::Scroll, parent),
      visit(std::move(appointment))
{
    setObjectName(QStringLiteral("ConsultationScreen"));
    setShowsStaleNotice();
    // An appointment without a patient gets an empty one, so later code can dereference `patient`
    // freely; its empty id also disables uploads below.
    patient = visit && visit->patient ? visit->patient : std::make_shared<Patient>();
    setMaxContentWidth(maxBodyWidth);
    setContentSpacing(16);

    // The date label is added only when the page bar is a plain bar.
    if (auto *plainBar = qobject_cast<Kit::PlainBar *>(bar())) {
        dateText = new Kit::Text(Format::dateDdMmmYyyy(visitDay()), AppTheme::label, Kit::Tone::Muted, plainBar);
        dateText->setObjectName(QStringLiteral("todayDate"));
        plainBar->layout()->addWidget(dateText);
    }

    bannerCard = new PatientBanner(*patient, visit ? visit->tokenNumber : QString(), content());
    contentLayout()->addWidget(bannerCard);

    mainArea = new QWidget(content());
    leftPane = new QWidget(mainArea);
    rightPane = new QWidget(mainArea);
    // Ignored horizontal policy lets the 11:10 stretch factors decide the pane widths instead of
    // the cards' size hints.
    for (QWidget *pane : {leftPane, rightPane})
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caseCard = new CaseRecordCard(*patient, visitDay(), leftPane);
    workspaceCard = new PrescriptionWorkspace(ctx, rightPane);
    attachmentsCard = new AttachmentsSection(ctx, patient->id, leftPane);
    visitsCard = new PastVisitsSection(leftPane);
    // Without a context the store is given no clinic.
    historyStore = new PatientHistoryStore(ctx ? ctx->clinic() : nullptr, this);
    connect(historyStore, &PatientHistoryStore::changed, this, &ConsultationScreen::showPastVisits);
    contentLayout()->addWidget(mainArea);
    contentLayout()->addStretch(1);

    workspaceCard->setSubmitAction([this]() { return submit(); });
    connect(attachmentsCard, &AttachmentsSection::uploadRequested, this, [this] { upload(); });
    // Files belong to a registered patient: one without an id has nowhere to keep them.
    if (patient->id.isEmpty()) {
        attachmentsCard->uploadButton()->setEnabled(false);
        attachmentsCard->uploadButton()->setToolTip(QStringLiteral("Register the patient to upload reports."));
    }
    connect(visitsCard, &PastVisitsSection::retryRequested, this, [this] { loadHistory(); });
    if (ctx)
        connect(ctx->clinic(), &ClinicProvider::changed, this, &ConsultationScreen::clinicChanged);

    // Watching the content's resizes drives the switch between one and two columns.
    content()->installEventFilter(this);
    arrange(contentWidth() > twoColumnsAbove);
    // This shows whatever is already held; the server's history is only requested on the first
    // show.
    showPastVisits();
}

bool ConsultationScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Not from inside the layout pass that resized the column.
    if (watched == content() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { arrange(content()->width() > twoColumnsAbove); }, Qt::QueuedConnection);
    return Kit::Page::eventFilter(watched, event);
}

// Runs only when the mode changes. Deleting a layout leaves its widgets alive, so the cards keep
// their typed contents while new layouts are built.
void ConsultationScreen::arrange(bool wide)
{
    if (arranged && wide == twoColumns)
        return;
    arranged = true;
    twoColumns = wide;
    // New layouts over the same widgets: everything typed stays.
    delete mainArea->layout();
    delete leftPane->layout();
    delete rightPane->layout();
    auto *leftColumn = new QVBoxLayout(leftPane);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(16);
    // Wide: case record, attachments and visits on the left; the workspace alone on the right.
    if (wide) {
        leftColumn->addWidget(caseCard);
        leftColumn->addWidget(attachmentsCard);
        leftColumn->addWidget(visitsCard);
        leftColumn->addStretch(1);
        auto *rightColumn = new QVBoxLayout(rightPane);
        rightColumn->setContentsMargins(0, 0, 0, 0);
        rightColumn->addWidget(workspaceCard);
        rightColumn->addStretch(1);
        auto *row = new QHBoxLayout(mainArea);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(leftPane, 11, Qt::AlignTop);
        row->addWidget(rightPane, 10, Qt::AlignTop);
        rightPane->show();
    } else {
        leftColumn->addWidget(caseCard);
        leftColumn->addWidget(workspaceCard);
        leftColumn->addWidget(attachmentsCard);
        leftColumn->addWidget(visitsCard);
        auto *single = new QVBoxLayout(mainArea);
        single->setContentsMargins(0, 0, 0, 0);
        single->addWidget(leftPane);
        rightPane->hide();
    }
    // The workspace is the only card that changes panes, so it is shown explicitly after each
    // move.
    workspaceCard->show();

}

QDate ConsultationScreen::visitDay() const
{
    // With no appointment or an invalid appointment time, the visit day is today.
    return visit && visit->appointmentTime.isValid() ? visit->appointmentTime.date() : QDate::currentDate();
}

// Attachments and server history are fetched only once the page is first shown, not at
// construction.
void ConsultationScreen::onFirstShown()
{
    attachmentsCard->grid()->load();
    loadHistory();
}

// The appointment's time may have changed, so the date is redrawn; held visits are shown again and
// the server list is reloaded.
void ConsultationScreen::clinicChanged()
{
    if (dateText)
        dateText->setText(Format::dateDdMmmYyyy(visitDay()));
    showPastVisits();
    loadHistory();
}

void ConsultationScreen::showPastVisits()
{
    // Without a context there are no held prescriptions, only the server's visits.
    const QList<PrescriptionPtr> held = context() ? context()->clinic()->prescriptions() : QList<PrescriptionPtr>();
    // A failed read keeps what the last good answer brought, and says so.
    const Remote<QList<HistoryVisit>> &server = historyStore->history();
    visitsCard->showVisits(Consultation::pastVisits(held, patient->id, server.value()));
    if (server.isFailed())
        visitsCard->setFailed(server.error());
    else
        visitsCard->clearFailed();
}

// `self` turns null if the page is destroyed during the await; `ctx` is read before it, so the
// navigator can still be checked.
QCoro::Task<> ConsultationScreen::submit()
{
    QPointer<ConsultationScreen> self(this);
    AppContext *ctx = context();
    if (!ctx)
        co_return;
    // Copies what the cards hold at the moment of pressing; later edits do not reach this save.
    Draft draft{caseCard->values(),      workspaceCard->symptoms(), workspaceCard->medicines(),
                workspaceCard->remedies(), workspaceCard->notes(),  workspaceCard->advice()};
    auto task = Consultation::submit(ctx->clinic(), visit, std::move(draft));
    const WriteResult result = co_await std::move(task);
    const bool saved = result.accepted;
    // The notice and the pop happen only when this page is still on top of the navigator.
    if (!self || !ctx->navigator() || ctx->navigator()->top() != self)
        co_return;
    // A refusal says the server's words, no connection says so, and after a time-out the
    // user reads what reading the records back showed.
    Kit::notify(ctx->snackBars(), outcomeText(result, submittedText, submitFailedText),
                saved ? Kit::Tone::Success : Kit::Tone::Error, result.unconfirmed() && !saved ? 8000 : 4000);
    if (saved)
        ctx->navigator()->pop();
}

QCoro::Task<> ConsultationScreen::upload()
{
    // The progress stands over the page, so nothing else is pressed until the file is answered.
    auto progress = std::make_shared<QPointer<UploadProgress>>();
    QPointer<OverlayHost> overlays = context() ? context()->overlays() : nullptr;
    ReportUpload flow;
    flow.title = uploadTitle;
    if (visit)
        flow.visitId = visit->id;
    flow.photoQuality = photoQuality;
    flow.progress = [progress, overlays](const QString &words) {
        // Without an overlay host no dialog is made, and the text update below is skipped.
        if (!*progress && overlays) {
            *progress = new UploadProgress(QColor::fromRgba(AppTheme::white));
            overlays->show<bool>(*progress, OverlayHost::dialogOptions(false));
        }
        if (*progress)
            (*progress)->setText(words);
    };
    flow.done = [progress] {
        if (*progress)
            OverlayHost::closeDialog(*progress);
    };
    // Awaiting keeps this coroutine, and with it the callbacks' shared state, alive until the
    // upload is answered.
    auto uploading = uploadReport(context(), window(), attachmentsCard->grid(), std::move(flow));
    co_await std::move(uploading);
}

void ConsultationScreen::loadHistory()
{
    // The patient's id is passed as it is, including the empty id of an unregistered patient.
    historyStore->load(patient->id);
}
