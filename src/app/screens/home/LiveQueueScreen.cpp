/*
 * Builds the live token queue page from four stacked parts: a header with the branch title and
 * search field, a two-tab bar, a card list, and a "Notify Next" button. rebuild is the one refresh
 * path. It runs on construction, on each search edit, on each clinic change and on each tab
 * selection. It splits the clinic's appointments into waiting and in-cabin lists, filters the
 * current tab by the search, numbers the cards and feeds the row model. callToCabin is the only
 * write: it approves a visit through the clinic provider and keeps the visit's id in the calling
 * set until the answer arrives, then rebuilds and posts a notice.
 */
#include "screens/home/LiveQueueScreen.h"

#include "kit/Controls.h"
#include "kit/Notice.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/RowList.h"
#include "kit/TabBar.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "theme/DashboardTheme.h"
#include "toolkit/Icons.h"
#include "widgets/StatusBadge.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

namespace {

namespace D = DashboardTheme;

// How long a cabin notice stays up; both the success and the failure notice in callToCabin use it.
constexpr int cabinAlertMs = 3000;
// Shown when the server rejects an approval without a message of its own.
const QString queueApproveFailed = QStringLiteral("Could not approve appointment.");

// An appointment without a patient record gives an empty name, so the notice text is still built.
QString patientName(const AppointmentPtr &a) { return a->patient ? a->patient->name : QString(); }

} // namespace

namespace {

// index is the 0-based place of the card in the shown, filtered list and is rendered through
// position(), so index 0 reads "01". An emergency visit changes the disc colours, the name colour,
// the side pill, the background and the border.
Kit::CardFace liveQueueCard(const AppointmentPtr &a, int index)
{
    Kit::CardFace face;
    // A default Patient stands in when the record is absent, so every field below renders empty.
    const Patient none;
    const Patient &p = a->patient ? *a->patient : none;
    const QColor ink = AppTheme::color(D::discInk);
    // The disc shows the label and the two-digit position; its two fill colours switch on
    // isEmergency.
    face.token = Kit::CardToken{QStringLiteral("TKN"),
                                LiveQueueScreen::position(index),
                                ink,
                                ink,
                                AppTheme::color(a->isEmergency ? D::emergencyDiscStart : D::discStart),
                                AppTheme::color(a->isEmergency ? D::emergencyDisc : D::discEnd),
                                {},
                                true};
    Kit::CardLine name{DisplayText::cleaned(p.name), AppTheme::strong};
    if (a->isEmergency)
        name.color = AppTheme::color(D::emergencyName);
    face.lines = {name};
    face.info = {{QStringLiteral("person"), QString::number(p.age) + QStringLiteral(" Y / ") + DisplayText::isolated(p.gender)},
                 {QStringLiteral("badge"), QStringLiteral("UHID: ") + DisplayText::isolated(p.uhid)},
                 {QStringLiteral("schedule"), Format::time12h(a->appointmentTime)}};
    // A visit booked here has no token until the server's queue gives it one.
    if (!a->tokenNumber.isEmpty())
        face.info.append({QStringLiteral("sell"), QStringLiteral("Ref: ") + DisplayText::isolated(a->tokenNumber)});
    if (a->isEmergency) {
        const StatusBadge::Look look = StatusBadge::lookFor(QStringLiteral("Emergency"), true);
        face.sidePill = Kit::PillFace{look.label, AppTheme::color(look.text), AppTheme::color(look.background)};
        face.background = AppTheme::color(D::emergencyBackground);
        face.border = AppTheme::color(D::emergencyBorder);
        face.borderWidth = 1.5;
    } else {
        face.border = AppTheme::color(D::cardBorder);
    }
    face.actionsBeside = true;
    face.actionsDivider = true;
    face.chevron = true;
    face.chevronIcon = QStringLiteral("arrow_forward_ios");
    // This is the card's only action. The actionClicked handler ignores the action key, so
    // pressing it calls the patient to the cabin.
    Kit::RowAction notifyAction{QStringLiteral("notify"), QStringLiteral("Notify"), Kit::Button::Variant::Text,
                                Kit::Button::ButtonTone::Primary, QStringLiteral("chat")};
    notifyAction.color = AppTheme::color(D::whatsAppText);
    notifyAction.fill = AppTheme::color(D::whatsAppTint);
    face.actions = {notifyAction};
    return face;
}

} // namespace

