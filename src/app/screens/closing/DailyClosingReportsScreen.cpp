/*
 * A page where staff review submitted daily closings filtered by branch and day, where an admin
 * approves or resets them, and where one day's breakdowns appear once a single branch and a day
 * are both chosen. Every filter change ends in doFilter. doFilter numbers each run so that only
 * the newest run's result is shown; it fetches the reports from the ClosingStore, then fetches or
 * clears that day's details. rebuild redraws from the store: loading while isBusy() holds,
 * otherwise the prompt, failure, empty or filled list, plus the breakdown cards. Store and clinic
 * changes also call rebuild. Approve and reset set the writing flag, await the store, report the
 * outcome and run the filter again when it succeeds.
 */
#include "screens/closing/DailyClosingReportsScreen.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/Divider.h"
#include "kit/FilterBar.h"
#include "kit/FormField.h"
#include "kit/Text.h"
#include "models/Branch.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "providers/ClosingStore.h"
#include "screens/closing/ClosingParts.h"
#include "theme/AppTheme.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/OverlayHost.h"
#include "theme/ScreenTheme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {


// These names fill the staff filter; picking one only stores it and runs the filter again.
const QStringList staffChoices{u"All Staff"_s, u"Doctor User"_s, u"Reception User"_s, u"Pharmacy User"_s, u"Admin User"_s};
// Used both as the dialog's maximum width and as its size-hint width.
constexpr int approveDialogWidth = 440;

// Puts the muted label on the left and, after a stretch, the value on the right; the value's style
// defaults to labelStrong.
QHBoxLayout *summaryLine(QWidget *parent, const QString &label, const QString &value,
                         const AppTheme::TextStyle &valueStyle = AppTheme::labelStrong)
{
    auto *line = new QHBoxLayout;
    line->addWidget(new Kit::Text(label, AppTheme::label, Kit::Tone::Muted, parent));
    line->addStretch(1);
    auto *v = new Kit::Text(value, valueStyle, parent);
    v->setObjectName(u"summaryValue"_s);
    line->addWidget(v);
    return line;
}

} // namespace

