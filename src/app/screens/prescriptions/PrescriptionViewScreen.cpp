/*
 * Shows one prescription as one of two paper layouts picked by a tab toggle, with WhatsApp,
 * Download and Print actions under it, beside a medical history card for the same patient. rebuild
 * resolves the document values from the prescription, the loaded history and the active branch,
 * then swaps in a freshly built document; arrange places the two columns side by side or stacked
 * as the room changes. A PatientHistoryStore loads the patient's history on first show, and each
 * change rebuilds the document and refreshes the card. Sharing, printing and saving all work from
 * the values the last rebuild resolved.
 */
#include "screens/prescriptions/PrescriptionViewScreen.h"

#include "AppContext.h"
#include "documents/DocumentFonts.h"
#include "documents/DocumentSaving.h"
#include "documents/PrescriptionPdf.h"
#include "engine/PluginRegistry.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Text.h"
#include "models/Branch.h"
#include "models/DisplayText.h"
#include "models/VisitHistory.h"
#include "models/WhatsAppSummary.h"
#include "platform/DirectoryService.h"
#include "platform/PlatformPlugins.h"
#include "platform/PrintingService.h"
#include "platform/ShareSheet.h"
#include "platform/UrlLauncher.h"
#include "providers/ClinicProvider.h"
#include "providers/PatientHistoryStore.h"
#include "screens/prescriptions/ConsultationDetailDialog.h"
#include "screens/prescriptions/MedicalHistoryCard.h"
#include "screens/prescriptions/PrescriptionCards.h"
#include "theme/DocumentTheme.h"
#include "toolkit/Icons.h"
#include "screens/shared/Printing.h"
#include "screens/shared/ScreenLog.h"

#include <QScrollArea>
#include <QCoroFuture>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Builds one tab: icon and label between two stretches, so the pair stays centred. The icon's name
// is kept as a property, and both children get object names, so styleTab can find them later and
// repaint the icon in the tab's ink.
Kit::TapArea *tabHalf(const QString &iconName, const QString &label, QWidget *parent)
{
    auto *half = new Kit::TapArea(parent, 10);
    auto *h = new QHBoxLayout;
    h->setSpacing(8);
    h->addStretch();
    auto *ic = new QLabel(half);
    ic->setObjectName(QStringLiteral("tabIcon"));
    ic->setProperty("iconName", iconName);
    h->addWidget(ic);
    auto *text = new Kit::ElidedLabel(label, AppTheme::smallBody, Kit::Tone::Normal, half);
    text->setObjectName(QStringLiteral("tabLabel"));
    // Two tabs share a narrow window: their names wrap rather than being cut.
    text->setMaxLines(2);
    h->addWidget(text, 1);
    h->addStretch();
    half->column()->addLayout(h);
    return half;
}

// The selected tab gets the Plain look, green ink and weight 700; every other tab gets Clear,
// muted ink and weight 500. The icon is redrawn at 18 px in that ink, and a dynamic "selected"
// property mirrors the state.
void styleTab(Kit::TapArea *half, bool selected)
{
    half->setLook(selected ? Kit::Card::Look::Plain : Kit::Card::Look::Clear);
    const QColor tabInk = AppTheme::color(selected ? DocumentTheme::green : DocumentTheme::muted);
    if (auto *ic = half->findChild<QLabel *>(QStringLiteral("tabIcon")))
        ic->setPixmap(Icons::pixmap(ic->property("iconName").toString(), tabInk, 18));
    if (auto *text = half->findChild<Kit::ElidedLabel *>(QStringLiteral("tabLabel"))) {
        text->setColor(tabInk);
        text->setWeight(selected ? 700 : 500);
    }
    half->setProperty("selected", selected);
}

} // namespace

// A null prescription gives an empty number, so the title is just "Prescription #".
QString PrescriptionViewScreen::titleFor(const PrescriptionPtr &prescription)
{
    return QStringLiteral("Prescription #") + DisplayText::isolated(prescription ? prescription->prescriptionNumber : QString());
}

