/*
 * Lists every patient with an unpaid balance in a searchable table, with the total owed and an
 * empty table for recent collections. The constructor builds three cards; rebuild() then re-reads
 * patients from the clinic provider whenever it changes or the search text does, refilling the row
 * model and keeping the selection on the same patient id. Row buttons route through remind, call,
 * breakdown and collect by row index into the model's current rows; collect opens CollectDuesSheet
 * and, on acceptance, collected() rebuilds and shows a success message. placeSearch() flips the
 * summary and list headers between side-by-side and stacked as the page width changes.
 */
#include "screens/reception/OutstandingDuesScreen.h"

#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "screens/reception/CollectDuesSheet.h"
#include "screens/reception/FrontDeskLogic.h"
#include "services/WriteResult.h"
#include "navigation/Shell.h"
#include "widgets/ContactLinks.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPointer>

#include <algorithm>

namespace {

// Keys of the row buttons handled only on this screen; the WhatsApp key comes from FrontDesk so
// the shared reminder button matches.
const QString callKey = QStringLiteral("call");
const QString breakdownKey = QStringLiteral("breakdown");
const QString collectKey = QStringLiteral("collect");

} // namespace

OutstandingDuesScreen::OutstandingDuesScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Outstanding Dues"), true), Body::Scroll, parent)
{
    setObjectName(QStringLiteral("OutstandingDuesScreen"));
    setShowsStaleNotice();
    setMaxContentWidth(maxWidth);
    setContentMargins(16);
    setContentSpacing(16);

    contentLayout()->addWidget(buildSummary());
    contentLayout()->addWidget(buildDuesList());
    contentLayout()->addWidget(buildCollections());
    contentLayout()->addStretch(1);

    // The card's room inside its padding, from the page's width.
    connect(this, &Kit::Page::widthChanged, this, [this](int w) { placeSearch(std::min(w - 32, maxWidth) - 36); });
    // With no context no provider signal is connected, and rebuild() shows an empty list with a
    // zero total.
    if (ctx)
        connect(ctx->clinic(), &ClinicProvider::changed, this, &OutstandingDuesScreen::rebuild);
    // Applied once now so the headers are laid out before the first width change. A page 600 wide
    // gives min(568, 1100) - 36 = 532, under searchBesideFrom, so both headers stack; at 1300 the
    // card gets 1100 - 36 = 1064 and the search sits beside the title.
    placeSearch(std::min(width() - 32, maxWidth) - 36);
    rebuild();
}

// The title and the total owed (under the title when narrow).
QWidget *OutstandingDuesScreen::buildSummary()
{
    auto *summary = new Kit::Card(content(), 18);
    summary->setObjectName(QStringLiteral("duesSummary"));
    // Kept in summaryRow so placeSearch can turn it from a row into a column.
    summaryRow = new QBoxLayout(QBoxLayout::LeftToRight);
    QBoxLayout *sumRow = summaryRow;
    sumRow->setSpacing(12);
    auto *titleSide = new QHBoxLayout;
    titleSide->setSpacing(12);
    titleSide->addWidget(new Kit::Glyph(QStringLiteral("folder_shared"), Kit::toneColor(Kit::Tone::Primary), 24, summary), 0,
                         Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new Kit::ElidedLabel(QStringLiteral("Patient Outstanding Dues"), AppTheme::cardTitle,
                                           Kit::Tone::Normal, summary));
    auto *line = new Kit::Text(QStringLiteral("Verify pending balances, send WhatsApp reminders, and collect outstanding "
                                              "dues during billing follow-ups"),
                               AppTheme::smallBody, Kit::Tone::Muted, summary);
    line->setWordWrap(true);
    titles->addWidget(line);
    titleSide->addLayout(titles, 1);
    sumRow->addLayout(titleSide, 1);
    auto *totalBox = new Kit::Card(summary, 12);
    totalBox->setObjectName(QStringLiteral("totalBox"));
    totalBox->setTone(Kit::Tone::Error);
    totalBox->setSpacing(2);
    totalBox->column()->addWidget(new Kit::Text(QStringLiteral("TOTAL OUTSTANDING DUES"), AppTheme::badge, Kit::Tone::Error, totalBox));
    // Left empty here; rebuild() writes the sum.
    totalValue = new Kit::Text({}, AppTheme::figure, Kit::Tone::Error, totalBox);
    totalValue->setObjectName(QStringLiteral("totalDues"));
    totalBox->column()->addWidget(totalValue);
    sumRow->addWidget(totalBox);
    summary->column()->addLayout(sumRow);
    return summary;
}

