/*
 * Builds the Diagnose screen, a filter card with a symptom picker, a text field and a Filter
 * button above a result area, and drives both from one DiagnoseStore. Filter, Return or a Retry
 * call performFilter, which hands the typed text and the chosen symptom id to the store. The
 * store's changed signal runs storeChanged, which updates the picker from the symptom list and
 * then showResultState, which picks one of five result views. When a new list of cured patients
 * arrives, the old cards are deleted and buildMoreCards makes new ones in batches, only as far as
 * about a screen below the view. Each patient card builds its visit boxes on its first tap.
 */
#include "screens/consultation/DiagnoseScreen.h"

#include "kit/Button.h"
#include "kit/Avatar.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/EmptyState.h"
#include "kit/FormField.h"
#include "kit/RowList.h"
#include "kit/SectionState.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "models/JsonRead.h"
#include "providers/DiagnoseStore.h"
#include "theme/AppTheme.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// This text is both the placeholder and the real item at index 0. selectedSymptomId treats index 0
// as no symptom, and storeChanged reads a count of 1 as "dictionary not added yet".
const QString chooseSymptom = QStringLiteral("-- Choose Symptom --");

// The round badge with the patient's initial.
Kit::Avatar *initialBadge(const QString &letter, QWidget *parent)
{
    auto *avatar = new Kit::Avatar(44, parent);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setColors(AppTheme::color(AppTheme::primaryDark), AppTheme::color(AppTheme::primarySoft));
    avatar->setTextStyle(AppTheme::title);
    avatar->setText(letter);
    return avatar;
}

Kit::Text *caption(const QString &text, QWidget *parent)
{
    auto *t = new Kit::Text(text, AppTheme::caption, parent);
    t->setObjectName(QStringLiteral("sectionCaption"));
    return t;
}

Kit::Text *wrapped(const QString &text, const AppTheme::TextStyle &style, QWidget *parent)
{
    auto *t = new Kit::Text(text, style, parent);
    t->setWordWrap(true);
    t->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return t;
}

using MedicineRow = QPair<QString, CuredMedicine>; // its position, as its key

// Medicines carry no key of their own, so each row is keyed by its position ("0", "1", …). Two
// identical medicines therefore still get distinct keys.
QWidget *medicineTable(const QList<CuredMedicine> &medicines, QWidget *parent)
{
    QList<MedicineRow> rows;
    for (const CuredMedicine &m : medicines)
        rows.append({QString::number(rows.size()), m});
    auto *table = new Kit::RowList(Kit::RowList::Mode::Table, parent);
    table->setObjectName(QStringLiteral("medicineTable"));
    table->setSelectable(false);
    // The 36 px row height matches the 36 per row in the height cap below. Three medicines give 3
    // * 36 + 64 = 172 px.
    table->setRowHeight(36);
    // Tall enough for the header and every row: the visit box scrolls with the page.
    table->setMaxVisibleHeight(36 * int(rows.size()) + 64);
    auto *model = new Kit::RowModel<MedicineRow>([](const MedicineRow &r) { return r.first; });
    // Every cell's text, including the days text built below, passes through DisplayText::cleaned
    // before it is shown.
    auto cell = [](const QString &text) { return Kit::Cell::plain(DisplayText::cleaned(text), AppTheme::label); };
    // Widths in the ratio 2 : 1 : 1.5 : 0.8.
    model->setColumns({
        {QStringLiteral("NAME"), 0, 20, [cell](const MedicineRow &r) { return cell(r.second.name); }},
        {QStringLiteral("POTENCY"), 0, 10, [cell](const MedicineRow &r) { return cell(r.second.potency); }},
        {QStringLiteral("DOSAGE"), 0, 15, [cell](const MedicineRow &r) { return cell(r.second.dose); }},
        {QStringLiteral("DAYS"), 0, 8,
         [cell](const MedicineRow &r) {
             // An absent count reads "-", as the other columns do, never "nulld".
             return cell(r.second.days ? DisplayText::isolated(*r.second.days) + QStringLiteral("d") : QStringLiteral("-"));
         }},
    });
    model->setRows(rows);
    table->setModel(model);
    return table;
}

