/*
 * A dialog card that searches patients by name through its own DoctorDeskStore and hands the
 * chosen patient to the OnSelect callback. Enter, the Search button, retry and the voice dialog
 * all go through doSearch, which starts the store's search. The store's changed signal reaches
 * storeChanged, which sets the button's busy state, the card list and the section state. The
 * closed flag makes close run once, and it blocks further searches and selections afterwards.
 */
#include "screens/shared/DirectPrescriptionDialog.h"

#include "AppContext.h"
#include "kit/Controls.h"
#include "kit/Button.h"
#include "kit/Divider.h"
#include "kit/EmptyState.h"
#include "kit/RowList.h"
#include "kit/SectionState.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "providers/DoctorDeskStore.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "widgets/VoiceSearchDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The same text serves as tooltip and accessible name. The icon is muted and 20 px.
QToolButton *dialogIconButton(const QString &icon, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(Icons::icon(icon, AppTheme::color(AppTheme::textMuted), 20));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(name);
    b->setAccessibleName(name);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The avatar shows the upper-cased first letter of the name, or "P" when the name is empty. The
// card has one Select action beside its lines.
Kit::CardFace patientCard(const PatientPtr &p)
{
    Kit::CardFace face;
    face.avatarText = p->name.isEmpty() ? QStringLiteral("P") : p->name.left(1).toUpper();
    face.iconColor = AppTheme::color(AppTheme::primaryDark);
    face.iconBackground = AppTheme::color(AppTheme::primarySoft);
    face.lines = {{DisplayText::cleaned(p->name), AppTheme::strong},
                  {QStringLiteral("UHID: ") + DisplayText::isolated(p->uhid) + QStringLiteral("  \u2022  ") + DisplayText::isolated(p->mobile),
                   AppTheme::smallBody, Kit::Tone::Muted}};
    face.actionsBeside = true;
    face.actions = {{QStringLiteral("select"), QStringLiteral("Select"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Primary}};
    return face;
}

} // namespace

// The store receives the clinic, or null when there is no context. It is parented to the dialog,
// so it goes when the dialog does.
DirectPrescriptionDialog::DirectPrescriptionDialog(AppContext *context, OnSelect select, QWidget *parent)
    : Kit::Card(parent, 20), ctx(context), onSelect(std::move(select)), store(new DoctorDeskStore(context ? context->clinic() : nullptr, this))
{
    setObjectName(QStringLiteral("directPrescriptionDialog"));
    setMaximumSize(maxWidth, maxHeight);
    column()->setSpacing(12);
    buildHead();
    buildSearchRow();
    column()->addWidget(new Kit::Divider(Qt::Horizontal, this));
    column()->addWidget(buildResults(), 1);

    connect(field, &QLineEdit::returnPressed, this, &DirectPrescriptionDialog::doSearch);
    OverlayHost::keepOwnEnter(field);
    connect(search, &QPushButton::clicked, this, &DirectPrescriptionDialog::doSearch);
    connect(closeIcon, &QToolButton::clicked, this, &DirectPrescriptionDialog::close);
    // The voice result replaces the field's text and then searches. The QPointer skips the
    // callback if the dialog is gone.
    connect(mic, &QToolButton::clicked, this, [this] {
        QPointer<DirectPrescriptionDialog> self(this);
        VoiceSearchDialog::open(ctx, [self](const QString &query) {
            if (!self)
                return;
            self->field->setText(query);
            self->doSearch();
        });
    });
    connect(store, &Store::changed, this, &DirectPrescriptionDialog::storeChanged);
}

// The title with the close icon, and what the dialog is for.
void DirectPrescriptionDialog::buildHead()
{
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *icon = new Kit::Glyph(QStringLiteral("local_pharmacy"), AppTheme::color(AppTheme::primary), 24, this);
    head->addWidget(icon);
    head->addWidget(new Kit::Text(QStringLiteral("Direct Prescription"), AppTheme::dialogTitle, this), 1);
    closeIcon = dialogIconButton(QStringLiteral("close"), QStringLiteral("Close"), this);
    head->addWidget(closeIcon);
    column()->addLayout(head);

    auto *line = new Kit::Text(QStringLiteral("Search for a patient to write a direct prescription (No token needed)."),
                               AppTheme::smallBody, Kit::Tone::Muted, this);
    line->setWordWrap(true);
    column()->addWidget(line);
}

// The name field, the microphone and Search.
void DirectPrescriptionDialog::buildSearchRow()
{
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("directSearchField"));
    field->setPlaceholderText(QStringLiteral("Search by patient name..."));
    field->setAccessibleName(QStringLiteral("Patient name"));
    field->setFixedHeight(42);
    field->addAction(Icons::icon(QStringLiteral("search"), AppTheme::color(AppTheme::textMuted), 18), QLineEdit::LeadingPosition);
    searchRow->addWidget(field, 1);
    mic = dialogIconButton(QStringLiteral("mic"), QStringLiteral("Voice search"), this);
    mic->setObjectName(QStringLiteral("directMic"));
    mic->setIcon(Icons::icon(QStringLiteral("mic"), AppTheme::color(AppTheme::primary), 20));
    searchRow->addWidget(mic);
    search = new Kit::Button(QStringLiteral("Search"), Kit::Button::Variant::Filled, this);
    search->setObjectName(QStringLiteral("directSearchButton"));
    search->setIconName(QStringLiteral("search"));
    search->setMinimumSize(90, 42);
    searchRow->addWidget(search);
    column()->addLayout(searchRow);
}