// A coloured band holds the title, the branch and a close tap. Below it sit the report's summary,
// the optional notes, a hidden failure line and the confirm button.
ApproveClosingDialog::ApproveClosingDialog(const ClosingReport &report, QWidget *parent) : Kit::Card(parent, 0)
{
    setObjectName(u"approveClosingDialog"_s);
    setMaximumWidth(approveDialogWidth);
    column()->setSpacing(0);

    auto *band = new Kit::Card(this, 18);
    band->setColors(AppTheme::color(ScreenTheme::Closing::approveBand), QColor());
    auto *bandRow = new QHBoxLayout;
    bandRow->setSpacing(12);
    bandRow->addWidget(new Kit::Glyph(u"verified"_s, Qt::white, 30, band), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new Kit::Text(u"Verify & Approve Closing"_s, AppTheme::dialogTitle, band);
    title->setColor(Qt::white);
    titles->addWidget(title);
    // A report without a branch name shows "Main Branch".
    auto *branchLine = new Kit::Text(report.branchName.isEmpty() ? u"Main Branch"_s : report.branchName,
                                     AppTheme::smallBody, band);
    branchLine->setObjectName(u"approveBranch"_s);
    branchLine->setColor(Qt::white);
    titles->addWidget(branchLine);
    bandRow->addLayout(titles, 1);
    close = new Kit::TapArea(band, 4);
    close->setObjectName(u"approveClose"_s);
    close->setLook(Kit::Card::Look::Clear);
    close->column()->addWidget(new Kit::Glyph(u"close"_s, Qt::white, 20, close));
    close->setToolTip(u"Close"_s);
    bandRow->addWidget(close, 0, Qt::AlignTop);
    band->column()->addLayout(bandRow);
    column()->addWidget(band);

    auto *body = new QWidget(this);
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(20, 18, 20, 20);
    col->setSpacing(12);
    auto *summary = new Kit::Card(body, 14);
    summary->setLook(Kit::Card::Look::Inset);
    summary->setSpacing(8);
    summary->column()->addLayout(summaryLine(summary, u"Report Date:"_s, report.formattedReportDate));
    summary->column()->addLayout(summaryLine(summary, u"Cash Collection:"_s, ClosingParts::listMoney(report.cashCollection)));
    summary->column()->addLayout(
        summaryLine(summary, u"Online Collection:"_s, ClosingParts::listMoney(report.onlineCollection)));
    summary->column()->addWidget(new Kit::Divider(Qt::Horizontal, summary));
    summary->column()->addLayout(
        summaryLine(summary, u"Total Collection:"_s, ClosingParts::listMoney(report.totalAmount), AppTheme::amount));
    col->addWidget(summary);
    col->addWidget(new Kit::Text(u"ADMIN VERIFICATION NOTES (OPTIONAL)"_s, AppTheme::caption, body));
    notes = new QPlainTextEdit(body);
    notes->setObjectName(u"approveNotes"_s);
    notes->setPlaceholderText(u"e.g. Cash verified in locker, accounts reconciled."_s);
    // Tab moves focus to the next control instead of typing a tab into the notes.
    notes->setTabChangesFocus(true);
    Kit::limitLength(notes, Kit::Limits::notes);
    // Fits three lines plus 26 px; with a line spacing of 17 px the box is 77 px tall.
    notes->setFixedHeight(3 * notes->fontMetrics().lineSpacing() + 26);
    col->addWidget(notes);
    failureLine = new Kit::Text(QString(), AppTheme::smallBody, body);
    failureLine->setObjectName(u"approveFailure"_s);
    failureLine->setWordWrap(true);
    failureLine->setColor(Kit::toneColor(Kit::Tone::Error));
    // Stays hidden until restore passes in a failure text.
    failureLine->hide();
    col->addWidget(failureLine);
    confirm = new Kit::Button(u"Confirm & Approve Closing"_s, Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Primary,
                              body);
    confirm->setObjectName(u"approveConfirm"_s);
    confirm->setIconName(u"check_circle"_s);
    confirm->setSize(Kit::Button::Size::Large);
    col->addWidget(confirm);
    column()->addWidget(body);

    // Closing without a value gives the awaiting openApproveDialog no notes, so it stops.
    connect(close, &Kit::TapArea::clicked, this, [this] { OverlayHost::closeDialog(this); });
    // Confirm closes the dialog with the trimmed notes as its result; empty notes still count as a
    // confirmation.
    connect(confirm, &QPushButton::clicked, this,
            [this] { OverlayHost::closeDialog(this, std::any(notes->toPlainText().trimmed())); });
}

// Lets a reopened dialog show the notes typed before and the last failure; an empty failure keeps
// the line hidden.
void ApproveClosingDialog::restore(const QString &typedNotes, const QString &failure)
{
    notes->setPlainText(typedNotes);
    failureLine->setText(failure);
    failureLine->setVisible(!failure.isEmpty());
}

// The width is held at 440 while the height comes from the card's own hint.
QSize ApproveClosingDialog::sizeHint() const { return QSize(approveDialogWidth, Kit::Card::sizeHint().height()); }

// Without a ClosingStore, the filter runs and rebuilds return at once, so the page stays as built.
DailyClosingReportsScreen::DailyClosingReportsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::plain(u"Daily Closing Reports"_s), Body::Scroll, parent)
{
    setObjectName(u"DailyClosingReportsScreen"_s);
    setContentSpacing(20);
    closing = ctx ? ctx->store<ClosingStore>() : nullptr;
    if (closing)
        connect(closing, &Store::changed, this, [this] { rebuild(); });
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr) {
        connect(clinic, &ClinicProvider::changed, this, [this] { rebuild(); });
        // A switch of the active branch moves the branch filter and runs it again.
        connect(clinic, &ClinicProvider::activeBranchChanged, this, &DailyClosingReportsScreen::followActiveBranch);
    }

    contentLayout()->addWidget(buildFilters());
    contentLayout()->addWidget(buildReportList());
    buildBreakdowns();
    contentLayout()->addStretch(1);
    // With no filter run yet, rebuild shows the "Select Date and tap Filter" prompt.
    rebuild();
}