// Builds one visit as an inset card: a header with the date and the doctor and branch, then
// diagnosis, notes, advice, symptom chips, the medicine table and remedies. Each part is added
// only when it has content.
QWidget *visitBox(const CuredVisit &visit, QWidget *parent)
{
    auto *box = new Kit::Card(parent, 14);
    box->setObjectName(QStringLiteral("visitBox"));
    box->setLook(Kit::Card::Look::Inset);
    box->setSpacing(8);
    QVBoxLayout *col = box->column();

    auto *head = new QHBoxLayout;
    // visitDate gives an empty string for an absent date and the raw text for one that does not
    // parse.
    auto *date = new Kit::Text(DiagnoseScreen::visitDate(visit.date), AppTheme::smallStrong, box);
    date->setObjectName(QStringLiteral("visitDate"));
    head->addWidget(date);
    head->addStretch(1);
    // A part the visit lacks is left out, with its separator.
    QStringList whoParts;
    if (!visit.doctorName.trimmed().isEmpty())
        whoParts << QStringLiteral("Dr. ") + DisplayText::isolated(visit.doctorName.trimmed());
    if (!visit.branchName.trimmed().isEmpty())
        whoParts << DisplayText::isolated(visit.branchName.trimmed());
    // With both parts this reads "Dr. Name | Branch". With only a branch it reads "Branch", and
    // with neither it reads nothing. The label elides when space runs short.
    auto *who = new Kit::ElidedLabel(whoParts.join(QStringLiteral(" | ")), AppTheme::smallBody, Kit::Tone::Muted, box);
    who->setObjectName(QStringLiteral("visitDoctor"));
    who->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch factor 1 gives the who label all the width the date does not need.
    head->addWidget(who, 1);
    col->addLayout(head);

    // Adds a caption and its wrapped, selectable text only when the text is non-empty, so absent
    // fields leave no heading behind.
    auto section = [&](const QString &title, const QString &text) {
        if (text.isEmpty())
            return;
        col->addWidget(caption(title, box));
        col->addWidget(wrapped(text, AppTheme::body, box));
    };
    section(QStringLiteral("DIAGNOSIS"), visit.diagnosis);
    section(QStringLiteral("VISIT NOTES"), visit.notes);
    section(QStringLiteral("ADVICE"), visit.advice);

    if (!visit.symptoms.isEmpty()) {
        col->addWidget(caption(QStringLiteral("SYMPTOMS"), box));
        auto *chips = new QWidget(box);
        auto *flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &s : visit.symptoms) {
            auto *chip = new Kit::Pill(Kit::PillFace::ofTone(s, Kit::Tone::Info), chips);
            chip->setObjectName(QStringLiteral("symptomChip"));
            flow->addWidget(chip);
        }
        col->addWidget(chips);
    }

    if (!visit.medicines.isEmpty()) {
        col->addWidget(caption(QStringLiteral("PRESCRIBED MEDICINES"), box));
        col->addWidget(medicineTable(visit.medicines, box));
    }

    if (!visit.remedies.isEmpty()) {
        col->addWidget(caption(QStringLiteral("REMEDIES / REMARKS"), box));
        for (const CuredRemedy &remedy : visit.remedies) {
            // For example, a remedy with remarks reads "★ Name (remarks)". Without remarks, or
            // with empty remarks, the line has no parentheses.
            QString line = QStringLiteral("\u2605 ") + DisplayText::isolated(remedy.name);
            if (remedy.remarks && !remedy.remarks->isEmpty())
                line += QStringLiteral(" (") + DisplayText::isolated(*remedy.remarks) + QStringLiteral(")");
            auto *t = wrapped(line, AppTheme::label, box);
            t->setObjectName(QStringLiteral("remedyLine"));
            col->addWidget(t);
        }
    }
    return box;
}

