/*
 * Provides collapsible cards for the consultation screen's past information. ExpandableSection is
 * a card whose tappable header, a title and a chevron, shows or hides its body through
 * setExpanded; extra header widgets sit beside the tap area. AttachmentsSection starts open, with
 * an "Upload Report" action that only re-emits uploadRequested and a grid of the patient's files.
 * PastVisitsSection starts closed and wraps its visit list in a SectionState for failure and
 * Retry. It rebuilds its visit cards only when it is given a different list.
 */
#include "screens/consultation/PatientPastSections.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/RowList.h"
#include "kit/SectionState.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "screens/consultation/ConsultationLogic.h"
#include "screens/consultation/PrescriptionWorkspace.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Consultation;

// ---- ExpandableSection ----

ExpandableSection::ExpandableSection(const QString &title, bool expanded, QWidget *parent)
    : Kit::Card(parent, 12), open(expanded)
{
    column()->setSpacing(8);
    headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    // Only headerArea toggles the section. Widgets added by addHeaderAction go into headerRow
    // beside it, so tapping them does not collapse the body.
    headerArea = new Kit::TapArea(this, 6);
    headerArea->setLook(Kit::Card::Look::Clear);
    headerArea->setObjectName(QStringLiteral("sectionHeader"));
    auto *inner = new QHBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    auto *label = new Kit::ElidedLabel(title, AppTheme::labelStrong, Kit::Tone::Normal, headerArea);
    label->setObjectName(QStringLiteral("sectionTitle"));
    label->setMaxLines(2);
    inner->addWidget(label, 1);
    auto *arrow = new QLabel(headerArea);
    // The static_cast in setExpanded relies on chevron always holding this QLabel.
    chevron = arrow;
    inner->addWidget(arrow);
    headerArea->column()->addLayout(inner);
    headerRow->addWidget(headerArea, 1);
    column()->addLayout(headerRow);

    bodyWidget = new QWidget(this);
    bodyColumn = new QVBoxLayout(bodyWidget);
    bodyColumn->setContentsMargins(6, 0, 6, 6);
    bodyColumn->setSpacing(12);
    column()->addWidget(bodyWidget);
    connect(headerArea, &Kit::TapArea::clicked, this, [this] { setExpanded(!open); });
    // Applying the initial state here sets the first chevron pixmap and makes the body's
    // visibility match open.
    setExpanded(expanded);
}

void ExpandableSection::setExpanded(bool expanded)
{
    open = expanded;
    bodyWidget->setVisible(open);
    static_cast<QLabel *>(chevron)->setPixmap(
        Icons::pixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                      QColor::fromRgba(AppTheme::textMuted), 22));
}

void ExpandableSection::addHeaderAction(QWidget *action)
{
    // Actions are placed after the tap area, in the order they are added, at the right of the
    // title.
    headerRow->addWidget(action, 0, Qt::AlignVCenter);
}

// ---- AttachmentsSection ----

AttachmentsSection::AttachmentsSection(AppContext *ctx, const QString &patientId, QWidget *parent)
    : ExpandableSection(QStringLiteral("📷 PAST REPORTS & PHOTOS"), true, parent)
{
    setObjectName(QStringLiteral("attachmentsSection"));
    upload = new Kit::Button(QStringLiteral("Upload Report"), Kit::Button::Variant::Text, this);
    upload->setObjectName(QStringLiteral("uploadReport"));
    upload->setIconName(QStringLiteral("upload"));
    // The section does no uploading itself; the click only becomes the uploadRequested signal.
    connect(upload, &QPushButton::clicked, this, &AttachmentsSection::uploadRequested);
    addHeaderAction(upload);
    // The grid lives in the body, so it is hidden along with it when the section collapses.
    files = new AttachmentGrid(ctx, QStringLiteral("No previous reports or photos found."), 8, false, body());
    files->setPatientId(patientId);
    bodyLayout()->addWidget(files);
}

// ---- PastVisitsSection ----

namespace {

// Pairs a medicine line with its position, which serves as the row key, so repeated lines stay
// distinct.
struct NumberedMedicine
{
    int index = 0;
    VisitMedicine line;
};

} // namespace