// The heading, and branch, staff, day and "Filter", wrapping when narrow.
QWidget *DailyClosingReportsScreen::buildFilters()
{
    auto *bar = new Kit::FilterBar(content());
    bar->setObjectName(u"reportsHeader"_s);
    bar->setHeading(u"Daily Closing Reports Verification"_s,
                    u"Verify submitted end-of-day revenue, cash & online balances, and approve clinic closing"_s);
    // Holds only allBranches until onFirstShown fills in the clinic's branches.
    branchCombo = bar->addChoice({allBranches}, 180);
    branchCombo->setObjectName(u"branchFilter"_s);
    staffCombo = bar->addChoice(staffChoices, 160);
    staffCombo->setObjectName(u"staffFilter"_s);
    dateField = bar->addDate(context() ? context()->overlays() : nullptr, QDate(), {}, 170);
    dateField->setObjectName(u"reportsDateBox"_s);
    dateField->setRange(QDate(2025, 1, 1), QDate(2030, 1, 1));
    dateField->setFormat(u"dd MMM yyyy"_s);
    dateField->setPlaceholder(u"All Dates"_s);
    dateField->setClearable(true);
    filterBtn = bar->addApply(u"Filter"_s);
    filterBtn->setObjectName(u"filterButton"_s);
    connect(branchCombo, &QComboBox::textActivated, this, &DailyClosingReportsScreen::chooseBranch);
    connect(staffCombo, &QComboBox::textActivated, this, &DailyClosingReportsScreen::chooseStaff);
    // Both picking a day and clearing the field go through chooseDate; clearing means all dates.
    connect(dateField, &Kit::DateField::dateChanged, this, [this](QDate d) { chooseDate(d); });
    connect(dateField, &Kit::DateField::cleared, this, [this] { chooseDate(std::nullopt); });
    // The task is dropped on purpose: doFilter guards itself with self and the run number.
    connect(bar, &Kit::FilterBar::applyRequested, this, [this] { (void)doFilter(); });
    return bar;
}

// "End of Day Closing Report": one row per closing, with the admin's approve and reset.
QWidget *DailyClosingReportsScreen::buildReportList()
{
    auto *listCard = new Kit::Card(content(), 0);
    listCard->setObjectName(u"reportsCard"_s);
    auto *listHead = new QHBoxLayout;
    listHead->setContentsMargins(20, 16, 20, 12);
    listHead->addWidget(new Kit::Text(u"End of Day Closing Report"_s, AppTheme::cardTitle, listCard));
    listCard->column()->addLayout(listHead);
    // Rows are keyed by report id.
    model = new Kit::RowModel<ClosingReport>([](const ClosingReport &r) { return r.id; });
    using R = ClosingReport;
    // Every column has a fixed width with weight 0 except ACTION, whose weight of 1 gives it all
    // spare width.
    model->setColumns({
        {u"REPORT DATE"_s, 110, 0, [](const R &r) { return Kit::Cell::plain(r.formattedReportDate); }},
        {u"BRANCH & STAFF"_s, 160, 0,
         [](const R &r) {
             Kit::Cell c = Kit::Cell::plain(DisplayText::cleaned(r.branchName), AppTheme::labelStrong);
             c.secondary = DisplayText::cleaned(r.closedByName);
             return c;
         }},
        {u"CASH COLLECTION"_s, 140, 0, [](const R &r) { return Kit::Cell::plain(ClosingParts::listMoney(r.cashCollection)); }},
        {u"ONLINE COLLECTION"_s, 140, 0,
         [](const R &r) { return Kit::Cell::plain(ClosingParts::listMoney(r.onlineCollection)); }},
        {u"DUE GENERATED / COLLECTED"_s, 200, 0,
         [](const R &r) {
             return Kit::Cell::plain(ClosingParts::listMoney(r.dueGenerated) + u" / "_s + ClosingParts::listMoney(r.dueCollected),
                                     AppTheme::label, Kit::Tone::Warning);
         }},
        {u"TOTAL AMOUNT"_s, 120, 0,
         [](const R &r) {
             return Kit::Cell::plain(ClosingParts::listMoney(r.totalAmount), AppTheme::labelStrong, Kit::Tone::Success);
         }},
        {u"STATUS"_s, 150, 0,
         [](const R &r) {
             // Approved is tested before pending, and any other state reads "Not Submitted".
             if (r.isApproved())
                 return Kit::Cell::ofPill(Kit::PillFace::ofTone(u"Approved"_s, Kit::Tone::Info));
             if (r.isPendingApproval())
                 return Kit::Cell::ofPill(Kit::PillFace::ofTone(u"Pending Approval"_s, Kit::Tone::Warning));
             return Kit::Cell::ofPill(Kit::PillFace::ofTone(u"Not Submitted"_s, Kit::Tone::Muted));
         }},
        {u"ACTION"_s, 150, 1, [this](const R &r) { return actionCell(r); }},
    });
    list = new Kit::RowList(Kit::RowList::Mode::Table, listCard);
    list->setObjectName(u"reportRows"_s);
    list->setRowHeight(60);
    list->setSelectable(false);
    list->setMaxVisibleHeight(1000000); // as tall as the list; the page scrolls
    list->setModel(model);
    connect(list, &Kit::RowList::actionClicked, this, &DailyClosingReportsScreen::rowAction);
    connect(list, &Kit::RowList::retryRequested, this, [this] { (void)doFilter(); });
    listCard->column()->addWidget(list);
    return listCard;
}

