/*
 * Shows one day's closing for the active branch: a header with the branch, date box and status
 * button, three collection cards, two dues cards and two breakdown cards. The constructor builds
 * these top to bottom and calls rebuild whenever the store or the clinic reports a change. Reads
 * go through fetchData, started by onFirstShown, onRetry and pickDate; it counts generations so
 * that only the newest read clears the busy flag. rebuild draws whatever the store's day holds,
 * choosing a spinner, a failure or the content. The status button opens a confirmation dialog and
 * then submit. arrange switches the rows between side by side and stacked as the page width
 * crosses its buckets.
 */
#include "screens/closing/DailyClosingScreen.h"

#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/DateTimeFields.h"
#include "kit/EmptyState.h"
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

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Used when the button is created and again in rebuild's fallback branch, so the button goes back
// to this label after it has shown Approved or Pending.
const QString submitLabel = u"Submit Day Closing to Admin"_s;


// The parts of one collection card that later code touches: value and footer are rewritten by
// rebuild, and card is resized by arrange.
struct Collection
{
    Kit::Card *card;
    Kit::Text *value;
    Kit::ElidedLabel *footer;
};

// Builds the card but adds it to no layout; buildCollections places it. The figure starts at
// money(0) until rebuild writes the real amount.
Collection collectionCard(QWidget *parent, const QString &title, const QString &icon, QRgb color, QRgb footerColor)
{
    auto *card = new Kit::Card(parent, 16);
    card->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new Kit::Glyph(icon, AppTheme::color(color), 20, card));
    // A narrow card wraps its title and its footer rather than cutting them.
    auto *heading = new Kit::ElidedLabel(title, AppTheme::caption, Kit::Tone::Muted, card);
    heading->setMaxLines(2);
    head->addWidget(heading, 1);
    card->column()->addLayout(head);
    auto *value = new Kit::Text(ClosingParts::money(0), AppTheme::figure, card);
    value->setObjectName(u"collectionValue"_s);
    value->setColor(AppTheme::color(color));
    card->column()->addWidget(value);
    auto *footer = new Kit::ElidedLabel({}, AppTheme::captionBody, Kit::Tone::Normal, card);
    footer->setObjectName(u"collectionFooter"_s);
    footer->setMaxLines(2);
    footer->setColor(AppTheme::color(footerColor));
    card->column()->addWidget(footer);
    return {card, value, footer};
}

// Unlike collectionCard, this adds the card to row itself with stretch 1 and returns only the
// amount, the one part rebuild changes.
Kit::Text *makeDuesCard(QWidget *parent, QBoxLayout *row, const QString &title, const QString &subtitle, const QString &icon,
                    QRgb color, QRgb soft)
{
    auto *card = new Kit::Card(parent, 16);
    auto *line = new QHBoxLayout;
    line->setSpacing(14);
    auto *circle = new Kit::Card(card, 0);
    circle->setColors(AppTheme::color(soft), QColor());
    // A radius of half the 44-pixel side makes the tinted square a circle.
    circle->setRadius(22);
    circle->setFixedSize(44, 44);
    circle->column()->addWidget(new Kit::Glyph(icon, AppTheme::color(color), 22, circle), 0, Qt::AlignCenter);
    line->addWidget(circle);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A narrow card wraps its words rather than cutting them.
    for (auto *label : {new Kit::ElidedLabel(title, AppTheme::strong, Kit::Tone::Normal, card),
                        new Kit::ElidedLabel(subtitle, AppTheme::smallBody, Kit::Tone::Muted, card)}) {
        label->setMaxLines(2);
        texts->addWidget(label);
    }
    line->addLayout(texts, 1);
    auto *amount = new Kit::Text(ClosingParts::money(0), AppTheme::amount, card);
    amount->setObjectName(u"duesValue"_s);
    amount->setColor(AppTheme::color(color));
    line->addWidget(amount);
    card->column()->addLayout(line);
    row->addWidget(card, 1);
    return amount;
}