// "Pending Dues List": the search and one row per patient who owes, with its actions.
QWidget *OutstandingDuesScreen::buildDuesList()
{
    auto *card = new Kit::Card(content(), 18);
    card->setObjectName(QStringLiteral("duesCard"));
    card->setSpacing(14);
    duesCard = card;
    // Stored like summaryRow, so placeSearch can switch the title and search between a row and a
    // column.
    duesHead = new QBoxLayout(QBoxLayout::LeftToRight);
    duesHead->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new Kit::Glyph(QStringLiteral("people"), Kit::toneColor(Kit::Tone::Info), 24, card));
    titleRow->addWidget(new Kit::ElidedLabel(QStringLiteral("Pending Dues List"), AppTheme::cardTitle, Kit::Tone::Normal, card), 1);
    duesHead->addLayout(titleRow, 1);
    field = new Kit::SearchField(QStringLiteral("Search by name, UHID, phone..."), card);
    field->setObjectName(QStringLiteral("duesSearch"));
    duesHead->addWidget(field);
    card->column()->addLayout(duesHead);

    list = new Kit::RowList(Kit::RowList::Mode::Table, card);
    list->setObjectName(QStringLiteral("duesTable"));
    list->setRowHeight(68);
    // A cap no realistic list reaches: about 1470 rows at 68 px each.
    list->setMaxVisibleHeight(100000);
    list->setEmptyState(QStringLiteral("check_circle"), QStringLiteral("No Outstanding Dues!"),
                        QStringLiteral("All patient accounts are fully cleared or match your search criteria."));
    // Rows are keyed by patient id, the same key selectedId and the list's selection use, so a
    // selection survives a refill of the model.
    model = new Kit::RowModel<PatientPtr>([](const PatientPtr &p) { return p->id; }, list);
    // Shares 2 : 3 : 4 : 2 : 4 of 850 px as the least widths.
    model->setColumns({
        {QStringLiteral("UHID"), 113, 2,
         [](const PatientPtr &p) { return Kit::Cell::plain(DisplayText::cleaned(p->uhid), AppTheme::labelStrong, Kit::Tone::Primary); }},
        {QStringLiteral("PATIENT NAME"), 170, 3,
         [](const PatientPtr &p) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(p->name), AppTheme::strong);
             c.secondary = DisplayText::isolated(p->gender) + QStringLiteral(", ") + QString::number(p->age) + QStringLiteral(" Y");
             return c;
         }},
        {QStringLiteral("CONTACT INFORMATION"), 227, 4,
         [](const PatientPtr &p) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(p->mobile));
             c.actions = {{FrontDesk::remindActionKey, QStringLiteral("WhatsApp"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Primary,
                           QStringLiteral("chat")},
                          {callKey, QStringLiteral("Call"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Info,
                           QStringLiteral("call")}};
             return c;
         }},
        {QStringLiteral("OUTSTANDING DUE"), 113, 2,
         [](const PatientPtr &p) { return Kit::Cell::plain(Format::rupees(p->duesAmount), AppTheme::strong, Kit::Tone::Error); }},
        {QStringLiteral("ACTION"), 227, 4,
         [](const PatientPtr &) {
             // The action cell has no text, only its two buttons.
             Kit::Cell c;
             c.actions = {{breakdownKey, QStringLiteral("Breakdown"), Kit::Button::Variant::Outlined,
                           Kit::Button::ButtonTone::Neutral, QStringLiteral("list")},
                          {collectKey, QStringLiteral("Collect Payment"), Kit::Button::Variant::Filled,
                           Kit::Button::ButtonTone::Danger, QStringLiteral("payments")}};
             return c;
         }},
    });
    list->setModel(model);
    card->column()->addWidget(list);
    // Each keystroke re-filters the rows through setSearch.
    connect(field, &QLineEdit::textChanged, this, &OutstandingDuesScreen::setSearch);
    connect(list, &Kit::RowList::selectionChanged, this, [this](const QString &key) {
        // An empty key, with nothing selected, is ignored so the remembered patient is kept and
        // rebuild can select it again.
        if (!key.isEmpty())
            selectedId = key;
    });
    // Activating a row opens the same profile as its Breakdown button.
    connect(list, &Kit::RowList::activated, this, &OutstandingDuesScreen::breakdown);
    connect(list, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        // Keys other than these four do nothing.
        if (key == FrontDesk::remindActionKey)
            remind(row);
        else if (key == callKey)
            call(row);
        else if (key == breakdownKey)
            breakdown(row);
        else if (key == collectKey)
            collect(row);
    });
    return card;
}

// "My Branch Recent Due Collections": no source fills it yet.
QWidget *OutstandingDuesScreen::buildCollections()
{
    auto *recent = new Kit::Card(content(), 18);
    recent->setObjectName(QStringLiteral("recentCollections"));
    recent->setSpacing(12);
    auto *recentHead = new QHBoxLayout;
    recentHead->setSpacing(8);
    recentHead->addWidget(new Kit::Glyph(QStringLiteral("history"), Kit::toneColor(Kit::Tone::Info), 24, recent));
    auto *recentTitle = new Kit::ElidedLabel(QStringLiteral("My Branch Recent Due Collections"), AppTheme::cardTitle,
                                             Kit::Tone::Normal, recent);
    recentTitle->setMaxLines(2);
    recentHead->addWidget(recentTitle, 1);
    recent->column()->addLayout(recentHead);
    collections = new Kit::RowList(Kit::RowList::Mode::Table, recent);
    collections->setObjectName(QStringLiteral("collectionsTable"));
    collections->setMaxVisibleHeight(100000);
    // Rows here cannot be selected.
    collections->setSelectable(false);
    collections->setEmptyState(QStringLiteral("receipt_long"), QStringLiteral("No due collections recorded in this branch yet."));
    // The model gets columns but never rows, so the table shows its empty state; its least widths
    // add up to 750, which is collectionsWidth.
    auto *none = new Kit::RowModel<int>([](const int &i) { return QString::number(i); }, collections);
    auto blank = [](const int &) { return Kit::Cell(); };
    none->setColumns({{QStringLiteral("DATE & TIME"), 174, 3, blank},
                      {QStringLiteral("PATIENT"), 115, 2, blank},
                      {QStringLiteral("COLLECTED BY"), 115, 2, blank},
                      {QStringLiteral("PAYMENT MODE"), 115, 2, blank},
                      {QStringLiteral("NOTES"), 115, 2, blank},
                      {QStringLiteral("AMOUNT COLLECTED"), 116, 2, blank}});
    collections->setModel(none);
    recent->column()->addWidget(collections);
    return recent;
}