// Pending rows give admins an "approve" action and others a waiting note. Approved rows give
// admins a "reset" action next to the label, and others the label alone. All other rows get an
// empty cell.
Kit::Cell DailyClosingReportsScreen::actionCell(const ClosingReport &r) const
{
    const bool admin = isAdmin();
    if (r.isPendingApproval()) {
        if (!admin)
            return Kit::Cell::plain(u"Waiting for Admin"_s, AppTheme::label, Kit::Tone::Muted);
        Kit::Cell c;
        c.actions = {{u"approve"_s, u"Approve"_s, Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Primary, u"check"_s}};
        return c;
    }
    if (r.isApproved()) {
        if (!admin)
            return Kit::Cell::plain(u"Closed & Approved"_s, AppTheme::labelStrong, Kit::Tone::Success);
        // A painted row button has no tooltip: it carries the words itself.
        Kit::Cell c = Kit::Cell::plain(u"Closed & Approved"_s, AppTheme::labelStrong, Kit::Tone::Success);
        c.actions = {{u"reset"_s, u"Reset Report"_s, Kit::Button::Variant::Text, Kit::Button::ButtonTone::Danger, u"refresh"_s}};
        return c;
    }
    return Kit::Cell{};
}

// The day's dispensings and dues collected, shown when one branch and one day are chosen.
void DailyClosingReportsScreen::buildBreakdowns()
{
    // Both cards use fixed widths and stay hidden until rebuild finds a loaded day.
    dispensings = new ClosingParts::BreakdownCard(ClosingParts::BreakdownCard::Kind::Dispensings,
                                                  ClosingParts::BreakdownCard::Widths::Fixed, content());
    contentLayout()->addWidget(dispensings);
    dues = new ClosingParts::BreakdownCard(ClosingParts::BreakdownCard::Kind::DueLogs,
                                           ClosingParts::BreakdownCard::Widths::Fixed, content());
    contentLayout()->addWidget(dues);
}

void DailyClosingReportsScreen::onFirstShown()
{
    // The branch list is filled and the first fetch made only when the page is first shown,
    // starting from all branches.
    fillBranchChoices();
    branch = allBranches;
    branchCombo->setCurrentText(branch);
    (void)doFilter();
}

void DailyClosingReportsScreen::fillBranchChoices()
{
    // allBranches comes first, then each branch name once, skipping null branches and names
    // already listed.
    QStringList names{allBranches};
    if (const ClinicProvider *clinic = context() ? context()->clinic() : nullptr)
        for (const BranchPtr &b : clinic->branches())
            if (b && !names.contains(b->name))
                names << b->name;
    // Blocks the combo's signals while it is cleared, refilled and set back to the chosen branch.
    const QSignalBlocker quiet(branchCombo);
    branchCombo->clear();
    branchCombo->addItems(names);
    branchCombo->setCurrentText(branch);
}

bool DailyClosingReportsScreen::isAdmin() const
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // The role is compared trimmed and lower-cased, so " Admin " counts as admin.
    return clinic && clinic->currentRole().trimmed().toLower() == u"admin"_s;
}

std::optional<QString> DailyClosingReportsScreen::branchIdOf(const QString &name) const
{
    // No branch id means the reports are not narrowed by branch.
    if (name == allBranches)
        return std::nullopt;
    // Names match without regard to case or surrounding spaces, and the first matching branch
    // wins.
    const QString wanted = name.trimmed().toLower();
    if (const ClinicProvider *clinic = context() ? context()->clinic() : nullptr)
        for (const BranchPtr &b : clinic->branches())
            if (b && b->name.trimmed().toLower() == wanted)
                return b->id;
    return std::nullopt; // a name no branch has: every branch
}

// The filter moves to the branch switched to and is applied again.
void DailyClosingReportsScreen::followActiveBranch()
{
    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // Without an active branch the filter is left as it is.
    if (!clinic || !clinic->activeBranch())
        return;
    branch = clinic->activeBranch()->name;
    // A branch the combo does not list yet makes the choices refill first.
    if (branchCombo->findText(branch) < 0)
        fillBranchChoices();
    const QSignalBlocker quiet(branchCombo);
    branchCombo->setCurrentText(branch);
    // Runs the filter once control returns to the event loop rather than inside the signal
    // handler.
    QTimer::singleShot(0, this, [this] { (void)doFilter(); });
}

