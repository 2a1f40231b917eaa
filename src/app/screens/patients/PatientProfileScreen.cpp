/*
 * Builds one patient's profile page from the Patient record it is given, and keeps that page in
 * step with the page width and with edits. The constructor assembles a left column of header,
 * details, figure tiles and buttons. showPatient then fills every label from the record, and
 * arrange picks the layout. Crossing 800 pixels turns the columns side by side and adds, once, a
 * history card on the right, which is reloaded each time the wide layout returns. Editing and
 * consulting run as coroutines that check, after each await, that the screen still exists before
 * touching it.
 */
#include "screens/patients/PatientProfileScreen.h"

#include "kit/Divider.h"
#include "kit/Kit.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/DoctorDeskStore.h"
#include "screens/patients/PatientEditDialog.h"
#include "screens/patients/PatientsLogic.h"
#include "screens/patients/ReportsSheet.h"
#include "screens/patients/VisitHistoryViews.h"
#include "navigation/Shell.h"
#include "widgets/ContactLinks.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A quick action: a round tinted icon above a small label.
Kit::TapArea *actionIcon(const QString &icon, const QString &label, Kit::Tone tone, QWidget *parent)
{
    // The label is stored in a property so that action() can find the tile by that text later; the
    // same label is the accessible name.
    auto *area = new Kit::TapArea(parent, 6);
    area->setPadding(2, 6);
    area->setObjectName(QStringLiteral("profileAction"));
    area->setProperty("actionLabel", label);
    area->setLook(Kit::Card::Look::Clear);
    area->setAccessibleName(label);
    area->setSpacing(6);
    auto *circle = new Kit::Avatar(44, area);
    circle->setIcon(icon);
    circle->setTone(tone);
    area->column()->addWidget(circle, 0, Qt::AlignHCenter);
    auto *text = new Kit::ElidedLabel(label, AppTheme::captionBody, Kit::Tone::Normal, area);
    text->setAlignment(Qt::AlignHCenter);
    area->column()->addWidget(text);
    return area;
}

} // namespace

