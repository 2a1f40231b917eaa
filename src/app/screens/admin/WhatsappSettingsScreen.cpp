/*
 * Builds a settings page for the sender accounts: a banner with a status refresh, one account card
 * per client listed by WhatsAppStatus, and below them a test-message form beside a card of fixed
 * routing rules. Each card shows either the linked account or a QR code to scan, and repaints from
 * the store's status whenever the store signals a change. Restart, logout, send and refresh each
 * run as a coroutine that raises a shared busy counter, awaits the store, reports the outcome as a
 * notification and lowers the counter. A QPointer checked after every await keeps a page destroyed
 * mid-request from being touched. Cards and the bottom row stack vertically under a set width.
 */
#include "screens/admin/WhatsappSettingsScreen.h"

#include "kit/Notice.h"
#include "kit/BusyLayer.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/FormField.h"
#include "kit/SectionState.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "providers/WhatsappStore.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/PictureDecoding.h"
#include "toolkit/SnackBarHost.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace {

const QString greeting =
    QStringLiteral("Hello! This is a test message from Zerudarazu Zeride 🌿. Connection verified successfully!");

// Below this width the cards, and the form beside the rules, stand under each other.
constexpr int wideRows = 900;

// Picks a card title colour by account key: "morning" and "courier" get their own colours, and
// every other key, unknown ones included, falls back to the evening colour.
QColor accentOf(const QString &key)
{
    namespace W = ScreenTheme::Whatsapp;
    if (key == QLatin1String("morning"))
        return AppTheme::color(W::morning);
    if (key == QLatin1String("courier"))
        return AppTheme::color(W::courier);
    return AppTheme::color(W::evening);
}

} // namespace

