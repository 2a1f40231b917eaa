/*
 * Builds the dialog behind the day figures: a header with the list's picture, title, count line
 * and day picker, over a stack that shows either scrolling rows or a "No records found" page.
 * contents() turns the clinic provider's patients or appointments into row contents. It filters
 * them by the kind the title names and by the chosen day. rebuild() throws the old rows away,
 * makes new ones from those contents, and updates the subtitle and the stack. A row's Start
 * Consultation signal reaches startConsultation, which closes the dialog before pushing the
 * consultation page. The dialog's height follows the rows through an event filter on the list
 * widget and a capped sizeHint.
 */
#include "screens/shared/PatientsListDialog.h"

#include "AppContext.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "kit/Kit.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Pickers.h"
#include "theme/ScreenTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The accents of the four lists, and of an emergency.
constexpr QRgb patientsAccent = AppTheme::primary; // new patients, consulted
constexpr QRgb visitsAccent = AppTheme::secondary;
// Waiting and emergency colours come from the screen theme; the other two accents come from the
// app palette.
constexpr QRgb waitingAccent = ScreenTheme::PatientsList::waiting;
constexpr QRgb emergencyAccent = ScreenTheme::PatientsList::emergency;

// These bound what the date picker lets the user choose. They do not filter the list: only the
// picked day does.
const QDate firstPickableDay(2020, 1, 1);
const QDate lastPickableDay(2100, 1, 1);

// A scroll area that asks for all of its content's height; the dialog caps it.
class DialogFittingScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        // The frame is counted on both sides, so the area asks for the content's full height with
        // no scroll bar needed.
        const int f = 2 * frameWidth();
        // Without a content widget it falls back to QScrollArea's own hint.
        return widget() ? widget()->sizeHint() + QSize(f, f) : QScrollArea::sizeHint();
    }
};

// Doctor names often carry their title already; it is not doubled.
QString titledDoctorLine(const QString &name)
{
    // A name already starting with "Dr." is only cleaned. Any other name gets "Dr. " before its
    // isolated text, so a name starting "Dr" without the dot still gets the prefix.
    return name.startsWith(QLatin1String("Dr.")) ? DisplayText::cleaned(name) : QStringLiteral("Dr. ") + DisplayText::isolated(name);
}

bool isOnDay(const QDateTime &t, const std::optional<QDate> &day)
{
    // No chosen day matches every time. Otherwise the time is taken in local time before its date
    // is compared, so a stored UTC time near midnight may count for the neighbouring local day.
    return !day || t.toLocalTime().date() == *day;
}

bool isWaitingStatus(const QString &status)
{
    // These two statuses decide both the Waiting in Queue filter and whether a row gets Start
    // Consultation.
    return status == QLatin1String("pending") || status == QLatin1String("approved");
}

QString ageAndGenderLine(const PatientPtr &p)
{
    // A null patient gives an empty line, as for an appointment that came without its patient. Age
    // 34 gives "34 Y / " followed by the isolated gender.
    return p ? QString::number(p->age) + QStringLiteral(" Y / ") + DisplayText::isolated(p->gender) : QString();
}

// Servers store tokens as "#101" or as "101"; either reads "Token #101".
QString tokenStatusLine(const AppointmentPtr &a, bool withStatus)
{
    // Example: "#101" and "101" both give "Token #101". An empty token gives no token part at all.
    const bool marked = a->tokenNumber.startsWith(QLatin1Char('#'));
    // A visit booked here shows no token until the server's queue gives it one.
    QString line = a->tokenNumber.isEmpty() ? QString()
                                            : (marked ? QStringLiteral("Token ") : QStringLiteral("Token #")) + DisplayText::isolated(a->tokenNumber);
    // With the status, "Token #101  •  PENDING" results. When there is no token, "PENDING" stands
    // alone, because the separator follows only a token.
    if (withStatus)
        line += (line.isEmpty() ? QString() : QStringLiteral("  •  ")) + DisplayText::isolated(a->status.toUpper());
    return line;
}

} // namespace