void DailyClosingReportsScreen::chooseBranch(const QString &name)
{
    // An empty text leaves the branch filter unchanged.
    if (name.isEmpty())
        return;
    branch = name;
    // The combo is set only when its text differs, with signals blocked so this does not re-enter
    // chooseBranch.
    if (branchCombo->currentText() != name) {
        const QSignalBlocker quiet(branchCombo);
        branchCombo->setCurrentText(name);
    }
    (void)doFilter();
}

void DailyClosingReportsScreen::chooseStaff(const QString &name)
{
    // The staff choice narrows nothing: the server's list is by branch and day only.
    if (name.isEmpty())
        return;
    staff = name;
    (void)doFilter();
}

void DailyClosingReportsScreen::chooseDate(std::optional<QDate> day)
{
    // An invalid day is ignored. An unchanged day is ignored too, which also stops a dateChanged
    // sent back by setDate below from starting a second run.
    if (day && !day->isValid())
        return;
    if (day == date)
        return;
    date = day;
    // value_or(QDate()) clears the field when no day is chosen.
    dateField->setDate(date.value_or(QDate()));
    (void)doFilter();
}

QCoro::Task<> DailyClosingReportsScreen::doFilter()
{
    if (!closing)
        co_return;
    QPointer<DailyClosingReportsScreen> self(this);
    // Each run takes a new number; an older run that resumes later sees a different number and
    // stops without touching the page.
    const quint64 generation = ++runGeneration;
    running = true;
    // running is now set, so this rebuild shows the loading state.
    rebuild();
    // The day is sent only when one is chosen, in Format::requestDate form.
    const std::optional<QString> dateText = date ? std::optional<QString>(Format::requestDate(*date)) : std::nullopt;
    const std::optional<QString> branchId = branchIdOf(branch);
    auto listing = closing->fetchReports(branchId, dateText);
    co_await std::move(listing);
    // A newer run decides what is shown.
    if (!self || generation != runGeneration)
        co_return;
    // Breakdowns need both a known branch and a day; otherwise the store's day is cleared so an
    // earlier day's breakdowns do not linger.
    if (branchId && dateText) {
        auto details = closing->fetchDay(*dateText, branchId);
        co_await std::move(details);
        if (!self || generation != runGeneration)
            co_return;
    } else {
        closing->clearDay();
    }
    // Only the newest run gets here, so only it clears running.
    running = false;
    // After the first finished run, rebuild shows results instead of the prompt.
    filtered = true;
    rebuild();
}

void DailyClosingReportsScreen::rowAction(int row, const QString &key)
{
    // The keys match the action keys that actionCell hands out.
    if (key == u"approve"_s)
        (void)openApproveDialog(row);
    else if (key == u"reset"_s)
        (void)confirmReset(row);
}

QCoro::Task<> DailyClosingReportsScreen::openApproveDialog(int row)
{
    QPointer<DailyClosingReportsScreen> self(this);
    OverlayHost *host = context() ? context()->overlays() : nullptr;
    // Nothing starts without a store and overlay host, with a row outside the model, or while the
    // page is busy.
    if (!closing || !host || row < 0 || row >= model->size() || isBusy())
        co_return;
    // The report is copied, so model changes during the awaits below do not affect it.
    const ClosingReport report = model->at(row);
    // A failed approval opens the dialog again with the notes typed, until the server takes it
    // or the admin closes the dialog.
    QString typed;
    QString failure;
    for (;;) {
        // A new dialog each round, primed with the last notes and failure.
        auto *dialog = new ApproveClosingDialog(report);
        dialog->restore(typed, failure);
        auto asking = host->showDialog<QString>(dialog);
        const std::optional<QString> notes = co_await std::move(asking);
        // Stops if the page is gone, the dialog was closed without confirming, or the page became
        // busy meanwhile.
        if (!self || !notes || isBusy())
            co_return;
        // Kept so that a failed approval reopens with the same notes.
        typed = *notes;
        writing = true;
        rebuild();
        // No day refetch here: the filter run below reads what the filter shows.
        auto approving = closing->approve(report.id, *notes, std::nullopt, std::nullopt);
        const WriteResult result = co_await std::move(approving);
        if (!self)
            co_return;
        writing = false;
        notify(result, u"Daily closing report approved!"_s, u"Failed to approve report."_s);
        // On success the list is refetched and the loop ends.
        if (result.accepted) {
            auto again = doFilter();
            co_await std::move(again);
            co_return;
        }
        rebuild();
        // This text appears on the failure line of the next dialog.
        failure = outcomeText(result, QString(), u"Failed to approve report."_s);
        // The host is looked up again for the next round; without one the loop ends.
        host = context() ? context()->overlays() : nullptr;
        if (!host)
            co_return;
    }
}

