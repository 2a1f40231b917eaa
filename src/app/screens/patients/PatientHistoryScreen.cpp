/*
 * Provides a screen that searches patients through a PatientSearchStore and lists the matches as
 * tappable cards. A search starts from the Return key, the Search button, a voice query or the
 * list's retry action. Results reach the screen only through the store's changed signal, which
 * calls showResults(). The results area stays hidden until the first accepted search, then shows
 * loading, a failure or the rows, and tapping or activating a row opens that patient's profile
 * through the shell.
 */
#include "screens/patients/PatientHistoryScreen.h"

#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/PatientSearchStore.h"
#include "screens/patients/PatientsLogic.h"
#include "navigation/Shell.h"
#include "widgets/VoiceSearchDialog.h"

#include <QHBoxLayout>

PatientHistoryScreen::PatientHistoryScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Patient History"), true), Body::Fixed, parent)
{
    setObjectName(QStringLiteral("PatientHistoryScreen"));
    // Without a context the store gets a null clinic; as a child of the screen, the store lives as
    // long as the screen does.
    store = new PatientSearchStore(ctx ? ctx->clinic() : nullptr, this);
    setContentSpacing(16);

    auto *card = new Kit::Card(content(), 20);
    card->setObjectName(QStringLiteral("historySearchCard"));
    card->setTone(Kit::Tone::Info);
    card->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new Kit::Glyph(QStringLiteral("manage_search"), QColor::fromRgba(AppTheme::secondary), 24, card));
    auto *title = new Kit::Text(QStringLiteral("Global Patient Medical History Lookup"), AppTheme::cardTitle, card);
    title->setWordWrap(true);
    head->addWidget(title, 1);
    card->column()->addLayout(head);
    auto *line = new Kit::Text(QStringLiteral("Search any patient across all clinic branches by their UHID or Mobile Number"),
                               AppTheme::smallBody, card);
    line->setWordWrap(true);
    card->column()->addWidget(line);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    field = new Kit::SearchField(QStringLiteral("Search by Patient Name"), card);
    field->setObjectName(QStringLiteral("historySearchField"));
    field->setClearable(false);
    field->setVoiceEnabled(true);
    row->addWidget(field, 1);
    button = new Kit::Button(QStringLiteral("Search"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Info, card);
    button->setObjectName(QStringLiteral("historySearchButton"));
    button->setIconName(QStringLiteral("search"));
    button->setFixedHeight(Kit::SearchField::fieldHeight);
    row->addWidget(button);
    card->column()->addLayout(row);
    contentLayout()->addWidget(card);

    // Nothing under the card until the first search; the list says its own failure and emptiness.
    area = new Kit::SectionState(content());
    area->hide();
    list = new Kit::RowList(Kit::RowList::Mode::Cards);
    list->setObjectName(QStringLiteral("historyResults"));
    list->setEmptyState(QStringLiteral("person_search"), noMatchText);
    model = new Kit::RowModel<PatientPtr>([](const PatientPtr &p) { return p->id; }, list);
    model->setCard([](const PatientPtr &p) {
        Kit::CardFace face;
        face.avatarText = PatientsLogic::firstLetter(p->name);
        // A name with no usable first letter gets the person icon instead of an empty avatar.
        if (face.avatarText.isEmpty())
            face.icon = QStringLiteral("person");
        face.iconColor = QColor::fromRgba(AppTheme::secondary);
        face.iconBackground = QColor::fromRgba(AppTheme::infoSoft);
        face.lines = {{DisplayText::cleaned(p->name), AppTheme::strong},
                      {QStringLiteral("UHID: ") + DisplayText::isolated(p->uhid) + QStringLiteral(" • ")
                           + Format::displayMobile(DisplayText::isolated(p->mobile)),
                       AppTheme::smallBody, Kit::Tone::Muted}};
        face.chevron = true;
        return face;
    });
    list->setModel(model);
    area->setContent(list);
    contentLayout()->addWidget(area, 1);

    connect(field, &QLineEdit::returnPressed, this, [this] { performSearch(); });
    connect(field, &Kit::SearchField::voiceRequested, this, &PatientHistoryScreen::askByVoice);
    connect(button, &QPushButton::clicked, this, [this] { performSearch(); });
    connect(list, &Kit::RowList::clicked, this, &PatientHistoryScreen::openProfile);
    connect(list, &Kit::RowList::activated, this, &PatientHistoryScreen::openProfile);
    connect(list, &Kit::RowList::retryRequested, this, [this] {
        // Retry repeats the last accepted query, not whatever the field holds now, and does
        // nothing before the first search.
        if (!lastQuery.isEmpty())
            store->search(lastQuery);
    });
    connect(store, &Store::changed, this, &PatientHistoryScreen::showResults);
}

QCoro::Task<> PatientHistoryScreen::performSearch()
{
    const QString query = Format::cleanSearchQuery(field->text());
    // A query that cleans down to nothing is ignored: no search runs and the area stays as it was.
    if (query.isEmpty())
        co_return;
    // searched is set before the store call because showResults(), reached through the store's
    // changed signal, reads it to decide whether to show the area at all.
    searched = true;
    lastQuery = query;
    auto searching = store->search(query);
    co_await std::move(searching);
}

bool PatientHistoryScreen::isSearching() const { return store->results().isLoading(); }

QList<PatientPtr> PatientHistoryScreen::results() const { return model->rows(); }

void PatientHistoryScreen::showResults()
{
    const auto &found = store->results();
    // Until a search has run, store changes keep the area hidden, so the screen opens with only
    // the search card.
    area->setVisible(searched);
    if (found.isLoading()) {
        area->showLoading();
        return;
    }
    // A failure goes to the list's own failure display and leaves the previous rows in the model;
    // showContent() still runs so that display is visible.
    if (found.isFailed())
        list->setFailed(found.error());
    else
        model->setRows(found.value());
    area->showContent();
}

void PatientHistoryScreen::openProfile(int row)
{
    // The row comes from the list's signals; indexes outside the model, or a screen with no
    // context, are ignored.
    if (row < 0 || row >= model->size() || !context())
        return;
    context()->shell()->open(Route::PatientProfile, {.patient = model->at(row)});
}

void PatientHistoryScreen::askByVoice()
{
    // The voice dialog may answer after this screen is gone; the guarded pointer lets the callback
    // return instead of touching a deleted screen.
    QPointer<PatientHistoryScreen> self(this);
    VoiceSearchDialog::open(context(), [self](const QString &query) {
        if (!self)
            return;
        self->field->setText(query);
        // The search task is not awaited here; its results still arrive through the store's
        // changed signal.
        self->performSearch();
    });
}