void showPatientsListDialog(AppContext *ctx, const QString &title)
{
    // A null context, or a window without overlays, opens nothing and says nothing.
    OverlayHost *host = ctx ? ctx->overlays() : nullptr;
    if (!host)
        return;
    OverlayHost::Options options = OverlayHost::dialogOptions();
    // The dialog defaults are kept, with 16 px from the window's sides and 24 px from its top and
    // bottom.
    options.insets = QMargins(16, 24, 16, 24);
    // Not awaited: the dialog opens at once and nothing is answered.
    host->show<bool>(new PatientsListDialog(ctx, title), options);
}

// ---- PatientDialogRow ----

PatientDialogRow::PatientDialogRow(const Content &content, QWidget *parent) : QWidget(parent), c(content)
{
    // Each row is one line of avatar, three texts and badge. Below it comes either the address
    // strip or Start Consultation, never both: the strip needs a row without an appointment, the
    // button needs one with an appointment.
    setObjectName(QStringLiteral("patientDialogRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The avatar is a 36 px circle (its radius is half its side), tinted with the accent at alpha
    // 30 of 255, with the 20 px glyph centred in it.
    auto *avatar = new Kit::Card(this, 0);
    avatar->setColors(AppTheme::withAlpha(c.accent, 30), QColor());
    avatar->setRadius(18);
    avatar->setFixedSize(36, 36);
    avatar->column()->addWidget(new Kit::Glyph(c.icon, QColor::fromRgba(c.accent), 20, avatar), 0, Qt::AlignCenter);
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    // One line cut with an ellipsis instead of widening its row.
    auto *first = new Kit::ElidedLabel(c.title, AppTheme::strong.weighted(700), Kit::Tone::Normal, this);
    first->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->setObjectName(QStringLiteral("rowTitle"));
    auto *second = new Kit::Text(c.second, AppTheme::captionBody.weighted(500).colored(AppTheme::textMuted), this);
    second->setObjectName(QStringLiteral("rowSecond"));
    auto *third = new Kit::Text(c.third, AppTheme::captionBody.weighted(400).colored(AppTheme::textMuted), this);
    third->setObjectName(QStringLiteral("rowThird"));
    lines->addWidget(first);
    lines->addWidget(second);
    lines->addWidget(third);
    row->addLayout(lines, 1);
    // The badge sits in a pill of its own colour at alpha 30, aligned with the top of the row as
    // the avatar is.
    auto *badgeBox = new Kit::Card(this, 0);
    badgeBox->setColors(AppTheme::withAlpha(c.badgeColor, 30), QColor());
    badgeBox->setRadius(9);
    badgeBox->setPadding(8, 3);
    auto *badge = new Kit::Text(c.badge, AppTheme::badge.weighted(700).colored(c.badgeColor), badgeBox);
    badge->setObjectName(QStringLiteral("rowBadge"));
    badgeBox->column()->addWidget(badge);
    row->addWidget(badgeBox, 0, Qt::AlignTop);
    column->addLayout(row);

    // Only patient rows carry no appointment. An empty address leaves out the strip, and
    // addressStrip() then stays null.
    if (!c.appointment && !c.address.isEmpty()) {
        auto *stripCard = new Kit::Card(this, 0);
        stripCard->setColors(QColor::fromRgba(AppTheme::neutralSoft), QColor());
        stripCard->setRadius(8);
        stripCard->setPadding(10, 6);
        addressBox = stripCard;
        addressBox->setObjectName(QStringLiteral("addressStrip"));
        auto *strip = new QHBoxLayout;
        strip->setSpacing(6);
        strip->addWidget(new Kit::Glyph(QStringLiteral("location_on"), QColor::fromRgba(AppTheme::textMuted), 14, addressBox));
        auto *address = new Kit::ElidedLabel(DisplayText::cleaned(c.address), AppTheme::captionBody.colored(AppTheme::textSecondary), Kit::Tone::Normal,
                                             addressBox);
        // As with the title, a long address is elided within the strip instead of widening the
        // row.
        address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        strip->addWidget(address, 1);
        stripCard->column()->addLayout(strip);
        column->addWidget(addressBox);
    }
    // The status copied into Content decides here. consultButton() stays null on every other row.
    if (c.appointment && isWaitingStatus(c.status)) {
        auto *button = new Kit::Button(QStringLiteral("Start Consultation"), Kit::Button::Variant::Filled, this);
        button->setIconName(QStringLiteral("medical_services"), 16);
        consult = button;
        consult->setObjectName(QStringLiteral("startConsultation"));
        // The row only signals. The dialog decides what opening a consultation means, using the
        // appointment the row was built with.
        connect(consult, &QPushButton::clicked, this, [this] { emit consultRequested(c.appointment); });
        column->addWidget(consult);
    }
}

void PatientDialogRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(AppTheme::border), 1));
    p.setBrush(Qt::white);
    // The row paints its own white rounded card and 1 px border. The rect is inset by half a pixel
    // so the antialiased stroke lies inside the widget instead of being cut at its edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// ---- PatientsListDialog ----