// One sender account: its title and status, the linked account or the QR code to scan, and
// its two actions.
class WhatsappSettingsScreen::AccountCard : public Kit::Card
{
public:
    // Lays out the title and status pill, the ready panel, the scan panel and the two actions; the
    // card keeps the client key so the screen can ask the status for this account.
    AccountCard(const WhatsAppStatus::Client &c, QWidget *parent) : Kit::Card(parent, 20), key(c.key)
    {
        setObjectName(QStringLiteral("account_") + c.key);
        setSpacing(14);
        auto *head = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        auto *title = new Kit::Text(c.title, AppTheme::cardTitle, Kit::Tone::Normal, this);
        title->setColor(accentOf(c.key));
        title->setObjectName(QStringLiteral("accountTitle"));
        titles->addWidget(title);
        titles->addWidget(Kit::Text::wrapped(c.subtitle, AppTheme::smallBody, Kit::Tone::Muted, this));
        head->addLayout(titles, 1);
        pill = new Kit::Pill({}, this);
        pill->setObjectName(QStringLiteral("accountStatus"));
        head->addWidget(pill, 0, Qt::AlignTop);
        column()->addLayout(head);

        // The ready panel and the scan panel below are never shown together: show() makes exactly
        // one of them visible from isReady().
        ready = new Kit::Card(this, 14);
        ready->setObjectName(QStringLiteral("accountReady"));
        ready->setTone(Kit::Tone::Success);
        ready->setSpacing(4);
        auto *tick = new QHBoxLayout;
        tick->setSpacing(8);
        tick->addWidget(new Kit::Glyph(QStringLiteral("check_circle"), Kit::toneColor(Kit::Tone::Success), 20, ready));
        tick->addWidget(new Kit::Text(QStringLiteral("Account Ready!"), AppTheme::strong, Kit::Tone::Success, ready), 1);
        ready->column()->addLayout(tick);
        name = new Kit::ElidedLabel(QString(), AppTheme::labelStrong, Kit::Tone::Normal, ready);
        name->setObjectName(QStringLiteral("accountName"));
        phoneLine = new Kit::ElidedLabel(QString(), AppTheme::smallBody, Kit::Tone::Normal, ready);
        phoneLine->setObjectName(QStringLiteral("accountPhone"));
        platform = new Kit::ElidedLabel(QString(), AppTheme::smallBody, Kit::Tone::Muted, ready);
        platform->setObjectName(QStringLiteral("accountPlatform"));
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(phoneLine), static_cast<QWidget *>(platform)})
            ready->column()->addWidget(w);
        column()->addWidget(ready);

        scan = new QWidget(this);
        scan->setObjectName(QStringLiteral("accountScan"));
        auto *scanColumn = new QVBoxLayout(scan);
        scanColumn->setContentsMargins(0, 0, 0, 0);
        scanColumn->setSpacing(10);
        // Fixed at qrEdge on both sides, so the card keeps its size whether the QR image or the
        // placeholder glyph fills it.
        auto *frame = new Kit::Card(scan, 6);
        frame->setObjectName(QStringLiteral("qrFrame"));
        frame->setLook(Kit::Card::Look::Accent);
        frame->setFixedSize(qrEdge, qrEdge);
        qr = new QLabel(frame);
        qr->setObjectName(QStringLiteral("qrImage"));
        qr->setAlignment(Qt::AlignCenter);
        frame->column()->addWidget(qr, 1);
        placeholder = new Kit::Glyph(QStringLiteral("qr_code_2"), Kit::toneColor(Kit::Tone::Muted), 72, frame);
        placeholder->setObjectName(QStringLiteral("qrPlaceholder"));
        frame->column()->addWidget(placeholder, 1, Qt::AlignCenter);
        scanColumn->addWidget(frame, 0, Qt::AlignHCenter);
        auto *hint = Kit::Text::wrapped(QStringLiteral("Scan this QR code on your phone to connect."), AppTheme::smallBody,
                                        Kit::Tone::Muted, scan);
        hint->setAlignment(Qt::AlignCenter);
        scanColumn->addWidget(hint);
        column()->addWidget(scan);
        // The stretch pushes the action row to the bottom, so cards sharing a row line up their
        // buttons even when one shows the taller scan panel.
        column()->addStretch(1);

        auto *actions = new QHBoxLayout;
        actions->setSpacing(10);
        restart = new Kit::Button(QStringLiteral("Restart"), Kit::Button::Variant::Outlined, this);
        restart->setObjectName(QStringLiteral("accountRestart"));
        restart->setIconName(QStringLiteral("restart_alt"));
        logout = new Kit::Button(QStringLiteral("Logout"), Kit::Button::Variant::Filled, Kit::Button::ButtonTone::Danger, this);
        logout->setObjectName(QStringLiteral("accountLogout"));
        logout->setIconName(QStringLiteral("logout"));
        actions->addWidget(restart, 1);
        actions->addWidget(logout, 1);
        column()->addLayout(actions);
        // Paints the card from a default account so pill, labels and panel choice are set before
        // the first status arrives.
        show(SenderAccount{});
    }

    // Redraws everything from one account, safe to call repeatedly. The pill is green only when
    // ready, else amber; the QR picture is rebuilt on every call, and an account with no usable
    // picture shows the placeholder instead.
    void show(const SenderAccount &account)
    {
        pill->setFace(Kit::PillFace::ofTone(QStringLiteral("● ") + account.label(),
                                            account.isReady() ? Kit::Tone::Success : Kit::Tone::Warning));
        ready->setVisible(account.isReady());
        scan->setVisible(!account.isReady());
        name->setText(DisplayText::cleaned(account.name));
        // Phone and platform pass through DisplayText::isolated, so text from the server cannot
        // reorder the fixed "+" and "Platform: " around it.
        phoneLine->setText(QStringLiteral("+") + DisplayText::isolated(account.phone));
        platform->setText(QStringLiteral("Platform: ") + DisplayText::isolated(account.platform));
        const QPixmap picture = qrPixmap(account, qrEdge - 16, devicePixelRatioF());
        qr->setPixmap(picture);
        qr->setVisible(!picture.isNull());
        placeholder->setVisible(picture.isNull());
    }

    // Public so the screen can attach its restart and logout actions and look up this card's
    // status by key.
    QString key;
    Kit::Button *restart;
    Kit::Button *logout;

