/*
 * Lays out the frame shared by the admin master pages: a header with the add button, stat tiles in
 * a flow layout, a search card, and a table card whose SectionState shows loading, failure, a
 * message or the rows. Subclasses supply fetch, rebuild, applyColumnWidths, openForm and
 * confirmDelete. Each keystroke in the search calls rebuild, which reports its counts through
 * showList; place then picks what the section shows. fetch runs on first show and on retry. Saves
 * go through runForm and submit, deletes through runDelete and askDelete; both set the busy state
 * while they await the store.
 */
#include "screens/admin/MasterScreen.h"

#include "kit/Notice.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/EmptyState.h"
#include "kit/RowList.h"
#include "kit/SectionState.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "screens/admin/MasterDialog.h"
#include "theme/AppTheme.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// The minimum height of the empty/no-match message, so the card does not collapse around it.
constexpr int stateBoxHeight = 160;
// Below this page width the add button goes under the headline.
constexpr int narrowHeader = 640;

} // namespace

MasterScreen::MasterScreen(AppContext *ctx, const QString &barTitle, const Frame &f, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::plain(barTitle), Body::Scroll, parent), frame(f)
{
    setContentMargins(16);
    setContentSpacing(16);
    contentLayout()->addLayout(buildHeader());
    statsBox = new QWidget(content());
    statsBox->setObjectName(QStringLiteral("masterStats"));
    stats = new FlowLayout(statsBox, 16, 16);
    stats->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addWidget(statsBox);
    contentLayout()->addWidget(buildSearchCard());
    contentLayout()->addWidget(buildTableCard());
    contentLayout()->addStretch(1);
    // Puts the section into a first state before the subclass constructor calls rebuild.
    place();
}

// The headline and its line, the add button at the right (under them when narrow).
QLayout *MasterScreen::buildHeader()
{
    auto *header = new QBoxLayout(QBoxLayout::LeftToRight);
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *headline = new Kit::Text(frame.headline, AppTheme::largeHeading, Kit::Tone::Normal, content());
    headline->setObjectName(QStringLiteral("masterHeadline"));
    headline->setWordWrap(true);
    titles->addWidget(headline);
    auto *subtitle = new Kit::Text(frame.subtitle, AppTheme::body, Kit::Tone::Muted, content());
    subtitle->setObjectName(QStringLiteral("masterSubtitle"));
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    add = new Kit::Button(frame.addLabel, Kit::Button::Variant::Filled, content());
    add->setObjectName(QStringLiteral("masterAdd"));
    add->setIconName(QStringLiteral("add"));
    connect(add, &QPushButton::clicked, this, [this] { openForm(-1); });
    header->addWidget(add, 0, Qt::AlignVCenter);
    // At 600 px wide the header stacks and the button sits at the left; at 640 or more, the two
    // stand side by side. The stat tiles are refitted on the same signal.
    connect(this, &Kit::Page::widthChanged, this, [header, this](int width) {
        const bool narrow = width < narrowHeader;
        header->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        header->setAlignment(add, narrow ? Qt::AlignLeft : Qt::AlignVCenter);
        fitStats(width);
    });
    return header;
}

// The search, with room at its right for a member's filters (searchRow()).
QWidget *MasterScreen::buildSearchCard()
{
    auto *searchCard = new Kit::Card(content(), 12);
    searchCard->setObjectName(QStringLiteral("masterSearchCard"));
    searchLine = new QHBoxLayout;
    searchLine->setSpacing(12);
    search = new QLineEdit(searchCard);
    search->setObjectName(QStringLiteral("masterSearch"));
    search->setPlaceholderText(frame.searchHint);
    search->setProperty("dense", true);
    search->setMinimumHeight(40);
    search->addAction(Icons::icon(QStringLiteral("search"), QColor::fromRgba(AppTheme::textMuted), 20), QLineEdit::LeadingPosition);
    clearAction = search->addAction(Icons::icon(QStringLiteral("close"), QColor::fromRgba(AppTheme::textMuted), 18),
                                    QLineEdit::TrailingPosition);
    clearAction->setObjectName(QStringLiteral("masterSearchClear"));
    clearAction->setToolTip(QStringLiteral("Clear search"));
    clearAction->setVisible(false);
    connect(clearAction, &QAction::triggered, this, [this] { search->clear(); });
    // Each text change rebuilds the list at once.
    connect(search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Shown for any text, blanks too: they are still something to clear.
        clearAction->setVisible(!text.isEmpty());
        rebuild();
    });
    searchLine->addWidget(search, 1);
    searchCard->column()->addLayout(searchLine);
    return searchCard;
}