// One cured patient: collapsed at first, its visits built on the first tap.
class PatientCard : public Kit::Card
{
public:
    PatientCard(const CuredPatient &patient, QWidget *parent) : Kit::Card(parent, 0), patient(patient)
    {
        setObjectName(QStringLiteral("curedPatientCard"));
        header = new Kit::TapArea(this, 16);
        header->setObjectName(QStringLiteral("curedPatientHeader"));
        header->setLook(Kit::Card::Look::Clear);
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        const QString &name = patient.name;
        // The badge letter is the name's first character in upper case, so "ravi" gives "R". An
        // empty name gives "P".
        row->addWidget(initialBadge(name.isEmpty() ? QStringLiteral("P") : name.left(1).toUpper(), header), 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(4);
        auto *title = new Kit::ElidedLabel(DisplayText::cleaned(name), AppTheme::strong, Kit::Tone::Normal, header);
        title->setObjectName(QStringLiteral("patientName"));
        lines->addWidget(title);
        using DisplayText::isolated;
        // Builds two lines: "UHID: … • +91 mobile" and "Age: … • gender • N Case Visits". N counts
        // the visits held in this patient record.
        auto *subtitle = new Kit::Text(QStringLiteral("UHID: ") + isolated(patient.uhid) + QStringLiteral(" \u2022 +91 ")
                                           + isolated(patient.mobile) + QStringLiteral("\nAge: ") + isolated(patient.age)
                                           + QStringLiteral(" \u2022 ") + isolated(patient.gender)
                                           + QStringLiteral(" \u2022 ") + QString::number(patient.visits.size())
                                           + QStringLiteral(" Case Visits"),
                                       AppTheme::smallBody, header);
        subtitle->setObjectName(QStringLiteral("patientSubtitle"));
        lines->addWidget(subtitle);
        row->addLayout(lines, 1);
        chevron = new QLabel(header);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        header->column()->addLayout(row);
        column()->addWidget(header);
        setChevron();
        QObject::connect(header, &Kit::TapArea::clicked, this, [this] { toggle(); });
    }

    // False until the first tap has built the details, and afterwards it follows their visibility.
    bool isExpanded() const { return details && details->isVisible(); }

private:
    void setChevron()
    {
        chevron->setPixmap(Icons::pixmap(isExpanded() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                         AppTheme::color(AppTheme::textMuted), 24));
    }

    void toggle()
    {
        // The first tap builds every visit box. Later taps only flip visibility, so the built
        // boxes are kept and never rebuilt.
        if (!details) {
            details = new QWidget(this);
            details->setObjectName(QStringLiteral("curedPatientVisits"));
            auto *col = new QVBoxLayout(details);
            col->setContentsMargins(16, 0, 16, 16);
            col->setSpacing(10);
            // A patient with no visits gets a muted line instead of an empty body.
            if (patient.visits.isEmpty())
                col->addWidget(new Kit::Text(QStringLiteral("No prescription cases found for this patient."), AppTheme::smallBody,
                                             Kit::Tone::Muted, details));
            for (const CuredVisit &v : patient.visits)
                col->addWidget(visitBox(v, details));
            column()->addWidget(details);
        } else {
            details->setVisible(!details->isVisible());
        }
        setChevron();
    }

    CuredPatient patient;
    Kit::TapArea *header = nullptr;
    QLabel *chevron = nullptr;
    QWidget *details = nullptr;
};

} // namespace