private:
    Kit::Pill *pill;
    Kit::Card *ready;
    Kit::ElidedLabel *name;
    Kit::ElidedLabel *phoneLine;
    Kit::ElidedLabel *platform;
    QWidget *scan;
    QLabel *qr;
    QLabel *placeholder;
};

// Wires the page: status failures appear in statusSection over the cards, store changes repaint
// through showStatus, and width changes go to arrange.
WhatsappSettingsScreen::WhatsappSettingsScreen(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::top(QStringLiteral("WhatsApp Configuration")), Body::Scroll, parent),
      store(ctx->store<WhatsappStore>())
{
    setObjectName(QStringLiteral("WhatsappSettingsScreen"));
    setMaxContentWidth(1400);
    setContentMargins(24);
    setContentSpacing(24);

    contentLayout()->addWidget(buildHeader());

    // The accounts, under the failure of their status read when it failed.
    statusSection = new Kit::SectionState(content());
    // The returned task is dropped; fetchStatus holds the busy layer itself until the read ends.
    connect(statusSection, &Kit::SectionState::retryRequested, this, [this] { (void)fetchStatus(); });
    auto *cardsBox = new QWidget;
    cardRow = new QBoxLayout(QBoxLayout::LeftToRight, cardsBox);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(20);
    for (const WhatsAppStatus::Client &c : WhatsAppStatus::clients()) {
        auto *card = new AccountCard(c, cardsBox);
        cardRow->addWidget(card, 1);
        cards << card;
        // The key is captured by value, so each card's buttons act on their own account after the
        // loop has moved on.
        card->restart->setAction([this, key = c.key] { return restart(key); });
        card->logout->setAction([this, key = c.key] { return logout(key); });
    }
    statusSection->setContent(cardsBox);
    contentLayout()->addWidget(statusSection);

    auto *bottom = new QWidget(content());
    bottomRow = new QBoxLayout(QBoxLayout::LeftToRight, bottom);
    bottomRow->setContentsMargins(0, 0, 0, 0);
    bottomRow->setSpacing(24);
    bottomRow->addWidget(buildTestCard(), 4);
    bottomRow->addWidget(buildRules(), 5);
    contentLayout()->addWidget(bottom);
    contentLayout()->addStretch(1);

    layer = new Kit::BusyLayer(scrollArea());
    connect(this, &Kit::Page::widthChanged, this, &WhatsappSettingsScreen::arrange);
    connect(store, &Store::changed, this, &WhatsappSettingsScreen::showStatus);
    // Paints whatever the store already holds, so the cards are filled before any reply.
    showStatus();
    // The page is built with the doctor's layout, long before it is chosen: ask now.
    setBusy(true);
    // Deferred to the event loop, so the read starts once construction has finished rather than
    // inside the constructor.
    QTimer::singleShot(0, this, [this] {
        auto first = fetchStatus();
        Q_UNUSED(first);
        setBusy(false); // the fetch holds the page busy by itself
    });
}

