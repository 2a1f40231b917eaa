/*
 * Shows the clinic's patients as a searchable, paged card list that is rebuilt from scratch on
 * each change. Typing, voice search, page requests, clinic updates and each showing of the page
 * all end in rebuild. rebuild filters the clinic's full list with PatientsLogic, picks the page
 * and hands that slice to the row model. The query and the wanted page are the only inputs kept
 * between rebuilds; the page actually shown is worked out again each time and may lower the wanted
 * page. The width changes only how the row buttons and the page bar are laid out.
 */
#include "screens/patients/PatientsListScreen.h"

#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "navigation/Shell.h"
#include "widgets/VoiceSearchDialog.h"
#include "widgets/ContactLinks.h"

#include <QHBoxLayout>

namespace {

const QString greetKey = QStringLiteral("whatsapp");
const QString profileKey = QStringLiteral("profile");

} // namespace

QString PatientsListScreen::greeting(const Patient &patient)
{
    return QStringLiteral("Hello ") + DisplayText::isolated(patient.name) + QStringLiteral(", greeting from Halvenor Clinic!");
}

PatientsListScreen::PatientsListScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Patients Directory")), Body::Fixed, parent)
{
    setObjectName(QStringLiteral("PatientsListScreen"));
    setShowsStaleNotice();
    setMaxContentWidth(maxWidth);
    setContentMargins(16);
    setContentSpacing(12);

    auto *header = new Kit::Card(content(), 16);
    header->setObjectName(QStringLiteral("directoryHeader"));
    header->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new Kit::Glyph(QStringLiteral("people"), QColor::fromRgba(AppTheme::primary), 24, header);
    top->addWidget(icon);
    auto *title = new Kit::ElidedLabel(QStringLiteral("Patient Master Directory"), AppTheme::cardTitle, Kit::Tone::Normal, header);
    title->setMaxLines(2);
    top->addWidget(title, 1);
    chip = new Kit::Pill({}, header);
    chip->setObjectName(QStringLiteral("registeredChip"));
    top->addWidget(chip);
    header->column()->addLayout(top);
    showing = new Kit::Text({}, AppTheme::smallBody, Kit::Tone::Muted, header);
    showing->setObjectName(QStringLiteral("showingLine"));
    header->column()->addWidget(showing);
    contentLayout()->addWidget(header);

    field = new Kit::SearchField(QStringLiteral("Search patients by name..."), content());
    field->setObjectName(QStringLiteral("directorySearch"));
    field->setVoiceEnabled(true);
    contentLayout()->addWidget(field);

    list = new Kit::RowList(Kit::RowList::Mode::Cards, content());
    list->setObjectName(QStringLiteral("patientList"));
    list->setCardSpacing(10);
    model = new Kit::RowModel<PatientPtr>([](const PatientPtr &p) { return p->id; }, list);
    model->setCard([this](const PatientPtr &p) { return card(p); });
    list->setModel(model);
    contentLayout()->addWidget(list, 1);

    pager = new Kit::Pager({.firstLast = false,
                            .previousLabel = QStringLiteral("Prev"),
                            .nextLabel = QStringLiteral("Next"),
                            .numbers = Kit::Pager::Numbers::Near},
                           content());
    pager->setObjectName(QStringLiteral("pageBar"));
    // Two lines below the page's own narrow width (the column is the page less its margins).
    pager->setNarrowBelow(narrowBelow - 32);
    contentLayout()->addWidget(pager);

    // textEdited fires only for the user's own typing, not for setText, so code can set the field
    // without starting a second search.
    connect(field, &QLineEdit::textEdited, this, &PatientsListScreen::setSearchQuery);
    connect(field, &Kit::SearchField::voiceRequested, this, &PatientsListScreen::askByVoice);
    connect(list, &Kit::RowList::clicked, this, &PatientsListScreen::openProfile);
    connect(list, &Kit::RowList::activated, this, &PatientsListScreen::openProfile);
    // Any action key other than the greeting opens the profile, so the View Profile button needs
    // no case of its own.
    connect(list, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        if (key == greetKey)
            greet(row);
        else
            openProfile(row);
    });
    connect(pager, &Kit::Pager::pageRequested, this, &PatientsListScreen::goToPage);
    // Without a context there is no clinic to follow, and rebuild then shows an empty list.
    if (ctx)
        connect(ctx->clinic(), &ClinicProvider::changed, this, &PatientsListScreen::rebuild);
    // The narrow flag changes only here, so rows use the wide face until the first width change
    // arrives.
    connect(this, &Kit::Page::widthChanged, this, [this](int w) { setNarrow(w < narrowBelow); });
    // The first rebuild fills the list before the page is shown.
    rebuild();
}