// The store is parented to the screen and gets no clinic when ctx is null.
DiagnoseScreen::DiagnoseScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Diagnose"), true, false, false), Body::Scroll, parent),
      store(new DiagnoseStore(ctx ? ctx->clinic() : nullptr, this))
{
    setObjectName(QStringLiteral("DiagnoseScreen"));
    QVBoxLayout *page = contentLayout();
    page->setSpacing(20);

    // Both builders must run before the connects below, because they create filter, field,
    // resultArea and list.
    page->addWidget(buildFilterCard());
    page->addWidget(buildResults(), 1);

    connect(filter, &QPushButton::clicked, this, [this] { performFilter(); });
    connect(field, &QLineEdit::returnPressed, this, [this] { performFilter(); });
    connect(store, &DiagnoseStore::changed, this, &DiagnoseScreen::storeChanged);
    // More cards as the list nears the bottom of the view.
    if (QScrollArea *scroll = scrollArea())
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &DiagnoseScreen::buildMoreCards);
    // Deferred to the event loop, so buildMoreCards measures only after the width change has been
    // handled.
    connect(this, &Kit::Page::widthChanged, this, [this] { QTimer::singleShot(0, this, &DiagnoseScreen::buildMoreCards); });

    // A new store has not searched yet, so this shows the "Start Symptom Search" invitation.
    showResultState();
}

// The green strip with the title, then the symptom picker, the typed name and Filter.
QWidget *DiagnoseScreen::buildFilterCard()
{
    auto *card = new Kit::Card(content(), 0);
    card->setObjectName(QStringLiteral("diagnoseFilterCard"));
    card->column()->addWidget(filterStrip(card));
    card->column()->addWidget(buildFilterForm(card));
    return card;
}

QWidget *DiagnoseScreen::filterStrip(QWidget *card)
{
    auto *strip = new Kit::Card(card, 18);
    strip->setLook(Kit::Card::Look::Clear);
    strip->setTone(Kit::Tone::Success);
    auto *stripRow = new QHBoxLayout;
    stripRow->setSpacing(12);
    auto *icon = new Kit::Glyph(QStringLiteral("search"), AppTheme::color(AppTheme::primaryDark), 26, strip);
    stripRow->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new Kit::Text(QStringLiteral("Diagnose"), AppTheme::cardTitle, strip));
    titles->addWidget(wrapped(QStringLiteral("Filter patient profiles by symptoms and view their complete clinical cases"),
                              AppTheme::smallBody, strip));
    stripRow->addLayout(titles, 1);
    strip->column()->addLayout(stripRow);

    return strip;
}

QWidget *DiagnoseScreen::buildFilterForm(QWidget *card)
{
    auto *form = new QWidget(card);
    auto *formCol = new QVBoxLayout(form);
    formCol->setContentsMargins(20, 16, 20, 20);
    formCol->setSpacing(8);
    // The picker sits inside a SectionState that shows loading until the store reports. Its Retry
    // reloads the symptom list.
    pickerState = new Kit::SectionState(form);
    pickerState->setCompact(true);
    picker = new QComboBox;
    picker->setObjectName(QStringLiteral("symptomPicker"));
    picker->setAccessibleName(QStringLiteral("Symptom"));
    picker->setPlaceholderText(chooseSymptom);
    picker->addItem(chooseSymptom);
    picker->setProperty("dense", true);
    pickerState->setContent(picker);
    pickerState->showLoading();
    connect(pickerState, &Kit::SectionState::retryRequested, this, [this] { loadSymptoms(); });
    // The fixed height makes the spinner, the failure and the picker take one height, so the form
    // does not shift between them.
    pickerState->setFixedHeight(Kit::FormField::denseHeight);
    formCol->addWidget(new Kit::FormField(QStringLiteral("SELECT SYMPTOM (DROPDOWN FILTER)"), pickerState, form));
    formCol->addSpacing(6);

    auto *typed = new Kit::FormField(QStringLiteral("OR TYPE SYMPTOM NAME (TEXT SEARCH)"),
                                     QStringLiteral("e.g. Headache, Cough, Joint Pain..."), form);
    // The field belongs to the FormField. performFilter reads its text at each search.
    field = typed->lineEdit();
    field->setObjectName(QStringLiteral("symptomSearch"));
    field->setAccessibleName(QStringLiteral("Symptom name"));
    field->addAction(Icons::icon(QStringLiteral("note_alt"), AppTheme::color(AppTheme::textMuted), 18),
                     QLineEdit::LeadingPosition);
    formCol->addWidget(typed);
    formCol->addSpacing(10);

    filter = new Kit::Button(QStringLiteral("Filter"), Kit::Button::Variant::Filled, form);
    filter->setObjectName(QStringLiteral("diagnoseFilter"));
    filter->setIconName(QStringLiteral("filter_list"));
    formCol->addWidget(filter);

    return form;
}

