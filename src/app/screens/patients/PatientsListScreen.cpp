#include "screens/patients/PatientsListScreen.h"

#include "kit/Kit.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "shell/Shell.h"
#include "widgets/VoiceSearchDialog.h"
#include "toolkit/Icons.h"
#include "widgets/ContactLinks.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString greetKey = QStringLiteral("whatsapp");
const QString profileKey = QStringLiteral("profile");

} // namespace

QString PatientsListScreen::greeting(const Patient &patient)
{
    return QStringLiteral("Hello ") + patient.name + QStringLiteral(", greeting from Halvenor Clinic!");
}

PatientsListScreen::PatientsListScreen(AppContext *ctx, QWidget *parent)
    : Kit::Page(ctx, PageBarOptions::top(QStringLiteral("Patients Directory")), Body::Fixed, parent)
{
    setObjectName(QStringLiteral("PatientsListScreen"));
    setMaxContentWidth(maxWidth);
    setContentMargins(16);
    setContentSpacing(12);

    auto *header = new Kit::Card(content(), 16);
    header->setObjectName(QStringLiteral("directoryHeader"));
    header->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new QLabel(header);
    icon->setPixmap(Icons::pixmap(QStringLiteral("people"), QColor::fromRgba(AppTheme::primary), 24));
    top->addWidget(icon);
    auto *title = new Kit::ElidedLabel(QStringLiteral("Patient Master Directory"), AppTheme::cardTitle, Kit::Tone::Normal, header);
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

    bar = new QWidget(content());
    bar->setObjectName(QStringLiteral("pageBar"));
    barLayout = new QBoxLayout(QBoxLayout::LeftToRight, bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(8);
    pageInfo = new Kit::Text({}, AppTheme::smallBody, Kit::Tone::Muted, bar);
    pageInfo->setObjectName(QStringLiteral("pageInfo"));
    barLayout->addWidget(pageInfo);
    auto *barRow = new QHBoxLayout;
    barRow->setSpacing(6);
    barRow->addStretch(1);
    barLayout->addLayout(barRow, 1);
    prev = new Kit::Button(QStringLiteral("Prev"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Neutral, bar);
    prev->setObjectName(QStringLiteral("pagePrev"));
    prev->setIconName(QStringLiteral("chevron_left"));
    prev->setSize(Kit::Button::Size::Small);
    barRow->addWidget(prev);
    numbers = new QHBoxLayout;
    numbers->setSpacing(4);
    barRow->addLayout(numbers);
    next = new Kit::Button(QStringLiteral("Next"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Neutral, bar);
    next->setObjectName(QStringLiteral("pageNext"));
    next->setIconName(QStringLiteral("chevron_right"));
    next->setSize(Kit::Button::Size::Small);
    barRow->addWidget(next);
    contentLayout()->addWidget(bar);

    connect(field, &QLineEdit::textEdited, this, &PatientsListScreen::setSearchQuery);
    connect(field, &Kit::SearchField::voiceRequested, this, &PatientsListScreen::askByVoice);
    connect(list, &Kit::RowList::clicked, this, &PatientsListScreen::openProfile);
    connect(list, &Kit::RowList::activated, this, &PatientsListScreen::openProfile);
    connect(list, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        if (key == greetKey)
            greet(row);
        else
            openProfile(row);
    });
    connect(prev, &QPushButton::clicked, this, [this] { goToPage(shown.page - 1); });
    connect(next, &QPushButton::clicked, this, [this] { goToPage(shown.page + 1); });
    if (ctx)
        connect(ctx->clinic(), &ClinicProvider::changed, this, &PatientsListScreen::rebuild);
    connect(this, &Kit::Page::widthChanged, this, [this](int w) { setNarrow(w < narrowBelow); });
    rebuild();
}

Kit::CardFace PatientsListScreen::card(const PatientPtr &p) const
{
    Kit::CardFace face;
    face.avatarText = PatientsLogic::firstLetter(p->name);
    if (face.avatarText.isEmpty())
        face.icon = QStringLiteral("person");
    face.iconColor = QColor::fromRgba(AppTheme::primaryDark);
    face.iconBackground = QColor::fromRgba(AppTheme::primarySoft);
    face.lines = {{p->name, AppTheme::strong},
                  {QString::number(p->age) + QStringLiteral(" Y / ") + p->gender + QStringLiteral("  •  ")
                       + Format::displayMobile(p->mobile),
                   AppTheme::smallBody, Kit::Tone::Muted}};
    face.sidePill = Kit::PillFace::ofTone(QStringLiteral("UHID: ") + p->uhid, Kit::Tone::Info);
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
    barLayout->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    prev->setLabel(narrow ? QString() : QStringLiteral("Prev"));
    next->setLabel(narrow ? QString() : QStringLiteral("Next"));
    prev->setToolTip(QStringLiteral("Previous page"));
    next->setToolTip(QStringLiteral("Next page"));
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
    if (field->text() != text)
        field->setText(text);
    wantedPage = 1;
    rebuild();
}

void PatientsListScreen::goToPage(int pageNumber)
{
    wantedPage = std::max(1, pageNumber);
    rebuild();
}

QList<PatientPtr> PatientsListScreen::pageRows() const { return model->rows(); }

void PatientsListScreen::rebuild()
{
    const QList<PatientPtr> all = context() ? context()->clinic()->patients() : QList<PatientPtr>();
    const QList<PatientPtr> found = PatientsLogic::matches(all, query);
    shown = PatientsLogic::pageFor(int(found.size()), wantedPage);
    // A refresh or a narrower search can shrink the list under the page shown.
    wantedPage = shown.page;
    model->setRows(found.mid(shown.first, shown.rows));
    chip->setFace(Kit::PillFace::ofTone(QString::number(all.size()) + QStringLiteral(" Registered"), Kit::Tone::Info));
    showing->setText(PatientsLogic::showingText(shown));
    list->setEmptyState(QStringLiteral("person_search"), QStringLiteral("No Patient Found"),
                        QStringLiteral("No records match \"") + query
                            + QStringLiteral("\". Try searching with a different UHID or mobile number."));
    rebuildPageBar();
}

void PatientsListScreen::rebuildPageBar()
{
    bar->setVisible(shown.pages > 1);
    pageInfo->setText(PatientsLogic::pageText(shown));
    prev->setEnabled(shown.page >= 2);
    next->setEnabled(shown.page < shown.pages);
    for (QWidget *w : numberWidgets) {
        numbers->removeWidget(w);
        w->deleteLater();
    }
    numberWidgets.clear();
    if (shown.pages <= 1)
        return;
    for (const int n : PatientsLogic::pageButtons(shown.page, shown.pages)) {
        QWidget *w;
        if (n == 0) {
            w = new Kit::Text(QStringLiteral("..."), AppTheme::smallStrong, Kit::Tone::Muted, bar);
        } else {
            const bool current = n == shown.page;
            auto *b = new Kit::Button(QString::number(n), current ? Kit::Button::Variant::Filled : Kit::Button::Variant::Outlined,
                                      current ? Kit::Button::ButtonTone::Primary : Kit::Button::ButtonTone::Neutral, bar);
            b->setSize(Kit::Button::Size::Small);
            b->setObjectName(QStringLiteral("pageNumber"));
            b->setProperty("pageNumber", n);
            connect(b, &QPushButton::clicked, this, [this, n] { goToPage(n); });
            w = b;
        }
        numbers->addWidget(w);
        numberWidgets << w;
    }
}

QStringList PatientsListScreen::pageBarTexts() const
{
    QStringList out;
    for (QWidget *w : numberWidgets) {
        if (auto *b = qobject_cast<Kit::Button *>(w))
            out << b->label();
        else if (auto *t = qobject_cast<Kit::Text *>(w))
            out << t->text();
    }
    return out;
}

Kit::Button *PatientsListScreen::pageButton(int number) const
{
    for (QWidget *w : numberWidgets)
        if (auto *b = qobject_cast<Kit::Button *>(w); b && b->property("pageNumber").toInt() == number)
            return b;
    return nullptr;
}

void PatientsListScreen::openProfile(int row)
{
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
    VoiceSearchDialog::open(context(), [self](const QString &query) {
        if (!self)
            return;
        self->field->setText(query);
        self->setSearchQuery(query);
    });
}