Kit::CardFace PatientsListScreen::card(const PatientPtr &p) const
{
    Kit::CardFace face;
    face.avatarText = PatientsLogic::firstLetter(p->name);
    // A name with no first character gets a person icon instead of a letter.
    if (face.avatarText.isEmpty())
        face.icon = QStringLiteral("person");
    face.iconColor = QColor::fromRgba(AppTheme::primaryDark);
    face.iconBackground = QColor::fromRgba(AppTheme::primarySoft);
    face.lines = {{DisplayText::cleaned(p->name), AppTheme::strong}};
    face.info = {{QString(), QString::number(p->age) + QStringLiteral(" Y / ") + DisplayText::isolated(p->gender)},
                 {QString(), QStringLiteral("\u2022")},
                 {QStringLiteral("phone"), Format::displayMobile(DisplayText::isolated(p->mobile))}};
    face.sidePill = Kit::PillFace::ofTone(QStringLiteral("UHID: ") + DisplayText::isolated(p->uhid), Kit::Tone::Info);
    // On narrow pages the greeting button carries a text label; on wide pages it shows only its
    // icon and relies on the tooltip.
    Kit::RowAction chat{greetKey, narrow ? QStringLiteral("WhatsApp") : QString(), Kit::Button::Variant::Outlined,
                        Kit::Button::ButtonTone::Primary, QStringLiteral("chat")};
    chat.tooltip = QStringLiteral("WhatsApp Patient");
    face.actions = {chat, {profileKey, QStringLiteral("View Profile"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Primary}};
    face.actionsBeside = !narrow;
    return face;
}

void PatientsListScreen::setNarrow(bool now)
{
    if (now == narrow)
        return;
    narrow = now;
    // Setting the card function again makes the model build every row's face anew with the new
    // narrow value; without it the rows would keep the old button layout.
    model->setCard([this](const PatientPtr &p) { return card(p); });
}

void PatientsListScreen::showEvent(QShowEvent *event)
{
    Kit::Page::showEvent(event);
    // The profile's edit dialog may have changed a record shown here.
    rebuild();
}

void PatientsListScreen::setSearchQuery(const QString &text)
{
    query = text;
    // The text is set only when it differs, so the field, cursor included, is left alone when the
    // call comes from the user's own typing.
    if (field->text() != text)
        field->setText(text);
    // A new query always starts again from the first page.
    wantedPage = 1;
    rebuild();
}

void PatientsListScreen::goToPage(int pageNumber)
{
    // Only the lower bound is enforced here; pageFor lowers a page that lies past the end.
    wantedPage = std::max(1, pageNumber);
    rebuild();
}

QList<PatientPtr> PatientsListScreen::pageRows() const { return model->rows(); }

void PatientsListScreen::rebuild()
{
    const QList<PatientPtr> all = context() ? context()->clinic()->patients() : QList<PatientPtr>();
    const QList<PatientPtr> found = PatientsLogic::matches(all, query);
    // For example, 21 matches with page 2 wanted give 2 pages, first 20 and rows 1; if the search
    // narrows to 5 matches, the page drops to 1.
    shown = PatientsLogic::pageFor(int(found.size()), wantedPage);
    // A refresh or a narrower search can shrink the list under the page shown.
    wantedPage = shown.page;
    // mid takes only this page's patients, which is index 20 alone in the example above.
    model->setRows(found.mid(shown.first, shown.rows));
    // The chip counts every registered patient, not just the matches.
    chip->setFace(Kit::PillFace::ofTone(QString::number(all.size()) + QStringLiteral(" Registered"), Kit::Tone::Info));
    showing->setText(PatientsLogic::showingText(shown));
    list->setEmptyState(QStringLiteral("person_search"), QStringLiteral("No Patient Found"),
                        QStringLiteral("No records match \"") + DisplayText::isolated(query)
                            + QStringLiteral("\". Try searching with a different UHID or mobile number."));
    rebuildPageBar();
}

void PatientsListScreen::rebuildPageBar()
{
    // A single page needs no bar, and that includes zero matches, because pageFor always gives at
    // least one page.
    pager->setVisible(shown.pages > 1);
    pager->setPage(shown.page, shown.pages);
    pager->setSummary(PatientsLogic::pageText(shown));
}

Kit::Text *PatientsListScreen::pageLabel() const { return pager->summaryLabel(); }
Kit::Button *PatientsListScreen::pageButton(int number) const { return pager->numberButton(number); }
Kit::Button *PatientsListScreen::prevButton() const { return pager->previousButton(); }
Kit::Button *PatientsListScreen::nextButton() const { return pager->nextButton(); }

void PatientsListScreen::openProfile(int row)
{
    // Row numbers from the list are checked against the current page, which a rebuild may have
    // shrunk.
    if (row < 0 || row >= model->size() || !context())
        return;
    context()->shell()->open(Route::PatientProfile, {.patient = model->at(row)});
}

void PatientsListScreen::greet(int row)
{
    if (row < 0 || row >= model->size())
        return;
    const PatientPtr &p = model->at(row);
    ContactLinks::openChat(context(), p->mobile, greeting(*p));
}

void PatientsListScreen::askByVoice()
{
    QPointer<PatientsListScreen> self(this);
    // The dialog's answer can arrive after the screen is gone, and the guard then drops it.
    VoiceSearchDialog::open(context(), [self](const QString &query) {
        if (!self)
            return;
        // The field shows the spoken text first, so setSearchQuery finds the text equal and leaves
        // the field alone.
        self->field->setText(query);
        self->setSearchQuery(query);
    });
}