LiveQueueScreen::LiveQueueScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("Live Token Queue")), Body::Fixed, parent)
{
    // rebuild reads title, tabs, field, model and notifyNext, so every widget must exist before
    // the first call below.
    setObjectName(QStringLiteral("LiveQueueScreen"));
    setShowsStaleNotice();
    setMaxContentWidth(950);
    QVBoxLayout *page = contentLayout();
    page->setSpacing(14);
    page->addWidget(buildHeader());
    page->addWidget(buildTabs());
    // The card list takes stretch 1, so it gets the leftover height between the tabs and the
    // button.
    page->addWidget(buildCards(), 1);
    page->addWidget(buildNotifyNext());
    // Each keystroke refilters and renumbers the cards through rebuild.
    connect(field, &QLineEdit::textChanged, this, &LiveQueueScreen::rebuild);
    connect(ctx->clinic(), &ClinicProvider::changed, this, &LiveQueueScreen::rebuild);
    // Fills the page once, before any clinic change arrives.
    rebuild();
}

// The title, the line under it and the search.
QWidget *LiveQueueScreen::buildHeader()
{
    auto *head = new Kit::Card(content(), 18);
    head->setObjectName(QStringLiteral("queueHeader"));
    auto *headRow = new QHBoxLayout;
    headRow->setSpacing(12);
    auto *ticket = new Kit::Glyph(QStringLiteral("confirmation_number"), AppTheme::color(AppTheme::primary), 28, head);
    headRow->addWidget(ticket, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Left empty here; rebuild writes the branch name into it.
    title = new Kit::Text(QString(), AppTheme::cardTitle, head);
    title->setWordWrap(true);
    titles->addWidget(title);
    auto *line = new Kit::Text(QStringLiteral("Real-time token status, waiting list, in-cabin consultations & instant WhatsApp alerts"),
                               AppTheme::smallBody, Kit::Tone::Muted, head);
    line->setWordWrap(true);
    titles->addWidget(line);
    headRow->addLayout(titles, 1);
    head->column()->addLayout(headRow);
    field = new QLineEdit(head);
    field->setObjectName(QStringLiteral("queueSearch"));
    field->setPlaceholderText(QStringLiteral("Search token, patient name or mobile..."));
    field->setAccessibleName(QStringLiteral("Search the queue"));
    field->setClearButtonEnabled(true);
    field->addAction(Icons::icon(QStringLiteral("search"), AppTheme::color(AppTheme::textMuted), 18), QLineEdit::LeadingPosition);
    head->column()->addSpacing(6);
    head->column()->addWidget(field);
    return head;
}

QWidget *LiveQueueScreen::buildTabs()
{
    auto *tabBar = new Kit::Card(content(), 0);
    tabs = new Kit::TabBar(tabBar);
    tabs->setTinted(true);
    // The labels are filled in by rebuild with their counts. The tabs are added in the order of
    // the Tab enum (Waiting 0, InCabin 1), because rebuild and selectTab use the enum values as
    // tab indexes.
    tabs->addTab(QString(), AppTheme::color(D::waitingTab))->setObjectName(QStringLiteral("waitingTab"));
    tabs->addTab(QString(), AppTheme::color(D::cabinTab))->setObjectName(QStringLiteral("cabinTab"));
    connect(tabs, &Kit::TabBar::currentChanged, this, &LiveQueueScreen::selectTab);
    tabBar->column()->addWidget(tabs);
    return tabBar;
}

// The tab's patients: a card opens the visit, its button calls the patient to the cabin.
QWidget *LiveQueueScreen::buildCards()
{
    rows = new Kit::RowList(Kit::RowList::Mode::Cards, content());
    rows->setObjectName(QStringLiteral("queueCards"));
    rows->setCardSpacing(10);
    rows->setSelectable(false);
    // Rows are keyed by appointment id, which is what runBusy and setRowBusy use to find a row.
    model = new Kit::RowModel<AppointmentPtr>([](const AppointmentPtr &a) { return a->id; }, rows);
    // The position comes from the positions map that rebuild fills before setRows. An id missing
    // from it gets value()'s default 0 and reads "01".
    model->setCard([this](const AppointmentPtr &a) { return liveQueueCard(a, positions.value(a->id)); });
    rows->setModel(model);
    connect(rows, &Kit::RowList::actionClicked, this, [this](int row, const QString &) {
        // A row index from a list that has since been rebuilt is dropped.
        if (row < 0 || row >= model->size())
            return;
        const AppointmentPtr a = model->at(row);
        // Called already (by "Notify Next"): one call per patient.
        if (calling.contains(a->id))
            return;
        // next is false, so a successful call shows the "Cabin Alert sent to" wording.
        rows->runBusy(a->id, [this, a]() { return callToCabin(a, false); });
    });
    // A plain click on the view and the list's own activated signal both lead to openCard with the
    // row index.
    connect(rows->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { openCard(index.row()); });
    connect(rows, &Kit::RowList::activated, this, &LiveQueueScreen::openCard);
    return rows;
}

QWidget *LiveQueueScreen::buildNotifyNext()
{
    notifyNext = new Kit::Button(QStringLiteral("Notify Next Waiting Patient on WhatsApp"), Kit::Button::Variant::Filled,
                                 Kit::Button::ButtonTone::Call, content());
    notifyNext->setObjectName(QStringLiteral("notifyNext"));
    notifyNext->setIconName(QStringLiteral("send"));
    notifyNext->setSize(Kit::Button::Size::Large);
    // On a narrow window its long label is cut rather than holding the window wide.
    QSizePolicy shrinks = notifyNext->sizePolicy();
    // Preferred lets the layout shrink the button below its size hint.
    shrinks.setHorizontalPolicy(QSizePolicy::Preferred);
    notifyNext->setSizePolicy(shrinks);
    // One press, one call: the button waits for its answer.
    notifyNext->setAction([this]() -> QCoro::Task<> {
        // The first waiting patient, whatever the search hides.
        for (const AppointmentPtr &a : context()->clinic()->appointments())
            if (a && a->isPending())
                return callToCabin(a, true);
        // When nobody is pending, an already finished task is returned, because the action must
        // always give back a Task.
        return []() -> QCoro::Task<> { co_return; }();
    });
    return notifyNext;
}

// Example: the search "  AB " becomes "ab" and keeps a patient named "Abel" or a token containing
// "ab". The mobile is matched as stored, without lower-casing.
QList<AppointmentPtr> LiveQueueScreen::filtered(const QList<AppointmentPtr> &list, const QString &search)
{
    const QString query = search.toLower().trimmed();
    // An empty or whitespace-only query returns the list untouched, null entries included. The
    // matching path below skips null entries.
    if (query.isEmpty())
        return list;
    QList<AppointmentPtr> kept;
    for (const AppointmentPtr &a : list) {
        if (!a)
            continue;
        const Patient none;
        const Patient &p = a->patient ? *a->patient : none;
        if (p.name.toLower().contains(query) || a->tokenNumber.toLower().contains(query) || p.mobile.contains(query)
            || p.uhid.toLower().contains(query))
            kept << a;
    }
    return kept;
}

// Field width 2 with '0' fill is a minimum: index 0 gives "01", 8 gives "09" and 99 gives "100".
QString LiveQueueScreen::position(int index) { return QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0')); }

QAbstractButton *LiveQueueScreen::tabButton(int index) const { return tabs->tab(index); }

void LiveQueueScreen::selectTab(int index)
{
    // Any index other than InCabin falls back to Waiting.
    tab = index == InCabin ? InCabin : Waiting;
    rebuild();
}

QList<AppointmentPtr> LiveQueueScreen::shown() const { return model->rows(); }

void LiveQueueScreen::rebuild()
{
    // Without a context or clinic, nothing on the page is updated.
    ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    if (!clinic)
        return;
    QList<AppointmentPtr> waiting, cabin;
    for (const AppointmentPtr &a : clinic->appointments()) {
        if (!a)
            continue;
        // A patient being called stays where the press was until the server's outcome is in,
        // so the next card does not slide in under the pointer.
        if (a->status == QLatin1String("pending") || calling.contains(a->id))
            waiting << a;
        else if (a->status == QLatin1String("approved"))
            cabin << a;
    }
    // With no active branch, the title ends with an empty name.
    const QString branch = clinic->activeBranch() ? clinic->activeBranch()->name : QString();
    title->setText(QStringLiteral("Live Token Queue Management - ") + DisplayText::isolated(branch));
    // The counts in the tab labels are taken before the search filter; the cards below are taken
    // after it.
    tabs->setTabText(Waiting, QStringLiteral("Waiting Patients (") + QString::number(waiting.size()) + QStringLiteral(")"));
    tabs->setTabText(InCabin, QStringLiteral("In Cabin (") + QString::number(cabin.size()) + QStringLiteral(")"));
    tabs->setCurrent(tab);
    const QList<AppointmentPtr> list = filtered(tab == Waiting ? waiting : cabin, field->text());
    // The position is part of the card: a new filter renumbers it.
    positions.clear();
    for (int i = 0; i < list.size(); ++i)
        positions.insert(list.at(i)->id, i);
    model->setRows(list);
    rows->setEmptyState(QStringLiteral("hourglass_empty"),
                        tab == Waiting ? QStringLiteral("No waiting patients in queue") : QStringLiteral("No patient currently in cabin"),
                        QStringLiteral("All consultations for this view are caught up."));
    // The button hides on the cabin tab and when nothing waits. Patients being called count as
    // waiting.
    notifyNext->setVisible(tab == Waiting && !waiting.isEmpty());
}

void LiveQueueScreen::openCard(int row)
{
    // A stale row, or a page without a context or shell, opens nothing.
    if (row < 0 || row >= model->size() || !context() || !context()->shell())
        return;
    const AppointmentPtr a = model->at(row);
    // Reception opens the patient's profile instead of the visit. An appointment without a patient
    // record opens nothing for that role.
    if (context()->clinic()->currentRole() == QLatin1String("reception")) {
        if (a->patient)
            context()->shell()->open(Route::PatientProfile, {.patient = a->patient});
        return;
    }
    // Every other role opens the consultation for the visit itself.
    context()->shell()->open(Route::Consultation, {.appointment = a});
}

QCoro::Task<> LiveQueueScreen::callToCabin(AppointmentPtr appointment, bool next)
{
    // The QPointer shows after the await whether the page was destroyed while the request ran.
    QPointer<LiveQueueScreen> self(this);
    // Name, token and id are taken before the await, so the notice names the patient as they were
    // at the press.
    const QString name = DisplayText::isolated(patientName(appointment));
    const QString token = DisplayText::isolated(appointment->tokenNumber);
    const QString id = appointment->id;
    // Adding the id before the request keeps the row on the Waiting tab and makes the card handler
    // drop a second press.
    calling.insert(id);
    rows->setRowBusy(id, true);
    auto call = context()->clinic()->approveAppointment(id);
    const WriteResult result = co_await std::move(call);
    // If the page or its context is gone, nothing is touched after the await.
    if (!self || !context())
        co_return;
    // The busy mark is cleared before rebuild, so the row can move to In Cabin once the provider
    // reports it approved.
    calling.remove(id);
    rows->setRowBusy(id, false);
    rebuild();
    if (result.accepted) {
        // The fallback wording depends on where the call came from: "called to cabin" for Notify
        // Next, "Cabin Alert sent to" for a card.
        const QString fallback = next ? QStringLiteral("\U0001F6A8 WhatsApp Alert: ") + name + QStringLiteral(" (") + token
                                            + QStringLiteral(") called to cabin!")
                                      : QStringLiteral("\U0001F6A8 WhatsApp Cabin Alert sent to ") + name + QStringLiteral(" (") + token
                                            + QStringLiteral(")");
        Kit::Notice called;
        // The server's own message is preferred; the fallback is used only when it gives none.
        called.text = DisplayText::cleaned(result.messageOr(fallback));
        called.tone = Kit::Tone::Success;
        called.durationMs = cabinAlertMs;
        called.fill = AppTheme::color(D::callGreen);
        notify(called);
    } else {
        // The failure notice uses the server's message if one came, else the fixed text, and stays
        // up for the same time as the success notice.
        notify(DisplayText::cleaned(result.messageOr(queueApproveFailed)), Kit::Tone::Error, cabinAlertMs);
    }
}