// The invitation, the spinner, "No Cases Found", the failure or the patients' cards.
QWidget *DiagnoseScreen::buildResults()
{
    // The list holds the cards followed by one trailing stretch. Clearing keeps the last layout
    // item, and buildMoreCards inserts at index built, so the stretch stays at the end.
    resultArea = new Kit::SectionState(content());
    resultArea->emptyState()->setObjectName(QStringLiteral("diagnosePlaceholder"));
    connect(resultArea, &Kit::SectionState::retryRequested, this, [this] { performFilter(); });
    list = new QWidget;
    list->setObjectName(QStringLiteral("curedPatientsList"));
    listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    listLayout->addStretch(1);
    resultArea->setContent(list);

    return resultArea;
}

// Looked up by object name inside the picker's section; null when no such child exists.
QWidget *DiagnoseScreen::symptomSpinner() const { return pickerState->findChild<QWidget *>(QStringLiteral("sectionSpinner")); }

Kit::EmptyState *DiagnoseScreen::placeholder() const
{
    // The failed state has its own view, and every other state uses the empty view.
    return shownState == ResultState::Failed ? resultArea->failedState() : resultArea->emptyState();
}

int DiagnoseScreen::builtCards() const { return built; }

std::optional<QString> DiagnoseScreen::selectedSymptomId() const
{
    const QVariant id = picker->currentData();
    // Index 0 is the "Choose" entry. A symptom added without an id carries an invalid QVariant, so
    // it also gives no id and the search uses the text alone.
    if (picker->currentIndex() <= 0 || !id.isValid())
        return std::nullopt;
    return id.toString();
}

QString DiagnoseScreen::visitDate(const std::optional<QString> &date)
{
    // For example, an absent date gives "" and an unparsable "yesterday" gives "yesterday".
    if (!date)
        return {};
    if (const auto parsed = JsonRead::parseIsoDateTime(*date))
        return Format::dateTime12h(*parsed);
    return *date;
}

void DiagnoseScreen::onFirstShown() { loadSymptoms(); }

void DiagnoseScreen::onRetry() { performFilter(); }

QCoro::Task<> DiagnoseScreen::loadSymptoms()
{
    // The loaded list is not returned here; it reaches the screen through the store's changed
    // signal and storeChanged.
    auto load = store->loadSymptoms();
    co_await std::move(load);
}

QCoro::Task<> DiagnoseScreen::performFilter()
{
    // The query is taken from the field and the picker as they are at this moment. The outcome
    // arrives later through changed.
    lastText = field->text();
    lastSymptom = selectedSymptomId();
    auto search = store->search(lastText, lastSymptom);
    co_await std::move(search);
}

// Runs on every store change, whether the symptom list or the results changed.
void DiagnoseScreen::storeChanged()
{
    const Remote<QList<Symptom>> &symptoms = store->symptoms();
    if (symptoms.isLoading()) {
        pickerState->showLoading();
    } else if (symptoms.isFailed() && picker->count() == 1) {
        // No list to choose from: the failure with Retry stands in the picker's place.
        pickerState->showFailed(symptoms.error());
    } else {
        // Rebuilt only when the dictionary came; a failure leaves the first entry alone.
        if (picker->count() == 1 && symptoms.isOk()) {
            // Each symptom's id is stored as the item data, or an invalid QVariant when
            // symptomIdOf finds none.
            for (const Symptom &s : symptoms.value()) {
                const std::optional<QString> id = DiagnoseStore::symptomIdOf(s);
                picker->addItem(s.name, id ? QVariant(*id) : QVariant());
            }
        }
        // Content is shown here also when a later load fails after the dictionary was added, so
        // the loaded list stays usable.
        pickerState->showContent();
    }
    // The results are re-evaluated on every change, because the same signal reports searches.
    showResultState();
}