// The matches in their section state, with "No matching patients found." until there are some.
QWidget *DirectPrescriptionDialog::buildResults()
{
    area = new Kit::SectionState(this);
    area->emptyState()->setObjectName(QStringLiteral("directEmpty"));
    list = new Kit::RowList(Kit::RowList::Mode::Cards);
    list->setObjectName(QStringLiteral("directResults"));
    list->setCardSpacing(8);
    list->setSelectable(false);
    // Cards are keyed by patient id, and the model is parented to the list.
    model = new Kit::RowModel<PatientPtr>([](const PatientPtr &p) { return p->id; }, list);
    model->setCard(patientCard);
    list->setModel(model);
    area->setContent(list);
    // The no-match message shows before any search has run.
    showNoMatch();
    area->setMinimumHeight(240);
    // Any card action selects; the action id is not checked. The bounds check covers rows that
    // have been replaced since the press.
    connect(list, &Kit::RowList::actionClicked, this, [this](int row, const QString &) {
        if (row >= 0 && row < model->size())
            choose(model->at(row));
    });
    connect(area, &Kit::SectionState::retryRequested, this, &DirectPrescriptionDialog::doSearch);
    return area;
}

void DirectPrescriptionDialog::showNoMatch()
{
    area->showEmpty(QStringLiteral("person_search"), QStringLiteral("No matching patients found."),
                    QStringLiteral("Enter name or mobile number to search."));
}

// Returns null when there is no overlay host to show the dialog on. Focus goes to the name field
// once the dialog is shown.
DirectPrescriptionDialog *DirectPrescriptionDialog::open(AppContext *ctx, OnSelect onSelect)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    auto *dialog = new DirectPrescriptionDialog(ctx, std::move(onSelect));
    auto shown = ctx->overlays()->showDialog<bool>(dialog);
    Q_UNUSED(shown);
    dialog->field->setFocus();
    return dialog;
}

// Asks for the full maximum size set in the constructor.
QSize DirectPrescriptionDialog::sizeHint() const { return {maxWidth, maxHeight}; }

bool DirectPrescriptionDialog::isSearching() const { return store->patients().isLoading(); }

// Returns whichever state view is in force: the failure view after a failed search, the empty view
// otherwise.
Kit::EmptyState *DirectPrescriptionDialog::emptyView() const
{
    return area->state() == Kit::SectionState::State::Failed ? area->failedState() : area->emptyState();
}

// After close, this does nothing. The returned task is dropped because results come back through
// the store's changed signal.
void DirectPrescriptionDialog::doSearch()
{
    if (closed)
        return;
    auto searching = store->searchPatients(field->text());
    Q_UNUSED(searching);
}

// Rows are replaced only on a successful search, so a loading or failed search keeps the last
// matches. A successful search with no matches shows the no-match message instead of an empty
// list.
void DirectPrescriptionDialog::storeChanged()
{
    const Remote<QList<PatientPtr>> &found = store->patients();
    search->setBusy(found.isLoading());
    if (found.isOk())
        model->setRows(found.value());
    // A failed search says so; what was found before stays listed under it.
    if (found.isFailed() && found.value().isEmpty())
        area->showFailed(found.error());
    else if (found.isOk() && found.value().isEmpty())
        showNoMatch();
    else
        area->show(found);
}

// The callback is copied before close and called from that copy once the dialog has closed. A null
// patient, or a press after close, selects nothing.
void DirectPrescriptionDialog::choose(const PatientPtr &patient)
{
    if (closed || !patient)
        return;
    OnSelect handOver = onSelect;
    close();
    if (handOver)
        handOver(patient);
}

// When the overlay host does not close this dialog, it is only hidden.
void DirectPrescriptionDialog::close()
{
    if (closed)
        return;
    closed = true;
    if (!OverlayHost::closeDialog(this))
        hide();
}