// For example, footerOf(1200, 300) gives "Dispensing: " + money(1200) + " | Dues: " + money(300).
QString footerOf(double dispensed, double dues)
{
    return u"Dispensing: "_s + ClosingParts::money(dispensed) + u" | Dues: "_s + ClosingParts::money(dues);
}

} // namespace

DailyClosingScreen::DailyClosingScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(u"Daily Closing"_s, true, true), Body::Scroll, parent)
{
    setObjectName(u"DailyClosingScreen"_s);
    setMaxContentWidth(1352);
    setContentMargins(QMargins(24, 40, 24, 24));
    setContentSpacing(20);
    // Without a context there is no store; rebuild, fetchData and submit then return at once, and
    // the page stays as it was built.
    closing = ctx ? ctx->store<ClosingStore>() : nullptr;
    if (closing)
        connect(closing, &Store::changed, this, [this] { rebuild(); });
    // The store reads the day again for a branch switched to; the header follows the name.
    if (ClinicProvider *clinic = ctx ? ctx->clinic() : nullptr)
        connect(clinic, &ClinicProvider::changed, this, [this] { rebuild(); });

    // The order of these adds is the order of the page from top to bottom.
    contentLayout()->addWidget(buildHeader());
    contentLayout()->addWidget(buildCollections());
    contentLayout()->addWidget(buildDues());
    dispensings = new ClosingParts::BreakdownCard(ClosingParts::BreakdownCard::Kind::Dispensings,
                                                  ClosingParts::BreakdownCard::Widths::Shared, content());
    contentLayout()->addWidget(dispensings);
    dues = new ClosingParts::BreakdownCard(ClosingParts::BreakdownCard::Kind::DueLogs,
                                           ClosingParts::BreakdownCard::Widths::Shared, content());
    contentLayout()->addWidget(dues);
    contentLayout()->addStretch(1);

    // From the page's width: the column may not have its new width yet when this is said.
    connect(this, &Kit::Page::widthChanged, this, [this](int width) { arrange(std::min(width - 48, maxContentWidth())); });
    // The 48 is the 24-pixel left and right content margins. arrangedBucket starts at -1, so this
    // first call always applies a layout.
    arrange(std::min(width() - 48, maxContentWidth()));
    // Draws what the store already holds before any fetch has run.
    rebuild();
}