QCoro::Task<> DailyClosingReportsScreen::confirmReset(int row)
{
    QPointer<DailyClosingReportsScreen> self(this);
    OverlayHost *host = context() ? context()->overlays() : nullptr;
    if (!closing || !host || row < 0 || row >= model->size() || isBusy())
        co_return;
    // Only the id is kept across the confirmation.
    const QString id = model->at(row).id;
    auto *dialog = new AlertDialog(u"Reset Daily Report?"_s,
                                   u"This will delete the submission so the staff can correct numbers and re-submit. Proceed?"_s);
    dialog->setObjectName(u"resetClosingDialog"_s);
    dialog->setTitleColor(AppTheme::color(AppTheme::alert));
    dialog->addAction(AlertDialog::textButton(u"Cancel"_s, AppTheme::color(AppTheme::textMuted)), false)->setObjectName(u"resetCancel"_s);
    // Confirm answers true and Cancel false.
    dialog->addAction(AlertDialog::filledButton(u"Confirm Reset"_s, AppTheme::color(AppTheme::alert)), true)
        ->setObjectName(u"resetConfirm"_s);
    auto asking = host->showDialog<bool>(dialog);
    const std::optional<bool> yes = co_await std::move(asking);
    // value_or(false) treats a dialog dismissed without an answer as a no.
    if (!self || !yes.value_or(false) || isBusy())
        co_return;
    writing = true;
    rebuild();
    // finishWrite clears writing, reports the outcome and refetches on success.
    auto resetting = finishWrite(closing->reset(id, std::nullopt, std::nullopt), u"Daily report reset successfully."_s,
                                 u"Failed to reset report."_s);
    co_await std::move(resetting);
}

// Awaits a store write, then clears writing, notifies with the given success or failure text, and
// runs the filter again only when the write was accepted.
QCoro::Task<> DailyClosingReportsScreen::finishWrite(QCoro::Task<WriteResult> pending, QString success, QString failure)
{
    QPointer<DailyClosingReportsScreen> self(this);
    const WriteResult result = co_await std::move(pending);
    if (!self)
        co_return;
    writing = false;
    // Said over what is shown after it: the refreshed list, or the list as it was.
    if (!result.accepted)
        rebuild();
    notify(result, success, failure);
    if (result.accepted) {
        auto again = doFilter();
        co_await std::move(again);
    }
}

// Reads everything from the store. It shows loading while busy; otherwise it shows the prompt
// before any run, the failure state when the fetch failed, or the rows with an empty state ready.
void DailyClosingReportsScreen::rebuild()
{
    if (!closing)
        return;
    if (isBusy()) {
        showLoading();
        return;
    }
    showContent();
    const Remote<QList<ClosingReport>> &reports = closing->reports();
    // Before any filter run the rows are emptied and the prompt is shown.
    if (!filtered) {
        list->clearFailed();
        list->setEmptyState(u"folder_open"_s, u"Select Date and tap Filter"_s,
                            u"Verify the End of Day summary for daily accounts reconciliation"_s);
        model->setRows({});
    } else if (reports.isFailed()) {
        // A failed fetch sets the failure state and leaves the rows as they were.
        list->setFailed(reports.error());
    } else {
        list->setEmptyState(u"folder_off"_s, u"No Reports Found"_s,
                            u"No branches have submitted daily closing reports for this selection."_s);
        model->setRows(reports.value());
        list->clearFailed();
    }
    const Remote<DailyClosing> &day = closing->day();
    // Breakdowns show only after a filter run, once the day has a value and is not loading.
    const bool details = filtered && day.hasValue() && !day.isLoading();
    dispensings->setVisible(details);
    dues->setVisible(details);
    // The cards get the day's entries even while hidden, so their counts and rows follow the
    // store.
    dispensings->setDispensings(day.value().dispensings);
    dues->setDueLogs(day.value().dueLogs);
}