// The banner's row turns into a column below 640 wide, with the refresh button then aligned left
// under the texts instead of centred beside them.
QWidget *WhatsappSettingsScreen::buildHeader()
{
    namespace W = ScreenTheme::Whatsapp;
    auto *header = new Kit::Card(content(), 24);
    header->setObjectName(QStringLiteral("whatsappHeader"));
    header->setColors(AppTheme::color(W::banner), QColor());
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setSpacing(16);
    row->addWidget(new Kit::Glyph(QStringLiteral("forum"), AppTheme::color(W::onBanner), 36, header), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(Kit::Text::wrapped(QStringLiteral("Multi-Session WhatsApp Settings"), AppTheme::mediumHeading.colored(W::onBanner),
                                        Kit::Tone::Normal, header));
    texts->addWidget(
        Kit::Text::wrapped(QStringLiteral("Manage shifts and courier dispatch accounts independently. Active instances "
                                          "automatically routing messages."),
                           AppTheme::body.colored(W::onBannerSoft), Kit::Tone::Normal, header));
    row->addLayout(texts, 1);
    auto *refresh = new Kit::Button(QStringLiteral("Refresh Status"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::OnDark, header);
    refresh->setObjectName(QStringLiteral("refreshStatus"));
    refresh->setIconName(QStringLiteral("refresh"));
    // Returning the task lets the button hold on to the running refresh; the busy layer comes from
    // fetchStatus.
    refresh->setAction([this] { return fetchStatus(); });
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    header->column()->addLayout(row);
    connect(this, &Kit::Page::widthChanged, header, [row, refresh](int width) {
        row->setDirection(width < 640 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        row->setAlignment(refresh, width < 640 ? Qt::AlignLeft : Qt::AlignVCenter);
    });
    return header;
}

QWidget *WhatsappSettingsScreen::buildTestCard()
{
    auto *card = new Kit::Card(content(), 20);
    card->setObjectName(QStringLiteral("testMessageCard"));
    card->setSpacing(14);
    card->column()->addWidget(new Kit::Text(QStringLiteral("Send Test Message"), AppTheme::cardTitle, Kit::Tone::Normal, card));

    client = new QComboBox;
    client->setObjectName(QStringLiteral("sendVia"));
    client->setFocusPolicy(Qt::StrongFocus);
    // Its longest choice does not hold a narrow window wider than the screen.
    client->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    client->setMinimumContentsLength(16);
    // The first choice is the automatic route; the rest follow the clients' order. sendMessage
    // maps the chosen text back through clientFor, so the texts here must match what clientFor
    // expects.
    client->addItem(WhatsAppStatus::autoRouteChoice());
    for (const WhatsAppStatus::Client &c : WhatsAppStatus::clients())
        client->addItem(c.choice);
    card->column()->addWidget(new Kit::FormField(QStringLiteral("Send Via Client"), client, card));

    auto *phoneBox = new QWidget;
    auto *phoneRow = new QHBoxLayout(phoneBox);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(8);
    auto *prefix = new Kit::Card(phoneBox, 0);
    prefix->setLook(Kit::Card::Look::Inset);
    prefix->setPadding(10, 0);
    prefix->setFixedHeight(Kit::FormField::denseHeight);
    prefix->column()->addWidget(new Kit::Text(QStringLiteral("IN +91"), AppTheme::labelStrong, Kit::Tone::Muted, prefix), 1,
                                Qt::AlignVCenter);
    phoneRow->addWidget(prefix);
    phone = new QLineEdit(phoneBox);
    phone->setObjectName(QStringLiteral("testPhone"));
    phone->setPlaceholderText(QStringLiteral("Enter 10-digit mobile number"));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone->setProperty("dense", true);
    phone->setFixedHeight(Kit::FormField::denseHeight);
    phoneRow->addWidget(phone, 1);
    card->column()->addWidget(new Kit::FormField(QStringLiteral("Phone Number"), phoneBox, card));

    message = new QPlainTextEdit;
    message->setObjectName(QStringLiteral("testMessage"));
    message->setPlaceholderText(QStringLiteral("Type your message..."));
    message->setPlainText(greeting);
    message->setTabChangesFocus(true);
    // Four text lines tall plus 24 pixels for the frame and padding, fixed so the box does not
    // grow with the message.
    message->setFixedHeight(message->fontMetrics().lineSpacing() * 4 + 24);
    card->column()->addWidget(new Kit::FormField(QStringLiteral("Message"), message, card));

    auto *send = new Kit::Button(QStringLiteral("Send Test Message"), Kit::Button::Variant::Filled, card);
    send->setObjectName(QStringLiteral("sendTest"));
    send->setIconName(QStringLiteral("send"));
    send->setAction([this] { return sendMessage(); });
    // Enter in the phone field clicks Send, running the same action as the button.
    connect(phone, &QLineEdit::returnPressed, send, &QPushButton::click);
    card->column()->addWidget(send);
    card->column()->addStretch(1);
    return card;
}

QWidget *WhatsappSettingsScreen::buildRules()
{
    auto *card = new Kit::Card(content(), 20);
    card->setObjectName(QStringLiteral("routingRules"));
    card->setSpacing(14);
    card->column()->addWidget(
        Kit::Text::wrapped(QStringLiteral("Multi-Client Active Routing Rules"), AppTheme::cardTitle, Kit::Tone::Normal, card));
    // Fixed display text only; nothing on the page reads these rules or applies them.
    const std::pair<QString, QString> rules[] = {
        {QStringLiteral("Time Routing:"),
         QStringLiteral("Messages trigger automatically via the Morning Account between 08:00 AM and 03:59 PM. Otherwise, "
                        "they route via the Evening Account.")},
        {QStringLiteral("Courier Routing:"),
         QStringLiteral("Any direct doctor order message or online pharmacy dispatch confirmation containing \"dispatch\" or "
                        "\"online order\" automatically routes via the Courier Account.")},
        {QStringLiteral("Fail-Safe Fallback:"),
         QStringLiteral("If a preferred account is disconnected or offline, the system automatically routes the message "
                        "through any other connected account to guarantee delivery!")},
        {QStringLiteral("Permanent Logout Fix:"),
         QStringLiteral("Added connection keep-alives every 15 minutes, automated session folder sanitization on "
                        "authentication failure, and desktop Chrome user-agents.")},
    };
    for (const auto &[label, text] : rules) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new Kit::Glyph(QStringLiteral("check_circle"), Kit::toneColor(Kit::Tone::Primary), 18, card), 0,
                       Qt::AlignTop);
        // Fixed texts of our own, so a bold label inline is safe as markup.
        auto *rule = Kit::Text::wrapped(QStringLiteral("<b>%1</b> %2").arg(label.toHtmlEscaped(), text.toHtmlEscaped()),
                                        AppTheme::body, Kit::Tone::Normal, card);
        rule->setObjectName(QStringLiteral("routingRule"));
        // The label and text are escaped before being wrapped in <b>, so only that tag is read as
        // markup.
        rule->setTextFormat(Qt::RichText);
        row->addWidget(rule, 1);
        card->column()->addLayout(row);
    }
    card->column()->addStretch(1);
    return card;
}

// Called on every page width change: below wideRows (900) both the account cards and the
// test/rules row stack top to bottom, otherwise they sit side by side.
void WhatsappSettingsScreen::arrange(int width)
{
    const auto direction = width < wideRows ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    cardRow->setDirection(direction);
    bottomRow->setDirection(direction);
}

// Returns a null pixmap when the account has no picture or the bytes do not decode, which show()
// takes as the cue for the placeholder.
QPixmap WhatsappSettingsScreen::qrPixmap(const SenderAccount &account, int edge, qreal dpr)
{
    const std::optional<QByteArray> bytes = account.qrPicture();
    if (!bytes)
        return {};
    // maxQrPixels caps the decoded image size.
    const QImage image = PictureDecoding::qrCode(*bytes, maxQrPixels);
    if (image.isNull())
        return {};
    // Scales to device pixels, then marks the ratio back: for edge 200 at dpr 1.5 the image is
    // 300×300 device pixels and lays out as 200×200.
    const int device = qRound(edge * dpr);
    // Square modules stay sharp: no smoothing.
    QPixmap pixmap = QPixmap::fromImage(image.scaled(device, device, Qt::KeepAspectRatio, Qt::FastTransformation));
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Each card asks the status value for its own key, even when the read failed; the failure only
// adds the message over the content.
void WhatsappSettingsScreen::showStatus()
{
    const Remote<WhatsAppStatus> &status = store->status();
    for (AccountCard *card : std::as_const(cards))
        card->show(status.value().account(card->key));
    // The cards stay: an account whose status is not known shows as offline.
    if (status.isFailed())
        statusSection->showFailedOverContent(QStringLiteral("Could not read the accounts' status: ")
                                             + DisplayText::isolated(status.error()));
    else
        statusSection->showContent();
}

// Counts overlapping operations so the layer clears only when the last one ends; clamping at 0
// keeps an extra "off" from pushing the count negative and hiding the next "on".
void WhatsappSettingsScreen::setBusy(bool on)
{
    busyCount = qMax(0, busyCount + (on ? 1 : -1));
    layer->setBusy(busyCount > 0);
}

// Busy for the length of the store's read; the cards repaint through the store's changed signal,
// not from anything returned here.
QCoro::Task<> WhatsappSettingsScreen::fetchStatus()
{
    QPointer<WhatsappSettingsScreen> self(this);
    setBusy(true);
    auto reading = store->fetchStatus();
    co_await std::move(reading);
    // The page may have been destroyed while waiting; then the counter and layer are not touched.
    if (self)
        setBusy(false);
}

// Busy trace when the write is not done: 1 here, 2 during the follow-up status read, back to 1
// when it ends, 0 at the end, so the layer never flickers off between write and read.
QCoro::Task<> WhatsappSettingsScreen::restart(QString key)
{
    QPointer<WhatsappSettingsScreen> self(this);
    setBusy(true);
    auto writing = store->restart(key);
    const WriteResult result = co_await std::move(writing);
    // The report and the follow-up read both need the page, so a page gone during the write ends
    // the task here.
    if (!self)
        co_return;
    report(result, QStringLiteral("Restart signal sent"), QStringLiteral("Failed to restart the session"));
    // Busy through the status read that follows (a lost answer's read back was that read).
    if (result.check == WriteResult::Check::NotDone) {
        auto reading = fetchStatus();
        co_await std::move(reading);
    }
    // Checked again because the page can also disappear while the follow-up read is awaited.
    if (self)
        setBusy(false);
}

// Follows the same steps as restart: write, report, status read back when the write was not done,
// then release the busy count.
QCoro::Task<> WhatsappSettingsScreen::logout(QString key)
{
    QPointer<WhatsappSettingsScreen> self(this);
    setBusy(true);
    auto writing = store->logout(key);
    const WriteResult result = co_await std::move(writing);
    if (!self)
        co_return;
    report(result, QStringLiteral("Logged out successfully"), QStringLiteral("Failed to log out the session"));
    if (result.check == WriteResult::Check::NotDone) {
        auto reading = fetchStatus();
        co_await std::move(reading);
    }
    if (self)
        setBusy(false);
}

QCoro::Task<> WhatsappSettingsScreen::sendMessage()
{
    QPointer<WhatsappSettingsScreen> self(this);
    const QString number = phone->text().trimmed();
    // Checked before raising the busy count, so an empty number only shows the error and never
    // shows the layer.
    if (number.isEmpty()) {
        say(QStringLiteral("Please enter a phone number"), false);
        co_return;
    }
    setBusy(true);
    // The number goes as typed: the "IN +91" in front adds nothing to it.
    auto sending = store->sendTestMessage(number, message->toPlainText().trimmed(), WhatsAppStatus::clientFor(client->currentText()));
    const WriteResult result = co_await std::move(sending);
    if (!self)
        co_return;
    report(result, QStringLiteral("Message sent successfully"), QStringLiteral("Failed to send the message"));
    setBusy(false);
}

// The checks run in order: accepted shows the server's message or the success text; an unconfirmed
// write shows its own message as an error; status 0 means no reply came; any other refusal shows
// the server's message or the fixed failure text.
void WhatsappSettingsScreen::report(const WriteResult &result, const QString &success, const QString &failureText)
{
    if (result.accepted)
        say(result.messageOr(success), true);
    else if (result.unconfirmed())
        // It went out: what the status read back shows, never "not reached".
        say(result.message, false);
    else if (result.status == 0)
        say(QStringLiteral("Failed to reach the server"), false);
    else
        say(result.messageOr(failureText), false);
}

// Every notification passes through DisplayText::cleaned, including server messages, and only the
// success flag decides its tone.
void WhatsappSettingsScreen::say(const QString &text, bool success)
{
    notify(DisplayText::cleaned(text), success ? Kit::Tone::Success : Kit::Tone::Error);
}