// The list's section: its loading and failure, else the empty or no-match text or the rows.
QWidget *MasterScreen::buildTableCard()
{
    tableCard = new Kit::Card(content(), 16);
    tableCard->setObjectName(QStringLiteral("masterTable"));
    section = new Kit::SectionState(tableCard);
    section->failedState()->setObjectName(QStringLiteral("masterFailed"));
    section->failedLine()->setObjectName(QStringLiteral("masterStale"));
    section->failedLineRetry()->setObjectName(QStringLiteral("masterStaleRetry"));
    // Retry refetches; the section's new state comes from the rebuild that follows.
    connect(section, &Kit::SectionState::retryRequested, this, [this] { fetch(); });

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    message = new Kit::Text(QString(), AppTheme::body, Kit::Tone::Muted, list);
    message->setObjectName(QStringLiteral("masterMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setMinimumHeight(stateBoxHeight);
    column->addWidget(message);
    rows = new Kit::RowList(Kit::RowList::Mode::Table, list);
    rows->setObjectName(QStringLiteral("masterList"));
    rows->setRowHeight(60);
    rows->setSelectable(false);
    // As tall as its rows: the page scrolls, the table only sideways.
    rows->setMaxVisibleHeight(1000000);
    // The filter catches the list's resizes, so fitColumns runs each time its width changes.
    rows->installEventFilter(this);
    // The keys match the action ids that subclasses put into their ACTIONS cells.
    connect(rows, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        if (key == QLatin1String("edit"))
            openForm(row);
        else if (key == QLatin1String("delete"))
            confirmDelete(row);
    });
    column->addWidget(rows);
    section->setContent(list);
    tableCard->column()->addWidget(section);
    return tableCard;
}

QString MasterScreen::searchText() const { return search->text(); }

// Trimmed and lowercased: "  ANN " becomes "ann", which matches "Joanne".
QString MasterScreen::query() const { return search->text().trimmed().toLower(); }

bool MasterScreen::matches(const QString &query, const QStringList &values)
{
    // An empty query matches every row.
    if (query.isEmpty())
        return true;
    for (const QString &v : values)
        if (v.toLower().contains(query))
            return true;
    return false;
}

// Order of choice: a write whose answer was lost returns its own message unchanged; then a server
// message, cleaned; then, with status 0, the local message, cleaned; else the fixed text.
QString MasterScreen::failureText(const WriteResult &result, const QString &fixed)
{
    // No answer came: what the list read back found, never a fixed text that hides it.
    if (result.unconfirmed())
        return result.message;
    if (!result.serverMessage.isEmpty())
        return DisplayText::cleaned(result.serverMessage);
    if (result.status == 0)
        return DisplayText::cleaned(result.message);
    return fixed;
}

Kit::StatTile *MasterScreen::addStat(const QString &label, const QString &icon, Kit::Tone tone)
{
    // Each tile starts at "0" until the subclass sets its value.
    auto *tile = new Kit::StatTile(label, QStringLiteral("0"), Kit::StatTile::Arrangement::Column, statsBox);
    tile->setObjectName(QStringLiteral("masterStat"));
    tile->setAccessibleName(label);
    tile->setFixedWidth(frame.statWidth);
    tile->setAccent(Kit::toneColor(tone));
    tile->setIcon(icon, 22, true);
    tile->valueLabel()->setColor(Kit::toneColor(tone));
    // A figure, not a control.
    tile->setFocusPolicy(Qt::NoFocus);
    stats->addWidget(tile);
    return tile;
}

// With statWidth 210: at a page 420 wide, room is 376, short of the 436 two tiles need, so each
// becomes max(140, 180) = 180. At 1000 wide they stay 210; at 300 wide, (240)/2 = 120 is raised to
// 140.
void MasterScreen::fitStats(int pageWidth)
{
    // Two tiles a row where two of their own width do not fit, rather than one lonely tile.
    const int room = pageWidth - 2 * 16 - 12; // the margins and a scroll bar
    const int gap = 16;
    const int width = room < 2 * frame.statWidth + gap ? qMax(140, (room - gap) / 2) : frame.statWidth;
    for (Kit::StatTile *tile : statsBox->findChildren<Kit::StatTile *>(QString(), Qt::FindDirectChildrenOnly))
        tile->setFixedWidth(width);
}

void MasterScreen::setModel(Kit::RowModelBase *model)
{
    rows->setModel(model);
    // Resetting the fitted width makes fitColumns recompute even when the width has not changed,
    // so the new model gets its columns.
    fittedFor = -1;
    fitColumns();
}

void MasterScreen::onFirstShown() { fetch(); }

bool MasterScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rows && event->type() == QEvent::Resize)
        fitColumns();
    return Kit::Page::eventFilter(watched, event);
}

void MasterScreen::fitColumns()
{
    const int available = rows->width();
    // Nothing is done at zero width, at the width last fitted, or when the frame has no weights.
    if (available <= 0 || available == fittedFor || frame.weights.isEmpty())
        return;
    fittedFor = available;
    // The table keeps its least width and scrolls sideways when the card is narrower.
    const int table = qMax(available, frame.minTableWidth - 32);
    const int flexible = qMax(0, table - frame.actionsWidth);
    int sum = 0;
    for (int w : frame.weights)
        sum += w;
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < frame.weights.size(); ++i) {
        // The last weighted column takes whatever rounding left over, so the flexible columns
        // always add up to exactly flexible.
        const int w = i + 1 == frame.weights.size() ? flexible - used : flexible * frame.weights.at(i) / qMax(1, sum);
        widths << w;
        used += w;
    }
    widths << frame.actionsWidth;
    applyColumnWidths(widths);
}