void PatientsListDialog::openConsultation(AppContext *ctx, const AppointmentPtr &appointment)
{
    // ctx and its shell are used without checks, so a caller must pass a live context.
    ctx->shell()->open(Route::Consultation, {.appointment = appointment});
}

// The noun follows the title, and an unknown title gives an empty subtitle. Example: 3 visits with
// no day give "3 appointments today", and with 5 March chosen "3 appointments on 05 Mar". Only
// Today's Visits adds "today" when no day is picked.
QString PatientsListDialog::subtitleFor(const QString &title, int count, const std::optional<QDate> &day)
{
    QString noun;
    if (title == newPatients)
        noun = QStringLiteral(" registered patients");
    else if (title == todaysVisits)
        noun = QStringLiteral(" appointments");
    else if (title == waitingInQueue)
        noun = QStringLiteral(" patients in queue");
    else if (title == consultedToday)
        noun = QStringLiteral(" patients consulted");
    else
        return {};
    QString text = QString::number(count) + noun;
    if (day)
        text += QStringLiteral(" on ") + Format::enUs(day->startOfDay(), QStringLiteral("dd MMM"));
    else if (title == todaysVisits)
        text += QStringLiteral(" today");
    return text;
}

QString PatientsListDialog::assetFor(const QString &title)
{
    // An unknown title falls through to the patient picture, as New Patients does.
    if (title == todaysVisits)
        return QStringLiteral("assets/images/appoinment.jpeg");
    if (title == waitingInQueue)
        return QStringLiteral("assets/images/pending.jpeg");
    if (title == consultedToday)
        return QStringLiteral("assets/images/doctor-visit.png");
    return QStringLiteral("assets/images/patient.png");
}

QRgb PatientsListDialog::accentFor(const QString &title)
{
    // New Patients, Consulted Today and any unknown title share the primary accent.
    if (title == todaysVisits)
        return visitsAccent;
    if (title == waitingInQueue)
        return waitingAccent;
    return patientsAccent;
}

PatientsListDialog::PatientsListDialog(AppContext *context, const QString &title, QWidget *parent)
    : CardFrame(parent), ctx(context), cardTitle(title)
{
    setObjectName(QStringLiteral("patientsListDialog"));
    setBackground(Qt::white);
    setBorder(AppTheme::withAlpha(AppTheme::primary, 102), 1);
    setRadius(20);
    setShadow(QColor::fromRgba(AppTheme::popupShadow), 16, QPoint(0, 6));
    const QMargins sm = shadowMargins();
    // The maximum size includes the shadow margins, so the visible card itself is at most 500 by
    // 620.
    setMaximumSize(maxWidth + sm.left() + sm.right(), maxHeight + sm.top() + sm.bottom());

    auto *column = new QVBoxLayout(this);
    // Inside the outline; the card keeps the room for its shadow itself. The list stops short
    // of the rounded bottom corners, so its scroll bar stays inside the card.
    column->setContentsMargins(1, 1, 4, 14);
    column->setSpacing(0);

    column->addWidget(buildHeader(title));
    column->addWidget(buildBody(), 1);

    // The rows are filled from the provider once here. Later changes in the provider show only
    // after the next day choice.
    rebuild();
}