void DiagnoseScreen::showResultState()
{
    const Remote<QList<CuredPatient>> &cured = store->results();
    ResultState next = ResultState::Initial;
    // hasSearched is checked first, so a screen that has not searched shows the invitation
    // whatever results holds. Loading is checked before failure.
    if (!store->hasSearched())
        next = ResultState::Initial;
    else if (cured.isLoading())
        next = ResultState::Searching;
    else if (cured.isFailed())
        next = ResultState::Failed;
    else if (cured.value().isEmpty())
        next = ResultState::NoCases;
    else
        next = ResultState::Results;

    switch (next) {
    case ResultState::Initial:
        resultArea->showEmpty(QStringLiteral("favorite"), QStringLiteral("Start Symptom Search"),
                              QStringLiteral("Use the filters above to search symptoms. You will get a complete list of "
                                             "matching patients along with their detailed prescription history cases."));
        // The icon is set again after showEmpty to give it the primary colour.
        resultArea->emptyState()->setIcon(QStringLiteral("favorite"), AppTheme::color(AppTheme::primary));
        break;
    case ResultState::Searching: resultArea->showLoading(); break;
    case ResultState::NoCases:
        resultArea->showEmpty(QStringLiteral("healing"), QStringLiteral("No Cases Found"),
                              QStringLiteral("Try changing the chosen symptom or entering a different query."));
        break;
    case ResultState::Failed: resultArea->showFailed(cured.error()); break;
    case ResultState::Results: resultArea->showContent(); break;
    }

    // A new answer replaces the cards; the same one (a repeated notify) keeps them.
    if (next == ResultState::Results && (shownState != ResultState::Results || cured.value() != results)) {
        // A count above 1 leaves the trailing stretch. Deleting each widget discards the old
        // cards, along with their expanded state.
        while (listLayout->count() > 1) {
            QLayoutItem *item = listLayout->takeAt(0);
            delete item->widget();
            delete item;
        }
        results = cured.value();
        // Resetting both counters makes buildMoreCards start again from the first patient with a
        // fresh height total.
        built = 0;
        builtHeight = 0;
        buildMoreCards();
    }
    shownState = next;
}

void DiagnoseScreen::buildMoreCards()
{
    // The guard lets the first call through: showResultState calls this before shownState becomes
    // Results, while built is still 0. Later scroll or width calls in any other state return at
    // once.
    if (shownState != ResultState::Results && built > 0)
        return;
    QScrollArea *scroll = scrollArea();
    // Cards are built while the built ones end less than a screen below what is in view. Their
    // heights are the cards' own (collapsed) size hints: the layout settles only later.
    auto needMore = [&] {
        if (built >= results.size())
            return false;
        if (built == 0 || !scroll || !scroll->widget())
            return true;
        // Example: list top at 200, builtHeight 900, scroll value 0 and a 600 px viewport give
        // 1100 < 1200, so another batch is built. With builtHeight 1000, 1200 < 1200 is false and
        // building stops.
        const int listTop = list->mapTo(scroll->widget(), QPoint(0, 0)).y();
        const int viewBottom = scroll->verticalScrollBar()->value() + scroll->viewport()->height();
        return listTop + builtHeight < viewBottom + scroll->viewport()->height();
    };
    while (needMore()) {
        // The end is capped at the result count, so 30 results with 24 built give a final batch of
        // 6.
        const int end = qMin(int(results.size()), built + cardBatch);
        for (; built < end; ++built) {
            QWidget *card = buildCard(results.at(built));
            // Inserting at index built keeps the cards in order and ahead of the stretch.
            listLayout->insertWidget(built, card);
            // The height counts each card's collapsed size hint plus the 12 px spacing.
            builtHeight += card->sizeHint().height() + listLayout->spacing();
        }
    }
}

// Cards are children of the list, so deleting them from listLayout frees them.
QWidget *DiagnoseScreen::buildCard(const CuredPatient &patient) { return new PatientCard(patient, list); }