void OutstandingDuesScreen::placeSearch(int cardWidth)
{
    const bool now = cardWidth >= searchBesideFrom;
    // placed forces the first call through even though beside starts true; afterwards only
    // crossing the 550 threshold redoes the layout.
    if (placed && now == beside)
        return;
    placed = true;
    beside = now;
    // Narrow, the total goes under the title too.
    summaryRow->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    duesHead->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Beside the title the search is a fixed 320; stacked, both limits that setFixedWidth set are
    // lifted so it can span the card.
    if (beside)
        field->setFixedWidth(320);
    else {
        field->setMinimumWidth(0);
        field->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void OutstandingDuesScreen::setSearch(const QString &text)
{
    search = text;
    // Pushed to the field only when different, since the field's textChanged calls back here;
    // coming from that signal the texts already match and nothing is set again.
    if (field->text() != text)
        field->setText(text);
    rebuild();
}

QList<PatientPtr> OutstandingDuesScreen::shownRows() const { return model->rows(); }

PatientPtr OutstandingDuesScreen::selectedPatient() const
{
    // rowOf is negative when the id is not among the shown rows, for example when the search hides
    // that patient, and the result is nullptr.
    const int row = model->rowOf(selectedId);
    return row >= 0 ? model->at(row) : nullptr;
}

void OutstandingDuesScreen::rebuild()
{
    // No context means no patients, so the list is empty and the total is zero.
    const QList<PatientPtr> all = context() ? context()->clinic()->patients() : QList<PatientPtr>();
    const QList<PatientPtr> owing = FrontDesk::withDues(all);
    const QList<PatientPtr> rows = FrontDesk::duesMatching(owing, search);
    // The total comes from every owing patient, not only the searched rows: with dues of 300 and
    // 200 and a search matching one, it still shows 500.
    totalValue->setText(Format::rupees(FrontDesk::totalDues(owing)));
    model->setRows(rows);
    // With none chosen (or the chosen one gone) the first row is.
    if (!rows.isEmpty() && model->rowOf(selectedId) < 0)
        selectedId = model->keyAt(0);
    // Pushed to the list only when it differs; with no rows rowOf fails and nothing is selected.
    if (model->rowOf(selectedId) >= 0 && list->selectedKey() != selectedId)
        list->selectKey(selectedId);
}

void OutstandingDuesScreen::remind(int row)
{
    // Rows arrive from list signals or public calls and are checked against the model's current
    // size before use.
    if (row < 0 || row >= model->size())
        return;
    const PatientPtr &p = model->at(row);
    // Opens a chat with the patient's mobile, prefilled with the dues reminder text.
    ContactLinks::openChat(context(), p->mobile, FrontDesk::duesReminder(*p));
}

void OutstandingDuesScreen::call(int row)
{
    if (row < 0 || row >= model->size())
        return;
    ContactLinks::call(context(), model->at(row)->mobile);
}

void OutstandingDuesScreen::breakdown(int row)
{
    if (row < 0 || row >= model->size() || !context())
        return;
    // The patient profile is where the due is broken down.
    context()->shell()->open(Route::PatientProfile, {.patient = model->at(row)});
}

CollectDuesSheet *OutstandingDuesScreen::collect(int row)
{
    if (row < 0 || row >= model->size())
        return nullptr;
    // The sheet can outlive this screen, so the callback holds a QPointer and does nothing once
    // the screen is gone.
    QPointer<OutstandingDuesScreen> self(this);
    return CollectDuesSheet::open(context(), model->at(row), [self](const WriteResult &result) {
        // A message from the server wins; otherwise the text depends on whether the WhatsApp
        // receipt was reported sent.
        if (self)
            self->collected(!result.message.isEmpty() ? DisplayText::cleaned(result.message)
                            : result.whatsAppSent()  ? collectedText
                                                     : collectedQuietText);
    });
}

void OutstandingDuesScreen::collected(const QString &message)
{
    // The first listed patient is chosen again.
    selectedId.clear();
    // rebuild() re-reads the provider, so a patient whose due it now holds at 0 drops out of the
    // list and the total.
    rebuild();
    notify(message, Kit::Tone::Success);
}