PastVisitsSection::PastVisitsSection(QWidget *parent)
    : ExpandableSection(QStringLiteral("📜 PAST VISITS HISTORY"), false, parent)
{
    setObjectName(QStringLiteral("pastVisitsSection"));
    state = new Kit::SectionState(body());
    connect(state, &Kit::SectionState::retryRequested, this, &PastVisitsSection::retryRequested);
    auto *visitsBox = new QWidget;
    auto *visitsColumn = new QVBoxLayout(visitsBox);
    visitsColumn->setContentsMargins(0, 0, 0, 0);
    // The empty text and the list are siblings; showVisits makes exactly one of them visible.
    emptyText = Kit::Text::emptyLine(QStringLiteral("No previous visit records found."), visitsBox, 48);
    visitsColumn->addWidget(emptyText);
    list = new QWidget(visitsBox);
    listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(12);
    visitsColumn->addWidget(list);
    state->setContent(visitsBox);
    bodyLayout()->addWidget(state);
    // built is still false here, so this first call always runs, showing the empty text and hiding
    // the list.
    showVisits({});
}

// listColumn holds only visit cards, so its item count is the number of cards.
int PastVisitsSection::cardCount() const { return listColumn->count(); }

void PastVisitsSection::setFailed(const QString &message)
{
    // Never "no records" for a history that could not be read.
    if (shown.isEmpty())
        state->showFailed(message);
    else
        state->showFailedOverContent(message);
}

void PastVisitsSection::clearFailed() { state->showContent(); }

void PastVisitsSection::showVisits(const QList<HistoryVisit> &visits)
{
    // Rebuilt only when the entries changed, so a refresh that brings the same visits costs nothing.
    if (built && visits == shown)
        return;
    built = true;
    shown = visits;
    // takeAt returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = listColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const HistoryVisit &visit : visits)
        listColumn->addWidget(visitCard(visit));
    emptyText->setVisible(visits.isEmpty());
    list->setVisible(!visits.isEmpty());
}

QWidget *PastVisitsSection::visitCard(const HistoryVisit &entry)
{
    auto *card = new Kit::Card(list, 12);
    card->setObjectName(QStringLiteral("visitCard"));
    card->setLook(Kit::Card::Look::Inset);
    card->column()->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *heading = new Kit::ElidedLabel(visitHeading(entry), AppTheme::labelStrong, Kit::Tone::Success, card);
    heading->setObjectName(QStringLiteral("visitHeading"));
    // The heading and the doctor both take stretch 1, so each gets half the row.
    top->addWidget(heading, 1);
    auto *doctor = new Kit::ElidedLabel(visitDoctor(entry), AppTheme::smallStrong, Kit::Tone::Normal, card);
    doctor->setObjectName(QStringLiteral("visitDoctor"));
    doctor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(doctor, 1);
    card->column()->addLayout(top);

    const QStringList symptoms = visitSymptoms(entry);
    if (!symptoms.isEmpty()) {
        card->column()->addWidget(new Kit::Text(QStringLiteral("Symptoms:"), AppTheme::caption, card));
        auto *chips = new QWidget(card);
        auto *flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &s : symptoms)
            flow->addWidget(new Kit::Pill(Kit::PillFace::ofTone(s, Kit::Tone::Error), chips));
        card->column()->addWidget(chips);
    }

    const QList<VisitMedicine> lines = visitMedicines(entry);
    if (!lines.isEmpty()) {
        card->column()->addWidget(new Kit::Text(QStringLiteral("Prescribed Medicines:"), AppTheme::caption, card));
        auto *table = new Kit::RowList(Kit::RowList::Mode::Table, card);
        table->setObjectName(QStringLiteral("visitMedicines"));
        table->setSelectable(false);
        table->setRowHeight(34);
        showAllRows(table);
        auto *model = new Kit::RowModel<NumberedMedicine>(
            [](const NumberedMedicine &m) { return QString::number(m.index); }, table);
        // The column widths are in the ratio 2 : 1 : 1.
        model->setColumns({
            {QStringLiteral("NAME"), 0, 2,
             [](const NumberedMedicine &m) { return Kit::Cell::plain(DisplayText::cleaned(m.line.name), AppTheme::labelStrong); }},
            {QStringLiteral("DOSAGE"), 0, 1, [](const NumberedMedicine &m) { return Kit::Cell::plain(m.line.dose); }},
            {QStringLiteral("DAYS"), 0, 1, [](const NumberedMedicine &m) { return Kit::Cell::plain(m.line.days); }},
        });
        table->setModel(model);
        QList<NumberedMedicine> rows;
        for (int i = 0; i < lines.size(); ++i)
            rows.append({i, lines.at(i)});
        model->setRows(rows);
        card->column()->addWidget(table);
    }
    return card;
}