void MasterScreen::showList(const ListState &state)
{
    // The state is kept so that setBusy can redraw with it later.
    last = state;
    place();
}

void MasterScreen::setBusy(bool on)
{
    busy = on;
    place();
}

void MasterScreen::place()
{
    // A busy save shows loading. So does a first read still loading with nothing held, unless it
    // has already failed with no value.
    if (busy || (last.loading && last.total == 0 && !(last.failed && !last.hasValue))) {
        section->showLoading();
        return;
    }
    if (last.failed && !last.hasValue) {
        section->showFailed(last.error);
        return;
    }
    // With no rows at all the empty text shows; with rows but no matches, the no-match text;
    // otherwise the rows.
    const QString text = last.total == 0 ? last.emptyText : last.shown == 0 ? last.noMatchText : QString();
    message->setVisible(!text.isEmpty());
    message->setText(text);
    rows->setVisible(text.isEmpty());
    // A list is held but could not be read again.
    if (last.failed)
        section->showFailedOverContent(QStringLiteral("Could not refresh the list: ") + DisplayText::isolated(last.error));
    else
        section->showContent();
}

void MasterScreen::say(const QString &text, bool success) { notify(text, success ? Kit::Tone::Success : Kit::Tone::Error); }

void MasterScreen::runForm(MasterDialog *form, std::function<QString()> check,
                           std::function<QCoro::Task<WriteResult>()> write, QString success, QString failure)
{
    // The dialog may be destroyed before its button is pressed, so submit receives a guarded
    // pointer.
    QPointer<MasterDialog> guarded(form);
    form->primary()->setAction([this, guarded, check, write, success, failure] {
        return submit(guarded, check, write, success, failure);
    });
    // Without an overlay host the dialog is never shown and is deleted.
    if (!context() || !context()->overlays()) {
        form->deleteLater();
        return;
    }
    auto showing = context()->overlays()->showDialog<bool>(form);
    Q_UNUSED(showing);
    // The first field takes the typing.
    QTimer::singleShot(0, form, [guarded] {
        if (guarded)
            if (auto *first = guarded->findChild<QLineEdit *>())
                first->setFocus(Qt::OtherFocusReason);
    });
}

QCoro::Task<> MasterScreen::submit(QPointer<MasterDialog> form, std::function<QString()> check,
                                   std::function<QCoro::Task<WriteResult>()> write, QString success, QString failure)
{
    QPointer<MasterScreen> self(this);
    if (!form)
        co_return;
    // A failed check leaves the dialog open with the message and writes nothing.
    const QString refusal = check();
    if (!refusal.isEmpty()) {
        form->showError(refusal);
        co_return;
    }
    form->clearError();
    // While busy, place shows loading over the list until the write returns.
    setBusy(true);
    auto writing = write();
    const WriteResult result = co_await std::move(writing);
    // Gone meanwhile: the change still reached the server; there is nobody to tell.
    if (!self)
        co_return;
    setBusy(false);
    // On success the dialog closes if it is still there, and the toast text comes from
    // outcomeText.
    if (result.accepted) {
        if (form)
            OverlayHost::closeDialog(form);
        // Saved after a lost answer: the list read back says so in its own words.
        say(outcomeText(result, success, failure), true);
        co_return;
    }
    const QString why = failureText(result, failure);
    // The refusal appears inside the dialog while it is open; if the dialog has closed, it becomes
    // an error toast.
    if (form && context()->overlays()->isOpen(form))
        form->showError(why);
    else
        say(why, false);
}

// Without an overlay host nothing is asked and nothing is deleted.
void MasterScreen::runDelete(const QString &title, const QString &sentence,
                             std::function<QCoro::Task<WriteResult>()> remove, QString success, QString failure)
{
    if (!context() || !context()->overlays())
        return;
    auto *question = new MasterDialog(MasterDialog::Kind::Delete, title, QStringLiteral("Confirm Delete"));
    question->setSentence(sentence);
    // Only the primary button closes the dialog with true; Cancel or Escape produce no yes.
    connect(question->primary(), &QPushButton::clicked, question, [question] { OverlayHost::closeDialog(question, true); });
    auto asking = askDelete(QPointer<MasterDialog>(question), std::move(remove), std::move(success), std::move(failure));
    Q_UNUSED(asking);
}

QCoro::Task<> MasterScreen::askDelete(QPointer<MasterDialog> question, std::function<QCoro::Task<WriteResult>()> remove,
                                      QString success, QString failure)
{
    QPointer<MasterScreen> self(this);
    auto asking = context()->overlays()->showDialog<bool>(question);
    const std::optional<bool> yes = co_await std::move(asking);
    // A missing result counts as no, and so does a screen destroyed while waiting.
    if (!self || !yes.value_or(false))
        co_return;
    setBusy(true);
    auto removing = remove();
    const WriteResult result = co_await std::move(removing);
    if (!self)
        co_return;
    setBusy(false);
    // Success and failure both end in a toast, since the question dialog has already closed.
    say(result.accepted ? outcomeText(result, success, failure) : failureText(result, failure), result.accepted);
}