PatientProfileScreen::PatientProfileScreen(AppContext *ctx, PatientPtr patient, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Patient Profile"), true), Body::Scroll, parent), shown(std::move(patient))
{
    setObjectName(QStringLiteral("PatientProfileScreen"));
    setShowsStaleNotice();
    // A null patient is replaced by an empty record, so every later use of shown can dereference
    // it without a check.
    if (!shown)
        shown = std::make_shared<Patient>();
    setProperty("patientId", shown->id);
    setMaxContentWidth(widest);
    desk = new DoctorDeskStore(ctx->clinic(), this);

    // The columns start stacked top to bottom; arrange flips them side by side and sets their
    // stretches once the width is known.
    columns = new QWidget(content());
    columnsLayout = new QBoxLayout(QBoxLayout::TopToBottom, columns);
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    columnsLayout->setSpacing(24);
    left = new QWidget(columns);
    left->setObjectName(QStringLiteral("profileColumn"));
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(16);

    lv->addWidget(buildHeader());
    lv->addWidget(buildDetails());
    lv->addLayout(buildFigures());
    buildButtons(lv);
    lv->addStretch(1);

    columnsLayout->addWidget(left);
    contentLayout()->addWidget(columns);

    // Layout follows every width change, and the direct call below gives the first layout even if
    // no width change comes before showing.
    connect(this, &Kit::Page::widthChanged, this, &PatientProfileScreen::arrange);
    // showPatient must run after the builders, because it writes into the labels they create.
    showPatient();
    arrange(width());
}

// Who the patient is, and the quick actions.
Kit::Card *PatientProfileScreen::buildHeader()
{
    auto *header = new Kit::Card(left, 20);
    header->setObjectName(QStringLiteral("profileHeader"));
    header->setSpacing(8);
    initialsAvatar = new Kit::Avatar(76, header);
    initialsAvatar->setObjectName(QStringLiteral("profileInitials"));
    initialsAvatar->setTone(Kit::Tone::Info);
    header->column()->addWidget(initialsAvatar, 0, Qt::AlignHCenter);
    name = new Kit::Text({}, AppTheme::mediumHeading, header);
    name->setObjectName(QStringLiteral("profileName"));
    name->setWeight(700);
    name->setAlignment(Qt::AlignHCenter);
    name->setWordWrap(true);
    header->column()->addWidget(name);
    uhid = new Kit::Text({}, AppTheme::labelStrong, Kit::Tone::Primary, header);
    uhid->setObjectName(QStringLiteral("profileUhid"));
    uhid->setAlignment(Qt::AlignHCenter);
    header->column()->addWidget(uhid);
    header->column()->addSpacing(8);
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(4);
    // This order fixes the indices used below and in arrange: 2 is History and 3 is Reports, the
    // two that arrange hides on wide pages.
    actions = {actionIcon(QStringLiteral("call"), QStringLiteral("Call"), Kit::Tone::Primary, header),
               actionIcon(QStringLiteral("chat"), QStringLiteral("WhatsApp"), Kit::Tone::Primary, header),
               actionIcon(QStringLiteral("history"), QStringLiteral("History"), Kit::Tone::Info, header),
               actionIcon(QStringLiteral("folder_open"), QStringLiteral("Reports"), Kit::Tone::Info, header),
               actionIcon(QStringLiteral("edit"), QStringLiteral("Edit Profile"), Kit::Tone::Muted, header)};
    for (Kit::TapArea *a : actions)
        actionRow->addWidget(a, 1);
    header->column()->addLayout(actionRow);
    connect(actions[0], &Kit::TapArea::clicked, this, &PatientProfileScreen::call);
    connect(actions[1], &Kit::TapArea::clicked, this, &PatientProfileScreen::chat);
    connect(actions[2], &Kit::TapArea::clicked, this, &PatientProfileScreen::openHistory);
    connect(actions[3], &Kit::TapArea::clicked, this, &PatientProfileScreen::openReports);
    connect(actions[4], &Kit::TapArea::clicked, this, &PatientProfileScreen::openEditDialog);

    return header;
}

// Age, mobile, address and registration, each value selectable.
Kit::Card *PatientProfileScreen::buildDetails()
{
    auto *card = new Kit::Card(left, 18);
    card->setObjectName(QStringLiteral("profileDetails"));
    card->setSpacing(10);
    const QStringList labels{QStringLiteral("Age / Gender"), QStringLiteral("Mobile Number"), QStringLiteral("Address"),
                             QStringLiteral("Registered On")};
    for (int i = 0; i < labels.size(); ++i) {
        // Dividers go only between rows, so the four rows get three.
        if (i)
            card->column()->addWidget(new Kit::Divider(Qt::Horizontal, card));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new Kit::Text(labels[i], AppTheme::smallBody, Kit::Tone::Muted, card), 0, Qt::AlignTop);
        auto *value = new Kit::Text({}, AppTheme::labelStrong, card);
        value->setObjectName(QStringLiteral("detailValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(value, 1);
        card->column()->addLayout(row);
        // The label text is the hash key, and showPatient and detailValue look values up by the
        // same strings, so a renamed label here must be renamed there too.
        details.insert(labels[i], value);
    }

    return card;
}

QHBoxLayout *PatientProfileScreen::buildFigures()
{
    auto *figures = new QHBoxLayout;
    figures->setSpacing(12);
    // The lambda writes each new value label through its pointer argument, so after the two calls
    // visits and dues point at the tiles' figures.
    auto tile = [&](const QString &label, Kit::Tone tone, Kit::Text **value) {
        auto *t = new Kit::Card(left, 16);
        t->setTone(tone);
        t->setSpacing(4);
        t->column()->addWidget(new Kit::Text(label, AppTheme::smallStrong, Kit::Tone::Muted, t));
        *value = new Kit::Text({}, AppTheme::figure, tone, t);
        t->column()->addWidget(*value);
        figures->addWidget(t, 1);
        return t;
    };
    tile(QStringLiteral("Total Visits"), Kit::Tone::Info, &visits)->setObjectName(QStringLiteral("visitsTile"));
    tile(QStringLiteral("Dues Amount"), Kit::Tone::Error, &dues)->setObjectName(QStringLiteral("duesTile"));
    visits->setObjectName(QStringLiteral("visitsValue"));
    dues->setObjectName(QStringLiteral("duesValue"));

    return figures;
}

// The history and reports buttons, then "Consult Now".
void PatientProfileScreen::buildButtons(QVBoxLayout *lv)
{
    auto *more = new QHBoxLayout;
    more->setSpacing(12);
    historyButton = new Kit::Button(QStringLiteral("View Medical History"), Kit::Button::Variant::Outlined, left);
    historyButton->setObjectName(QStringLiteral("viewHistoryButton"));
    historyButton->setIconName(QStringLiteral("history"));
    reportsButton = new Kit::Button(QStringLiteral("View Reports & Photos"), Kit::Button::Variant::Outlined, left);
    reportsButton->setObjectName(QStringLiteral("viewReportsButton"));
    reportsButton->setIconName(QStringLiteral("folder_open"));
    more->addWidget(historyButton, 1);
    more->addWidget(reportsButton, 1);
    lv->addLayout(more);
    connect(historyButton, &QPushButton::clicked, this, &PatientProfileScreen::openHistory);
    connect(reportsButton, &QPushButton::clicked, this, &PatientProfileScreen::openReports);

    consult = new Kit::Button(QStringLiteral("Book Appointment / Consult Now"), Kit::Button::Variant::Filled, left);
    consult->setObjectName(QStringLiteral("consultNowButton"));
    consult->setIconName(QStringLiteral("medical_services"));
    consult->setSize(Kit::Button::Size::Large);
    lv->addWidget(consult);
    consult->setAction([this] { return consultNow(); });
}

void PatientProfileScreen::arrange(int pageWidth)
{
    // With wideFrom at 800, a width of 799 gives the stacked layout and 800 gives the side-by-side
    // one.
    const bool nowWide = pageWidth >= wideFrom;
    // Nothing changes while the width stays on the same side of the threshold; the arranged flag
    // forces the very first call through.
    if (arranged && nowWide == wide)
        return;
    arranged = true;
    wide = nowWide;
    setContentMargins(wide ? 24 : 12);
    columnsLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // On wide pages the history card and the reports button take over from the History and Reports
    // quick actions, while the history button shows in both layouts.
    actions[2]->setVisible(!wide);
    actions[3]->setVisible(!wide);
    reportsButton->setVisible(wide);
    if (wide) {
        // The card is built on the first wide layout only and then kept, hidden while narrow, so
        // later switches reuse the same card.
        if (!history) {
            history = new DesktopHistoryCard(context(), shown, columns);
            columnsLayout->addWidget(history, 65, Qt::AlignTop);
        }
        // Index 0 is the left column and index 1 the history card, so they share the width 35 to
        // 65.
        columnsLayout->setStretch(0, 35);
        columnsLayout->setStretch(1, 65);
        history->show();
        // The card is laid out anew: it asks the server again.
        history->history()->load();
    } else {
        columnsLayout->setStretch(0, 0);
        if (history)
            history->hide();
    }
}

void PatientProfileScreen::showPatient()
{
    initialsAvatar->setText(PatientsLogic::initials(shown->name));
    name->setText(DisplayText::cleaned(shown->name));
    uhid->setText(QStringLiteral("UHID: ") + DisplayText::isolated(shown->uhid));
    // A default record with age 0 still shows as "0 Y / " followed by the gender.
    details[QStringLiteral("Age / Gender")]->setText(QString::number(shown->age) + QStringLiteral(" Y / ") + DisplayText::isolated(shown->gender));
    details[QStringLiteral("Mobile Number")]->setText(Format::displayMobile(DisplayText::isolated(shown->mobile)));
    details[QStringLiteral("Address")]->setText(DisplayText::cleaned(shown->address));
    // An unset registration date shows a dash instead of a formatted date.
    details[QStringLiteral("Registered On")]->setText(shown->registeredOn.isValid() ? Format::dateDdMmmYyyy(shown->registeredOn)
                                                                                    : QStringLiteral("—"));
    visits->setText(QString::number(shown->totalVisits));
    dues->setText(Format::rupeesGrouped(shown->duesAmount, QStringLiteral("₹ ")));
    // history is a QPointer, so it reads null both before the card exists and after the card has
    // been destroyed.
    if (history)
        history->refreshTitle();
}

Kit::TapArea *PatientProfileScreen::action(const QString &label) const
{
    // This is a linear search over the five tiles, and an unknown label gives null.
    for (Kit::TapArea *a : actions)
        if (a->property("actionLabel").toString() == label)
            return a;
    return nullptr;
}

// QHash::value returns null for a label that was never inserted.
Kit::Text *PatientProfileScreen::detailValue(const QString &label) const { return details.value(label); }

void PatientProfileScreen::call() { ContactLinks::call(context(), shown->mobile); }

void PatientProfileScreen::chat() { ContactLinks::openChat(context(), shown->mobile); }

void PatientProfileScreen::openHistory() { MedicalHistorySheet::open(context(), shown); }

void PatientProfileScreen::openReports() { ReportsSheet::open(context(), shown); }

// The returned task is not awaited, so the coroutine carries on by itself once the dialog closes.
void PatientProfileScreen::openEditDialog() { editPatient(); }

QCoro::Task<> PatientProfileScreen::editPatient()
{
    // The guard turns null if the screen is destroyed while the dialog is open, so the code after
    // the await never touches a deleted widget.
    QPointer<PatientProfileScreen> self(this);
    auto editing = PatientEditDialog::edit(context(), shown);
    const bool saved = co_await std::move(editing);
    // A cancelled dialog leaves the labels as they are.
    if (!self || !saved)
        co_return;
    showPatient();
    // Only a visible wide card is reloaded here; a hidden card is reloaded by arrange when the
    // page turns wide again.
    if (history && wide)
        history->history()->load();
}

QCoro::Task<> PatientProfileScreen::consultNow()
{
    QPointer<PatientProfileScreen> self(this);
    // startVisit is called before the co_await, so the request is already under way when the task
    // is awaited.
    auto starting = desk->startVisit(shown);
    const DoctorDeskStore::VisitStart started = co_await std::move(starting);
    // Both the screen and its context must still exist before notify or the shell can be used.
    if (!self || !context())
        co_return;
    if (!started.visit) {
        // If the booking was accepted but no visit came back, the plain failure text is shown;
        // otherwise outcomeText builds the message from the booking, with consultFailed passed
        // along to it.
        notify(started.booking.accepted ? consultFailed : outcomeText(started.booking, {}, consultFailed), Kit::Tone::Error);
        co_return;
    }
    // The consultation opens on the visit that the server returned.
    context()->shell()->open(Route::Consultation, {.appointment = started.visit});
}