PrescriptionViewScreen::PrescriptionViewScreen(AppContext *ctx, PrescriptionPtr prescription, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(titleFor(prescription), true), Body::Scroll, parent), shown(std::move(prescription))
{
    setObjectName(QStringLiteral("PrescriptionViewScreen"));
    setShowsStaleNotice();
    DocumentFonts::ensureLoaded();
    // Every later method dereferences shown and shown->patient without checking, so a missing
    // prescription or patient is replaced by an empty one here.
    if (!shown)
        shown = std::make_shared<Prescription>();
    if (!shown->patient)
        shown->patient = std::make_shared<Patient>();
    // Without a context the store gets a null clinic. Each change re-resolves the document values,
    // which depend on the loaded history, and refreshes the history card.
    store = new PatientHistoryStore(ctx ? ctx->clinic() : nullptr, this);
    connect(store, &PatientHistoryStore::changed, this, [this] {
        rebuild();
        showHistory();
    });
    setMaxContentWidth(0);

    columns = new QWidget(content());
    columnsLayout = new QBoxLayout(QBoxLayout::TopToBottom, columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->setSpacing(24);

    documentColumn = new QWidget(columns);
    documentColumn->setObjectName(QStringLiteral("documentColumn"));
    documentColumn->setMaximumWidth(documentMaxWidth);
    auto *dc = new QVBoxLayout(documentColumn);
    dc->setContentsMargins(0, 0, 0, 0);
    dc->setSpacing(16);

    auto *toggle = new Kit::Card(documentColumn, 4);
    toggle->setObjectName(QStringLiteral("tabToggle"));
    toggle->setLook(Kit::Card::Look::Inset);
    auto *th = new QHBoxLayout;
    th->setSpacing(4);
    // Index 0 is the case record and index 1 the letterhead, matching the choice rebuild makes on
    // tab.
    tabs = {tabHalf(QStringLiteral("assignment"), QStringLiteral("OPD Case Record Proforma"), toggle),
            tabHalf(QStringLiteral("receipt"), QStringLiteral("Standard Rx Letterhead"), toggle)};
    for (int i = 0; i < tabs.size(); ++i) {
        th->addWidget(tabs[i], 1);
        // i is captured by value, so each tab selects its own index.
        connect(tabs[i], &Kit::TapArea::clicked, this, [this, i] { selectTab(i); });
    }
    toggle->column()->addLayout(th);
    dc->addWidget(toggle);

    documentHost = new QWidget(documentColumn);
    auto *hostLayout = new QVBoxLayout(documentHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    dc->addWidget(documentHost);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    whatsAppButton = new Kit::Button(QStringLiteral("WhatsApp"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Primary,
                                     documentColumn);
    whatsAppButton->setIconName(QStringLiteral("share"));
    downloadButton = new Kit::Button(QStringLiteral("Download"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Info,
                                     documentColumn);
    downloadButton->setIconName(QStringLiteral("download"));
    printButton = new Kit::Button(QStringLiteral("Print"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Primary,
                                  documentColumn);
    printButton->setIconName(QStringLiteral("print"));
    whatsAppButton->setObjectName(QStringLiteral("whatsAppButton"));
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    printButton->setObjectName(QStringLiteral("printButton"));
    for (Kit::Button *b : {whatsAppButton, downloadButton, printButton})
        actions->addWidget(b, 1);
    dc->addLayout(actions);
    // Always enabled and never busy: every press is its own run.
    connect(whatsAppButton, &QPushButton::clicked, this, &PrescriptionViewScreen::shareViaWhatsApp);
    connect(downloadButton, &QPushButton::clicked, this, [this] { (void)downloadPdf(); });
    connect(printButton, &QPushButton::clicked, this, &PrescriptionViewScreen::printPdf);

    // The card is parented to columns, not documentColumn, so arrange can place it as the second
    // column.
    history = new MedicalHistoryCard(shown->patient, shown->prescriptionNumber, columns);
    connect(history, &MedicalHistoryCard::entryActivated, this, &PrescriptionViewScreen::openEntry);
    // A retry reloads the whole history for this patient; the store's changed signal then redraws
    // both sides.
    connect(history, &MedicalHistoryCard::retryRequested, this, [this] { (void)store->load(shown->patient->id); });

    // The body's width is known once the page's column has taken its new size.
    content()->installEventFilter(this);
    connect(this, &Kit::Page::widthChanged, this, [this] { arrange(); });
    contentLayout()->addWidget(columns);
    contentLayout()->addStretch();
    // Built once before any history has loaded, so the first document is resolved from whatever
    // the store holds at construction.
    rebuild();
    arrange();
    showHistory();
}

// The history is only fetched once the screen is first shown, not when it is built.
void PrescriptionViewScreen::onFirstShown() { (void)store->load(shown->patient->id); }

void PrescriptionViewScreen::selectTab(int index)
{
    // Any index other than 1 falls back to the case record.
    tab = index == 1 ? 1 : 0;
    rebuild();
}

bool PrescriptionViewScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is passed on afterwards, so the page still sees the resize.
    if (watched == content() && event->type() == QEvent::Resize)
        arrange();
    return Kit::Page::eventFilter(watched, event);
}

bool PrescriptionViewScreen::isSideBySide() const { return columnsLayout->direction() == QBoxLayout::LeftToRight; }

void PrescriptionViewScreen::rebuild()
{
    // With no clinic or no active branch, the branch name and address resolve as empty strings.
    ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    const BranchPtr branch = clinic ? clinic->activeBranch() : nullptr;
    values = DocumentRules::resolve(*shown, store->history().value(), branch ? branch->name : QString(),
                                    branch ? branch->address : QString());
    for (int i = 0; i < tabs.size(); ++i)
        styleTab(tabs[i], i == tab);
    // Nothing to remove on the first call, when document is still null.
    if (document) {
        // Out of the layout at once, so the page never holds two documents.
        document->hide();
        documentHost->layout()->removeWidget(document);
        document->deleteLater();
    }
    // A new widget is built on every call, including plain tab switches, rather than being updated
    // in place.
    document = tab == 0 ? PrescriptionCards::opdCaseRecord(*shown, values, documentHost)
                        : PrescriptionCards::letterhead(*shown, values, documentHost);
    documentHost->layout()->addWidget(document);
    document->show();
}

void PrescriptionViewScreen::arrange()
{
    // The room the page gives the column, not the column's own width: side by side, the
    // columns' least widths hold it wide, and a narrower window would never stack them.
    int W = content()->width();
    // Inside a scroll area the viewport less the canvas layout's side margins caps W. Example:
    // content 1000 wide, viewport 900, margins 20 each side gives W = 860.
    if (QWidget *canvas = content()->parentWidget(); scrollArea() && canvas && canvas->layout()) {
        const QMargins m = canvas->layout()->contentsMargins();
        W = std::min(W, scrollArea()->viewport()->width() - m.left() - m.right());
    }
    // Strictly above the threshold; a width exactly equal to sideBySideAbove stacks.
    const bool wide = W > sideBySideAbove;
    const int gap = columnsLayout->spacing();
    // Side by side the document keeps its full width and the history takes what is left
    // (at most its own maximum); stacked, both are centred and narrow with the page. No
    // width is forced that would keep the page from narrowing again.
    documentColumn->setMinimumWidth(wide ? documentMaxWidth : 0);
    documentColumn->setMaximumWidth(documentMaxWidth);
    history->setMinimumWidth(0);
    // Side by side the history gets what the document and the 24 px gap leave, capped at its own
    // maximum and floored at zero. Example: W = 1400 with a document maximum of 800 leaves 576
    // before the cap.
    history->setMaximumWidth(std::max(0, std::min(MedicalHistoryCard::maxWidth, wide ? W - documentMaxWidth - gap : W)));
    // The width limits above are refreshed on every call, but the layout is only torn down when
    // the arrangement flips or is still empty.
    if (columnsLayout->count() > 0 && wide == isSideBySide())
        return;
    // Deleting a taken item also deletes the nested row layouts of the stacked form but not the
    // widgets, which stay children of columns and are added back below.
    while (columnsLayout->count() > 0)
        delete columnsLayout->takeAt(0);
    if (wide) {
        columnsLayout->setDirection(QBoxLayout::LeftToRight);
        columnsLayout->addWidget(documentColumn, 0, Qt::AlignTop);
        columnsLayout->addWidget(history, 1, Qt::AlignTop);
    } else {
        // Centred: each grows up to its maximum and equal stretches take the rest on both sides.
        columnsLayout->setDirection(QBoxLayout::TopToBottom);
        for (QWidget *w : {static_cast<QWidget *>(documentColumn), static_cast<QWidget *>(history)}) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            row->addStretch(1);
            // Stretch 1000 against 1 on each side lets the widget take nearly all the room up to
            // its maximum, and the two equal stretches split whatever is left.
            row->addWidget(w, 1000);
            row->addStretch(1);
            columnsLayout->addLayout(row);
        }
    }
}

void PrescriptionViewScreen::showHistory()
{
    ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    const QList<PrescriptionPtr> held = clinic ? clinic->prescriptions() : QList<PrescriptionPtr>{};
    const auto &h = store->history();
    // Idle and loading both show as loading. The store's visits are merged with the clinic's held
    // prescriptions for this patient's id.
    history->show(h.isIdle() || h.isLoading(), h.isFailed(), VisitHistory::merged(h.value(), held, shown->patient->id));
}

void PrescriptionViewScreen::openEntry(const HistoryVisit &visit)
{
    ConsultationDetailDialog::show(context(), visit);
}

void PrescriptionViewScreen::shareViaWhatsApp()
{
    // An empty result is taken to mean the patient has no mobile number.
    const auto link = WhatsAppSummary::link(*shown, values.caseRecord, values.clinicName);
    if (!link) {
        notify(QStringLiteral("This patient has no mobile number to send the prescription to."), Kit::Tone::Error);
        return;
    }
    auto *launcher = context() && context()->plugins() ? context()->plugins()->get<UrlLauncher>(PluginNames::urlLauncher) : nullptr;
    // A missing launcher and a failed launch give the same notice.
    if (!launcher || !launcher->launch(QUrl::fromEncoded(link->toUtf8())))
        notify(QStringLiteral("WhatsApp could not be opened on this computer."), Kit::Tone::Error);
}

void PrescriptionViewScreen::printPdf()
{
    // The print callbacks can run after the screen is gone, so they reach it only through this
    // guarded pointer.
    QPointer<PrescriptionViewScreen> self(this);
    const QString job = PrescriptionPdf::jobName(shown->prescriptionNumber);
    auto fail = [self](const QString &error) {
        qCWarning(lcPrescriptionView).noquote() << "Print error:" << error;
        if (self)
            self->notify(QStringLiteral("Print failed: ") + error, Kit::Tone::Error);
    };
    // Document and layout are shared so the paint callback can keep them alive for as long as
    // printing needs them.
    auto doc = std::make_shared<PageFlow::Document>(PrescriptionPdf::document(*shown, values, PrescriptionPdf::Contact::fromSettings()));
    auto layout = std::make_shared<PageFlow::Layout>(PageFlow::paginate(*doc));
    // A pagination error is reported before any printer is involved.
    if (!layout->ok()) {
        fail(layout->error);
        return;
    }
    ScreenPrinting::printOrOfferSave(
        context(), this, window(), job,
        [doc, layout](QPrinter &printer) {
            QPainter painter;
            if (!painter.begin(&printer))
                return QStringLiteral("The printer could not be started.");
            PageFlow::paint(*doc, *layout, painter, printer);
            return painter.end() ? QString() : QStringLiteral("The printer did not take the document.");
        },
        [self] {
            if (self)
                (void)self->downloadPdf();
        });
}

QCoro::Task<> PrescriptionViewScreen::downloadPdf()
{
    QPointer<PrescriptionViewScreen> self(this);
    // A busy notice shown for one second while the PDF is built.
    notify(Kit::Notice{.text = QStringLiteral("Generating Prescription PDF..."), .durationMs = 1000, .busy = true});
    const QString fileName = PrescriptionPdf::fileName(shown->prescriptionNumber);
    auto building = PrescriptionPdf::buildAsync(*shown, values);
    const PrescriptionPdf::Result built = co_await std::move(building);
    // The screen may have been closed while the PDF was built; then nothing is shown or saved.
    if (!self)
        co_return;
    if (!built.bytes) {
        qCWarning(lcPrescriptionView).noquote() << "Download error:" << built.error;
        notify(QStringLiteral("Failed to download PDF: ") + built.error, Kit::Tone::Error);
        co_return;
    }
    PluginRegistry *plugins = context() ? context()->plugins() : nullptr;
    const DocumentSaving::Saved saved =
        DocumentSaving::toDownloads(*built.bytes, plugins ? plugins->get<DirectoryService>(PluginNames::directoryService) : nullptr,
                                    fileName);
    if (!saved.path) {
        notify(QStringLiteral("The prescription PDF was not saved. ") + saved.error, Kit::Tone::Error);
        co_return;
    }
    // Handing the saved file to a share sheet is optional; the saved path is announced either way.
    if (auto *share = plugins ? plugins->get<ShareSheet>(PluginNames::shareSheet) : nullptr)
        share->shareFiles({*saved.path}, fileName);
    notify(QStringLiteral("Prescription saved to: ") + *saved.path, Kit::Tone::Success);
}