// Title and branch line, the date box and the status button.
QWidget *DailyClosingScreen::buildHeader()
{
    auto *header = new Kit::Card(content(), 20);
    header->setObjectName(u"closingHeader"_s);
    headerRow = new QBoxLayout(QBoxLayout::LeftToRight);
    headerRow->setSpacing(16);
    titleBlock = new QWidget(header);
    auto *titleLine = new QHBoxLayout(titleBlock);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(12);
    titleLine->addWidget(new Kit::Glyph(u"assignment"_s, AppTheme::color(AppTheme::primary), 30, titleBlock), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *heading = new Kit::Text(u"End of Day Closing Report"_s, AppTheme::mediumHeading, titleBlock);
    heading->setWrapsOnlyWhenNarrow();
    titles->addWidget(heading);
    subtitle = new Kit::Text({}, AppTheme::smallBody, Kit::Tone::Muted, titleBlock);
    subtitle->setObjectName(u"closingHeaderLine"_s);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    titleLine->addLayout(titles, 1);
    headerRow->addWidget(titleBlock, 3);
    headerRow->addWidget(buildControls(header), 2, Qt::AlignVCenter);
    header->column()->addLayout(headerRow);
    return header;
}

QWidget *DailyClosingScreen::buildControls(QWidget *header)
{
    controls = new QWidget(header);
    controlRow = new QBoxLayout(QBoxLayout::LeftToRight, controls);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(12);
    // The box starts on the date of selected, which is the moment the screen was opened.
    dateField = new Kit::DateField(context() ? context()->overlays() : nullptr, selected.date(), controls);
    dateField->setObjectName(u"closingDateBox"_s);
    // Dates outside this range cannot be picked.
    dateField->setRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    dateField->setFormat(u"dd-MM-yyyy"_s);
    dateField->setFixedHeight(38);
    dateField->setMinimumWidth(140);
    controlRow->addWidget(dateField, 1);
    statusBtn = new Kit::Button(submitLabel, Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Danger, controls);
    statusBtn->setObjectName(u"closingStatusButton"_s);
    statusBtn->setFixedHeight(38);
    // Not a busy action: the button's own enabled state says whether the day may be submitted,
    // and the whole body is a spinner while a submission runs.
    connect(statusBtn, &QPushButton::clicked, this, [this] { (void)openSubmitDialog(); });
    controlRow->addWidget(statusBtn, 2);
    // Connected only after the field is set up, so setting its first date does not call pickDate.
    connect(dateField, &Kit::DateField::dateChanged, this, &DailyClosingScreen::pickDate);
    return controls;
}

// The three collection cards: equal shares of a wide row, a sideways strip when narrow.
QWidget *DailyClosingScreen::buildCollections()
{
    // When narrow, the cards keep a fixed width and the strip scrolls sideways. The vertical bar
    // stays off because the height is fixed in arrange.
    collectionStrip = new QScrollArea(content());
    collectionStrip->setProperty("kitScroll", true);
    collectionStrip->setFrameShape(QFrame::NoFrame);
    collectionStrip->setFocusPolicy(Qt::NoFocus);
    collectionStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionStrip->setWidgetResizable(true);
    auto *strip = new QWidget;
    collectionRow = new QHBoxLayout(strip);
    collectionRow->setContentsMargins(0, 0, 0, 0);
    collectionRow->setSpacing(16);
    const Collection cash = collectionCard(strip, u"TOTAL CASH COLLECTION"_s, u"payments"_s, ScreenTheme::Closing::cash,
                                           AppTheme::textMuted);
    const Collection online = collectionCard(strip, u"TOTAL ONLINE COLLECTION"_s, u"account_balance"_s,
                                             AppTheme::success, AppTheme::textMuted);
    const Collection overall = collectionCard(strip, u"OVERALL REVENUE COLLECTED"_s, u"account_balance_wallet"_s,
                                              ScreenTheme::Closing::dues, ScreenTheme::Closing::duesDeep);
    // The overall card's footer is fixed text; only the cash and online footers go into
    // collectionFooters below, so rebuild never overwrites this one.
    overall.footer->setText(u"Actual funds in drawer & bank today"_s);
    // Indices 0, 1 and 2 of collectionCards and collectionValues are cash, online and overall, the
    // order that rebuild and figures rely on.
    for (const Collection &c : {cash, online, overall}) {
        collectionRow->addWidget(c.card, 1);
        collectionCards << c.card;
        collectionValues << c.value;
    }
    collectionFooters << cash.footer << online.footer;
    collectionStrip->setWidget(strip);
    return collectionStrip;
}

QWidget *DailyClosingScreen::buildDues()
{
    auto *duesBox = new QWidget(content());
    duesRow = new QBoxLayout(QBoxLayout::LeftToRight, duesBox);
    duesRow->setContentsMargins(0, 0, 0, 0);
    duesRow->setSpacing(16);
    // duesValues[0] is dues generated and duesValues[1] is dues recovered, matching the indices
    // rebuild writes.
    duesValues << makeDuesCard(duesBox, duesRow, u"Dues Generated Today"_s, u"Total credit extended to patients today"_s,
                               u"trending_up"_s, ScreenTheme::Closing::recovered, ScreenTheme::Closing::recoveredTint)
               << makeDuesCard(duesBox, duesRow, u"Previous Dues Recovered Today"_s,
                               u"Outstanding patient debts collected today"_s, u"savings"_s, AppTheme::success,
                               AppTheme::successSoft);
    return duesBox;
}

// The task is started and not awaited; fetchData guards itself against the page being destroyed.
void DailyClosingScreen::onFirstShown() { (void)fetchData(); }

void DailyClosingScreen::onRetry() { (void)fetchData(); }

// Two quick reads illustrate the generation counter. The first takes generation 1 and the second
// 2. When the first finishes, fetchGeneration is 2, so it returns and leaves fetching set; only
// the second clears fetching and redraws.
QCoro::Task<> DailyClosingScreen::fetchData()
{
    if (!closing)
        co_return;
    QPointer<DailyClosingScreen> self(this);
    const quint64 generation = ++fetchGeneration;
    fetching = true;
    // With fetching set, isBusy is true, so this rebuild shows the spinner.
    rebuild();
    // The result is read back through closing->day() in rebuild, not from this task.
    auto reading = closing->fetchDay(Format::requestDate(selected.date()));
    co_await std::move(reading);
    // An older read overtaken by a newer one leaves the spinner to the newer.
    if (!self || generation != fetchGeneration)
        co_return;
    fetching = false;
    rebuild();
}

// Because selected starts as the opening moment and not at midnight, picking today's date still
// differs. If the screen opened at 14:30, picking that same day sets selected to its midnight and
// fetches again. Picking it a second time is then ignored.
void DailyClosingScreen::pickDate(const QDate &day)
{
    const QDateTime midnight(day, QTime(0, 0));
    if (!day.isValid() || midnight == selected)
        return;
    selected = midnight;
    rebuild();
    (void)fetchData();
}

QCoro::Task<> DailyClosingScreen::openSubmitDialog()
{
    QPointer<DailyClosingScreen> self(this);
    // Without an overlay host no dialog can be shown, so nothing is submitted.
    OverlayHost *host = context() ? context()->overlays() : nullptr;
    if (!host)
        co_return;
    auto *dialog = new AlertDialog(u"Submit End of Day Closing"_s,
                                   u"Are you sure you want to lock and submit end-of-day balances for Admin approval?"_s);
    dialog->setObjectName(u"submitClosingDialog"_s);
    dialog->addAction(AlertDialog::textButton(u"Cancel"_s, AppTheme::color(AppTheme::textMuted)), false)
        ->setObjectName(u"submitCancel"_s);
    // Cancel answers false and Submit answers true; a dialog dismissed with no answer gives none,
    // which value_or treats as no.
    dialog->addAction(AlertDialog::filledButton(u"Submit"_s, AppTheme::color(AppTheme::secondary)), true)
        ->setObjectName(u"submitConfirm"_s);
    auto asking = host->showDialog<bool>(dialog);
    const std::optional<bool> yes = co_await std::move(asking);
    // The page may have been destroyed while the dialog was open, so it is checked before
    // submitting.
    if (!self || !yes.value_or(false))
        co_return;
    auto submitting = submit();
    co_await std::move(submitting);
}

QCoro::Task<> DailyClosingScreen::submit()
{
    QPointer<DailyClosingScreen> self(this);
    // Refuses while a fetch or another submission runs, so the same day cannot be submitted twice
    // at once.
    if (!closing || isBusy())
        co_return;
    // The day is fixed before the write starts, so the write covers the day shown when Submit was
    // confirmed.
    const QString day = Format::requestDate(selected.date());
    submitting = true;
    rebuild();
    auto writing = closing->submit(day);
    const WriteResult result = co_await std::move(writing);
    if (!self)
        co_return;
    submitting = false;
    rebuild();
    // Both messages are passed along with the result; notify chooses between them from the result.
    notify(result, u"Daily closing report submitted!"_s, u"Failed to submit report."_s);
}

// The order follows the build order: three collection values, then the two dues values.
QStringList DailyClosingScreen::figures() const
{
    QStringList out;
    for (const Kit::Text *t : collectionValues)
        out << t->text();
    for (const Kit::Text *t : duesValues)
        out << t->text();
    return out;
}

QStringList DailyClosingScreen::footers() const
{
    QStringList out;
    for (const Kit::ElidedLabel *f : collectionFooters)
        out << f->text();
    return out;
}

void DailyClosingScreen::arrange(int width)
{
    // The code treats bucket 1 or more as room for side-by-side header rows, and only bucket 2 as
    // wide enough for the cards to share a row.
    const int bucket = Page::bucket(width, {700, 750});
    // Staying within the same bucket changes nothing, so a resize inside a bucket costs no
    // relayout.
    if (bucket == arrangedBucket)
        return;
    arrangedBucket = bucket;
    headerRow->setDirection(bucket >= 1 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The button's long label cannot shrink: on a narrow page it goes under the date box.
    controlRow->setDirection(bucket >= 1 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const bool wide = bucket == 2;
    for (int i = 0; i < collectionCards.size(); ++i) {
        Kit::Card *card = collectionCards.at(i);
        if (wide) {
            card->setMinimumWidth(0);
            card->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            // Each card gets a fixed 200 pixels, so the three overflow the strip and scroll
            // sideways.
            card->setFixedWidth(200);
        }
        collectionValues.at(i)->setTextStyle(wide ? AppTheme::figure : AppTheme::smallHeading);
    }
    // The layout is invalidated before measuring, so the size hint reflects the new widths and
    // text style.
    collectionRow->invalidate();
    // The strip's height follows its content, with 12 extra pixels when narrow, the case where it
    // scrolls sideways.
    collectionStrip->setFixedHeight(collectionStrip->widget()->sizeHint().height() + (wide ? 0 : 12));
    duesRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DailyClosingScreen::rebuild()
{
    if (!closing)
        return;
    const Remote<DailyClosing> &day = closing->day();
    // A spinner takes precedence over a failure, and a failure over content, so the store's stale
    // figures never show while a read or a write is running.
    if (isBusy() || day.isLoading()) {
        showLoading();
        return;
    }
    if (day.isFailed()) {
        // Not zeros that look like a quiet day.
        showFailed(u"Could not load the closing"_s);
        // The generic failure text is replaced by the store's own error message.
        failedState()->setText(day.error());
        return;
    }
    showContent();

    const ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    const QString branchName = clinic && clinic->activeBranch() ? clinic->activeBranch()->name : QString();
    // The branch name is empty when there is no active branch; the date comes from selected, not
    // from the date box.
    subtitle->setText(u"Branch: "_s + DisplayText::isolated(branchName) + u" | Date: "_s + Format::dateDMmmmYyyy(selected));
    dateField->setDate(selected.date());

    const bool held = day.hasValue();
    const DailyClosing &d = day.value();
    collectionValues[0]->setText(ClosingParts::money(d.totalCash));
    collectionValues[1]->setText(ClosingParts::money(d.totalOnline));
    collectionValues[2]->setText(ClosingParts::money(d.totalOverall));
    collectionFooters[0]->setText(footerOf(d.cashDispensed, d.cashDueCollected));
    collectionFooters[1]->setText(footerOf(d.onlineDispensed, d.onlineDueCollected));
    duesValues[0]->setText(ClosingParts::money(d.dueGenerated));
    duesValues[1]->setText(ClosingParts::money(d.dueCollected));

    // Only a held day without a report may be submitted.
    const std::optional<QString> word = held ? d.statusWord() : std::nullopt;
    // A status word of "approved" or "pending_approval" disables the button with its own label. No
    // word, or any other word, restores the submit label, and the button is enabled only when the
    // word equals DailyClosing::pendingSubmission.
    if (word == u"approved"_s) {
        statusBtn->setLabel(u"Approved & Closed"_s);
        statusBtn->setIconName(u"check_circle"_s);
        statusBtn->setButtonTone(Kit::Button::ButtonTone::Primary);
        statusBtn->setEnabled(false);
    } else if (word == u"pending_approval"_s) {
        statusBtn->setLabel(u"Pending Approval"_s);
        statusBtn->setIconName(u"hourglass_top"_s);
        statusBtn->setButtonTone(Kit::Button::ButtonTone::Warning);
        statusBtn->setEnabled(false);
    } else {
        statusBtn->setLabel(submitLabel);
        statusBtn->setIconName(u"lock"_s);
        statusBtn->setButtonTone(Kit::Button::ButtonTone::Danger);
        statusBtn->setEnabled(word == DailyClosing::pendingSubmission);
    }

    // The breakdown cards are hidden when the store holds no day, but they still receive the
    // lists.
    dispensings->setVisible(held);
    dues->setVisible(held);
    dispensings->setDispensings(d.dispensings);
    dues->setDueLogs(d.dueLogs);
}