// The list's picture, its title in its accent, the count line and the day picker.
QWidget *PatientsListDialog::buildHeader(const QString &title)
{
    const QRgb accent = accentFor(title);
    auto *headerCard = new Kit::Card(this, 0);
    headerCard->setColors(AppTheme::withAlpha(accent, 22), QColor());
    // Only the top corners are rounded, at 19: one less than the card's radius of 20, matching the
    // 1 px inset of the layout.
    headerCard->setRadii(19, 19, 0, 0);
    header = headerCard;
    header->setObjectName(QStringLiteral("patientsListHeader"));
    auto *headerRow = new QHBoxLayout;
    headerCard->column()->addLayout(headerRow);
    headerRow->setContentsMargins(16, 14, 14, 14);
    headerRow->setSpacing(12);
    auto *image = new QLabel(header);
    image->setFixedSize(38, 38);
    image->setAlignment(Qt::AlignCenter);
    // The picture is read from the resources (the ":/" prefix) at 38 px, scaled for the screen's
    // pixel ratio.
    const QPixmap pm = Pictures::pixmap(QStringLiteral(":/") + assetFor(title), QSize(38, 38), image->devicePixelRatioF());
    // A missing or unreadable picture shows a broken_image icon in the list's accent in its place.
    image->setPixmap(pm.isNull() ? Icons::pixmap(QStringLiteral("broken_image"), QColor::fromRgba(accent), 38) : pm);
    headerRow->addWidget(image);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new Kit::Text(title, AppTheme::dialogTitle.weighted(700).colored(accent), header));
    subtitleLabel = new Kit::Text(QString(), AppTheme::smallBody.weighted(500).colored(AppTheme::textSecondary), header);
    subtitleLabel->setObjectName(QStringLiteral("patientsListSubtitle"));
    titles->addWidget(subtitleLabel);
    headerRow->addLayout(titles, 1);
    auto *calendarButton = new Kit::Button(QString(), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Neutral, header);
    calendarButton->setSize(Kit::Button::Size::Small);
    calendarButton->setIconName(QStringLiteral("calendar_month"), 20);
    calendarButton->setIcon(Icons::icon(QStringLiteral("calendar_month"), QColor::fromRgba(accent), 20));
    calendar = calendarButton;
    calendar->setObjectName(QStringLiteral("patientsListCalendar"));
    calendar->setToolTip(QStringLiteral("Choose a day"));
    calendar->setFixedSize(40, 40);
    // The task pickDay returns is not awaited here. A picked day reaches the list through
    // setChosenDay.
    connect(calendar, &QPushButton::clicked, this, [this] { pickDay(); });
    headerRow->addWidget(calendar, 0, Qt::AlignVCenter);

    return header;
}

// The rows, scrolling, or "No records found" in their place.
QWidget *PatientsListDialog::buildBody()
{
    body = new QStackedWidget(this);
    scroll = new DialogFittingScroll(body);
    // Resizable, so the list widget always takes the viewport's width and the rows can elide their
    // text.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("kitScroll", true);
    // The viewport paints no background, so the card's white shows through behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    listWidget = new QWidget(scroll);
    listWidget->setObjectName(QStringLiteral("patientsListRows"));
    listLayout = new QVBoxLayout(listWidget);
    listLayout->setContentsMargins(14, 14, 14, 14);
    listLayout->setSpacing(10);
    // The trailing stretch keeps the rows packed at the top. rebuild inserts every row before it.
    listLayout->addStretch(1);
    scroll->setWidget(listWidget);
    // The rows settle their heights once styled; the dialog then takes the height they need.
    listWidget->installEventFilter(this);
    body->addWidget(scroll);

    // The empty page is the stack's second page, shown by rebuild whenever contents() yields
    // nothing.
    empty = new QWidget(body);
    empty->setObjectName(QStringLiteral("patientsListEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(24, 32, 24, 32);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new Kit::Glyph(QStringLiteral("inbox"), QColor::fromRgba(ScreenTheme::PatientsList::emptyIcon), 48, empty), 0,
        Qt::AlignHCenter);
    auto *none = new Kit::Text(QStringLiteral("No records found"),
                               AppTheme::cardTitle.weighted(700).colored(AppTheme::textPrimary), empty);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    auto *nothing = new Kit::Text(QStringLiteral("Nothing to display in this category."),
                                  AppTheme::smallBody.weighted(400).colored(AppTheme::textMuted), empty);
    nothing->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(nothing);
    emptyColumn->addStretch(1);
    body->addWidget(empty);
    return body;
}

QString PatientsListDialog::subtitle() const { return subtitleLabel->text(); }

void PatientsListDialog::setChosenDay(const QDate &d)
{
    // Setting a day always rebuilds the rows, even when the day is unchanged. This path never
    // returns the day to none.
    day = d;
    rebuild();
}

QList<PatientDialogRow::Content> PatientsListDialog::contents() const
{
    QList<PatientDialogRow::Content> out;
    // The provider's current lists are read on every call; nothing is cached between rebuilds.
    ClinicProvider *clinic = ctx->clinic();
    if (cardTitle == newPatients) {
        for (const PatientPtr &p : clinic->patients()) {
            if (!p || !isOnDay(p->registeredOn, day))
                continue;
            // Patient rows use the primary colour for both accent and badge. The badge shows the
            // cleaned mobile number, the third line shows age and gender, the address feeds the
            // strip, and there is no appointment.
            out.append({patientsAccent, patientsAccent, DisplayText::cleaned(p->mobile), QStringLiteral("person"),
                        DisplayText::cleaned(p->name), QStringLiteral("UHID: ") + DisplayText::isolated(p->uhid), ageAndGenderLine(p),
                        DisplayText::cleaned(p->address), nullptr, QString()});
        }
        return out;
    }
    const bool visits = cardTitle == todaysVisits;
    const bool waiting = cardTitle == waitingInQueue;
    const bool consulted = cardTitle == consultedToday;
    // Any other title gives no rows, so the empty page shows.
    if (!visits && !waiting && !consulted)
        return out;
    // Appointments are filtered by day first, then by status for the queue and consulted lists.
    // Today's Visits takes every status.
    for (const AppointmentPtr &a : clinic->appointments()) {
        if (!a || !isOnDay(a->appointmentTime, day))
            continue;
        if (waiting && !isWaitingStatus(a->status))
            continue;
        if (consulted && a->status != QLatin1String("consulted"))
            continue;
        // An appointment without its patient shows an empty name.
        const QString name = DisplayText::cleaned(a->patient ? a->patient->name : QString());
        // The icon, lines, badge and badge colour (0 here) are filled per list below. Every branch
        // overwrites them.
        PatientDialogRow::Content c{accentFor(cardTitle), 0, QString(), QString(), name, QString(), QString(),
                                    QString(), a, a->status};
        if (visits) {
            c.icon = QStringLiteral("calendar_today");
            c.second = tokenStatusLine(a, true);
            c.third = titledDoctorLine(a->doctorName);
            // An emergency replaces the badge text and colour in the visits and queue lists.
            // Consulted Today never marks it.
            c.badge = a->isEmergency ? QStringLiteral("🚨 EMERGENCY") : QStringLiteral("REGULAR");
            c.badgeColor = a->isEmergency ? emergencyAccent : visitsAccent;
        } else if (waiting) {
            c.icon = QStringLiteral("hourglass_empty");
            c.second = tokenStatusLine(a, true);
            c.third = ageAndGenderLine(a->patient);
            c.badge = a->isEmergency ? QStringLiteral("🚨 EMERGENCY") : QStringLiteral("IN QUEUE");
            c.badgeColor = a->isEmergency ? emergencyAccent : waitingAccent;
        } else {
            c.icon = QStringLiteral("check_circle");
            // Consulted rows show the token without the status, since that status is always
            // "consulted" in this list.
            c.second = tokenStatusLine(a, false);
            c.third = titledDoctorLine(a->doctorName);
            c.badge = QStringLiteral("✓ CONSULTED");
            c.badgeColor = patientsAccent;
        }
        out.append(c);
    }
    return out;
}

void PatientsListDialog::rebuild()
{
    // Deleting the old row widgets also takes them out of listLayout, so only the stretch remains
    // before the new rows go in.
    qDeleteAll(rowWidgets);
    rowWidgets.clear();
    const QList<PatientDialogRow::Content> all = contents();
    for (const PatientDialogRow::Content &c : all) {
        auto *row = new PatientDialogRow(c, listWidget);
        // Each new row's Start Consultation is routed to this dialog.
        connect(row, &PatientDialogRow::consultRequested, this, &PatientsListDialog::startConsultation);
        // The index is the count of rows so far, so every row goes in before the stretch, in the
        // order contents() gave.
        listLayout->insertWidget(int(rowWidgets.size()), row);
        rowWidgets.append(row);
    }
    subtitleLabel->setText(subtitleFor(cardTitle, int(all.size()), day));
    // The static_cast gives both branches of the conditional one type.
    body->setCurrentWidget(all.isEmpty() ? empty : static_cast<QWidget *>(scroll));
    // Scrolling returns to the top, since a new day's list replaces the old one.
    scroll->verticalScrollBar()->setValue(0);
    // The parent layout is asked to read sizeHint again, so the dialog's height follows the new
    // rows.
    updateGeometry();
}

QSize PatientsListDialog::sizeHint() const
{
    // As tall as the rows need, up to the dialog's largest height.
    ensurePolished();
    const QMargins sm = shadowMargins();
    // Example: rows needing 900 px are capped at 620 plus the shadow's top and bottom margins, and
    // the list then scrolls. Fewer rows give a shorter dialog.
    const int h = qMin(CardFrame::sizeHint().height(), maxHeight + sm.top() + sm.bottom());
    // The width is always the largest width, whatever the rows want.
    return QSize(maxWidth + sm.left() + sm.right(), h);
}

bool PatientsListDialog::eventFilter(QObject *watched, QEvent *event)
{
    // When the list widget asks for a new layout (rows added or restyled), the dialog's own layout
    // is invalidated. Its size hint, fed by DialogFittingScroll, then follows the rows' new
    // height. The event still goes on to the base filter.
    if (watched == listWidget && event->type() == QEvent::LayoutRequest && layout())
        layout()->invalidate();
    return CardFrame::eventFilter(watched, event);
}

QCoro::Task<> PatientsListDialog::pickDay()
{
    // ctx is used without a null check. A window without overlays opens no picker.
    OverlayHost *host = ctx->overlays();
    if (!host)
        co_return;
    // The dialog may close while the picker is open. The QPointer tells, after the await, whether
    // it still exists.
    QPointer<PatientsListDialog> self(this);
    // Named task and arguments: GCC 12 destroys temporaries of a co_await twice.
    const QDate initial = day.value_or(QDate::currentDate());
    const PickerStyle style;
    // The picker opens at the chosen day, or at today when none is chosen.
    auto picking = Pickers::pickDate(host, initial, firstPickableDay, lastPickableDay, style);
    const std::optional<QDate> picked = co_await std::move(picking);
    // A cancel (no date) or a dialog already deleted changes nothing.
    if (!self || !picked)
        co_return;
    self->setChosenDay(*picked);
}

void PatientsListDialog::startConsultation(const AppointmentPtr &appointment)
{
    // ctx is copied into a local before closeDialog, since closing may delete this dialog and its
    // members. The consultation then opens with the copy.
    AppContext *context = ctx;
    OverlayHost::closeDialog(this);
    openConsultation(context, appointment);
}
