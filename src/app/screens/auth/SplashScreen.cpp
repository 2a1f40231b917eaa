/*
 * The sign-in page: a cover picture decoded on a worker thread, a scroll area whose canvas holds a
 * frosted card (role tabs, e-mail and password fields, "Remember me", "Forgot Password?" and the
 * sign-in button), and a pill shown while a saved session is restored. Construction either shows
 * the form at once or shows the pill and, after the first painted frame or 500 ms, runs the
 * session restore exactly once. A successful restore or login asks the shell to go home when this
 * page is still the navigator's top; otherwise the card enters with a fade and slide, and refusals
 * appear as snack-bar notices. Resizes drive the layout: resizeEvent sets the desktop flag, while
 * the canvas filter and the entrance animation both reposition the card.
 */
#include "screens/auth/SplashScreen.h"

#include "AppContext.h"
#include "providers/ClinicProvider.h"
#include "services/ApiService.h"
#include "navigation/Roles.h"
#include "navigation/Shell.h"
#include "kit/Controls.h"
#include "kit/Notice.h"
#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/Text.h"
#include "kit/Tone.h"
#include "theme/AppTheme.h"
#include "theme/ScreenTheme.h"
#include "toolkit/Animations.h"
#include "toolkit/Icons.h"
#include "toolkit/Navigator.h"
#include "toolkit/Pictures.h"
#include "toolkit/Spinner.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QEasingCurve>
#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Windows at least this wide count as desktop: the card sits towards the right edge and the
// picture gets no dark veil; narrower ones centre the card and dim the picture.
constexpr int desktopBreakpoint = 800;
// Upper bound of the card width in placeCard; its lower bound there is 200.
constexpr int cardMaxWidth = 600;
// Passed through Pictures::variant with the screen's pixel ratio before it is decoded in the
// constructor.
const QString backgroundImage = QStringLiteral(":/assets/images/loginnew.jpeg");
// Used when a login fails and the clinic provider gives no message, or an empty one.
const QString fallbackLoginMessage = QStringLiteral("Invalid credentials. Server login failed.");
// A refused certificate's words say what to set, the keyring's what it means: long enough to
// be read and written down.
constexpr int certificateNoticeMs = 15000;
// The "Forgot Password?" button shows only this text, for 4000 ms.
const QString forgotPasswordMessage = QStringLiteral("Please contact your administrator to reset credentials.");

} // namespace

namespace SplashDetail {

// What shows while the saved session is checked: a spinner and a line on a frosted pill.
class RestoreIndicator : public QWidget
{
public:
    // Sized by adjustSize so placeRestoring can centre it; it is a child of the screen itself, not
    // of the scroll canvas, so it stays centred over the whole window.
    explicit RestoreIndicator(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("restoreProgress"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(18, 12, 22, 12);
        row->setSpacing(12);
        row->addWidget(new Spinner(QColor::fromRgba(AppTheme::primary), 20, 2.5, this));
        auto *text = new Kit::Text(QStringLiteral("Restoring your session…"), AppTheme::body, this);
        text->setObjectName(QStringLiteral("restoreText"));
        text->setWeight(600);
        row->addWidget(text);
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::withAlpha(AppTheme::white, 230));
        // A corner radius of half the height gives fully round ends; the fill is white at alpha
        // 230 of 255, so the picture shows faintly through.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// The eye after the password: shows or hides the text; drawn here so its focus shows.
class EyeButton : public QAbstractButton
{
public:
    // A fixed 32 px square; paintEvent insets the 20 px icon by 6 px on each side so it sits
    // centred.
    explicit EyeButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(32, 32);
    }
    void setIconName(const QString &name)
    {
        // The icon is drawn in paintEvent, so a new name needs a repaint.
        iconName = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Icons::paint(&p, iconName, QRectF(6, 6, 20, 20), QColor::fromRgba(AppTheme::textMuted));
        if (hasFocus())
            Kit::paintFocusRing(&p, QRectF(rect()), height() / 2.0);
    }

private:
    QString iconName;
};

// One role tab: the picture (or its icon) above the label, grown and underlined while chosen.
class RoleTab : public QAbstractButton
{
public:
    // The object name carries the role key, giving each tab its own name.
    RoleTab(const SplashScreen::RoleTabLook &look, QWidget *parent) : QAbstractButton(parent), look(look)
    {
        setObjectName(QStringLiteral("roleTab_") + look.key);
        setText(look.label);
        setCursor(Qt::PointingHandCursor);
        // Tab focus only: a click on a tab leaves keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // At its chosen size, so the painter only ever shrinks it a little.
        image = Pictures::pixmap(QStringLiteral(":/") + look.image, QSize(29, 29));
    }

    const QString &key() const { return look.key; }
    bool isChosen() const { return chosen; }
    // True when the picture failed to load; paintEvent then draws look.fallbackIcon instead.
    bool usesFallbackIcon() const { return image.isNull(); }

    void setChosen(bool on, bool animate)
    {
        // An animated call that changes nothing is dropped; an unanimated one always snaps, which
        // buildRoleTabs relies on for the first state.
        if (on == chosen && animate)
            return;
        chosen = on;
        const qreal targetScale = on ? 1.2 : 1.0;
        const qreal targetBar = on ? 1.0 : 0.0;
        // Running animations are stopped first so two never drive scale or bar at once;
        // DeleteWhenStopped then deletes them and the QPointer members read null.
        if (scaleAnim)
            scaleAnim->stop();
        if (barAnim)
            barAnim->stop();
        if (!animate) {
            scale = targetScale;
            bar = targetBar;
            update();
            return;
        }
        // The picture grows with a slight overshoot; the bar fades in beneath it.
        scaleAnim = Animations::create(this, 200, QEasingCurve::OutBack, scale, targetScale, [this](const QVariant &v) {
            scale = v.toReal();
            update();
        });
        barAnim = Animations::create(this, 200, QEasingCurve::InOutQuad, bar, targetBar, [this](const QVariant &v) {
            bar = v.toReal();
            update();
        });
        Animations::start(scaleAnim, QAbstractAnimation::DeleteWhenStopped);
        Animations::start(barAnim, QAbstractAnimation::DeleteWhenStopped);
    }

    // 62 px tall fits the layout in paintEvent: picture centred at y 18, label from 36 to 50, bar
    // from 54 to 56.
    QSize sizeHint() const override { return {60, 62}; }
    QSize minimumSizeHint() const override { return {44, 62}; }

protected:
    // The picture is drawn 24 px times scale, so 24 px unchosen and 28.8 px chosen, from the 29 px
    // pixmap; the fallback icon is 20 px times scale.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal cx = width() / 2.0;
        const qreal imageCentreY = 18;
        if (!image.isNull()) {
            const qreal side = 24 * scale;
            p.drawPixmap(QRectF(cx - side / 2, imageCentreY - side / 2, side, side), image, image.rect());
        } else {
            const qreal side = 20 * scale;
            const QRgb colour = chosen ? AppTheme::primary : AppTheme::textMuted;
            Icons::paint(&p, look.fallbackIcon, QRectF(cx - side / 2, imageCentreY - side / 2, side, side), QColor::fromRgba(colour));
        }
        QFont f = AppTheme::tabLabel.font();
        f.setWeight(chosen ? QFont::Bold : QFont::Medium);
        p.setFont(f);
        p.setPen(QColor::fromRgba(chosen ? AppTheme::primary : AppTheme::textPrimary));
        const QRectF labelRect(0, 36, width(), 14);
        // The label is cut with an ellipsis to the tab width, since tabs share the row equally.
        p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(look.label, Qt::ElideRight, width()));
        // Alpha and width both follow bar: at bar 0.5 the underline is 8 px wide with alpha
        // qRound(127.5) = 128; below 0.01 nothing is drawn.
        if (bar > 0.01) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::withAlpha(AppTheme::primary, qRound(bar * 255)));
            const qreal w = 16 * bar;
            p.drawRoundedRect(QRectF(cx - w / 2, 54, w, 2), 1, 1);
        }
        if (hasFocus())
            Kit::paintFocusRing(&p, QRectF(rect()), 8);
    }

private:
    SplashScreen::RoleTabLook look;
    QPixmap image;
    bool chosen = false;
    qreal scale = 1.0;
    qreal bar = 0.0;
    QPointer<QVariantAnimation> scaleAnim;
    QPointer<QVariantAnimation> barAnim;
};

// A white rounded field with its label floating on the top border, an icon before the text
// and room for icons after it.
class SignInField : public QWidget
{
public:
    // The widget is notch + 54 = 63 px tall; the box starts at y = notch, so the label drawn from
    // 0 to 2 × notch straddles its top border.
    SignInField(const QString &label, const QString &iconName, QWidget *parent) : QWidget(parent), label(label)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(notch + 54);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, notch + 2, 12, 2);
        row->setSpacing(10);
        auto *icon = new Kit::Glyph(iconName, QColor::fromRgba(AppTheme::primary), 20, this);
        icon->setFixedSize(20, 20);
        row->addWidget(icon);
        field = new QLineEdit(this);
        field->setFrame(false);
        field->setProperty("bare", true); // the box around it is painted here
        // The inner line edit's focus decides the border colour and width and the label colour, so
        // its focus events are watched here.
        field->installEventFilter(this);
        row->addWidget(field, 1);
        // Trailing widgets are added to this same row, after the stretching line edit.
        trailing = row;
    }

    QLineEdit *edit() const { return field; }
    void addTrailing(QWidget *w) { trailing->addWidget(w); }
    bool focusRing() const { return focused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only records focus; returning the base result lets the line edit still handle the event.
        if (watched == field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            focused = event->type() == QEvent::FocusIn;
            update();
        }
        return QWidget::eventFilter(watched, event);
    }

    // A press on the padding, icon or border focuses the text.
    void mousePressEvent(QMouseEvent *) override { field->setFocus(Qt::MouseFocusReason); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal pen = focused ? 1.8 : 1.5;
        // The box is inset by half the pen width so the stroke stays inside the widget.
        const QRectF box = QRectF(0, notch, width(), height() - notch).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 16, 16);

        QFont f = AppTheme::smallBody.font();
        f.setWeight(QFont::Medium);
        const int textWidth = QFontMetrics(f).horizontalAdvance(label);
        // Four px of padding on each side of the text; twice the notch tall so the text centres on
        // the border line at y = notch.
        const QRectF labelRect(16, 0, textWidth + 8, notch * 2);
        p.save();
        // The outline is drawn with the label's rectangle clipped out, leaving the gap the label
        // sits in.
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(labelRect.toAlignedRect())));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(focused ? QColor::fromRgba(AppTheme::primary) : AppTheme::withAlpha(AppTheme::primary, 76), pen));
        p.drawRoundedRect(box, 16, 16);
        p.restore();

        p.setFont(f);
        p.setPen(QColor::fromRgba(focused ? AppTheme::primary : AppTheme::textMuted));
        p.drawText(labelRect, Qt::AlignCenter, label);
    }

private:
    static constexpr int notch = 9;
    QString label;
    QLineEdit *field = nullptr;
    QHBoxLayout *trailing = nullptr;
    bool focused = false;
};

// "Remember me": an emerald box with a white tick, drawn here so it matches the card.
class RememberBox : public QCheckBox
{
public:
    RememberBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // 18 px box, 8 px gap, the text and 8 px spare; 28 px tall.
        return {18 + 8 + QFontMetrics(AppTheme::label.font()).horizontalAdvance(text()) + 8, 28};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A click anywhere on the widget, text included, toggles it.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A 17 px box 4 px from the left, vertically centred; the text starts at x = 29, past it.
        const QRectF box(4, (height() - 18) / 2.0 + 0.5, 17, 17);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(AppTheme::primary));
            p.drawRoundedRect(box, 4, 4);
            Icons::paint(&p, QStringLiteral("check"), box.adjusted(2, 2, -2, -2), Qt::white);
        } else {
            p.setPen(QPen(QColor::fromRgba(AppTheme::textMuted), 1.5));
            p.setBrush(Qt::white);
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        if (hasFocus())
            Kit::paintFocusRing(&p, QRectF(rect()), 6);
        p.setPen(QColor::fromRgba(AppTheme::textSecondary));
        p.setFont(AppTheme::label.font());
        p.drawText(QRectF(29, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

} // namespace SplashDetail


// Built once from Roles::all on the first call and shared afterwards; the tab order follows that
// list.
const QList<SplashScreen::RoleTabLook> &SplashScreen::roleTabs()
{
    static const QList<RoleTabLook> looks = [] {
        QList<RoleTabLook> out;
        for (const RoleInfo &r : Roles::all())
            out.append({r.label, r.key, r.picture, r.fallbackIcon});
        return out;
    }();
    return looks;
}

// With skipAutoLogin the form shows at once; otherwise the restore pill shows and the session
// restore is scheduled.
SplashScreen::SplashScreen(AppContext *ctx_, bool skipAutoLogin, QWidget *parent)
    : QWidget(parent), ctx(ctx_), skip(skipAutoLogin)
{
    setObjectName(QStringLiteral("SplashScreen"));
    ClinicProvider *clinic = ctx->clinic();
    // Decoded on a worker: the window shows at once in the theme's colour, and the picture
    // fills it a moment later.
    auto *decode = new QFutureWatcher<QImage>(this);
    connect(decode, &QFutureWatcherBase::finished, this, [this, decode] {
        // The watcher's signal arrives on this object's thread; clearing scaledBackground makes
        // the next paint scale the new picture. A file that fails to decode leaves a null picture,
        // and paintEvent keeps the plain colour fill.
        background = QPixmap::fromImage(decode->result());
        decode->deleteLater();
        scaledBackground = QPixmap();
        update();
    });
    // The file name and pixel ratio are taken here on the main thread; only the QImage load runs
    // on the worker.
    decode->setFuture(QtConcurrent::run([file = Pictures::variant(backgroundImage, devicePixelRatioF())] { return QImage(file); }));

    // The scroll area lets the card scroll when the window is shorter than it; placeCard sets the
    // canvas's minimum height for that.
    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setProperty("kitScroll", true);
    scroll->viewport()->setAutoFillBackground(false);
    canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("splashCanvas"));
    // Canvas resizes reposition the card through eventFilter.
    canvas->installEventFilter(this);
    scroll->setWidget(canvas);
    // The scroll area makes its widget paint a background; the picture below must show.
    canvas->setAutoFillBackground(false);

    // The card stays hidden until showForm.
    buildCard();
    card->hide();
    restoring = new SplashDetail::RestoreIndicator(this);
    restoring->hide();

    // The button's busy state follows the clinic provider's loading state, set once now and on
    // each change.
    connect(clinic, &ClinicProvider::changed, this, &SplashScreen::updateSignInButton);
    updateSignInButton();

    if (skip) {
        showForm();
    } else {
        // Any wait shows progress: the restore may take as long as the server's time-outs.
        restoring->show();
        placeRestoring();
        // After the page is on the navigator, so a quick restore can replace it, and once the
        // window is on screen: the saved session's first look at the keychain connects to the
        // session bus (on a bare X server it starts one), which the first frame need not wait for.
        QTimer::singleShot(0, this, [this] { startRestoreWhenShown(); });
    }
}

SplashScreen::~SplashScreen() = default;

// False before the card exists and while it is hidden, as during the restore.
bool SplashScreen::isFormShown() const { return card && !card->isHidden(); }

void SplashScreen::buildCard()
{
    // A translucent frosted panel over the picture.
    card = new Kit::Card(canvas, 32);
    card->setObjectName(QStringLiteral("signInCard"));
    card->setColors(AppTheme::withAlpha(AppTheme::white, 214), AppTheme::withAlpha(AppTheme::white, 191));
    card->setRadius(24);
    card->setSpacing(0);
    QVBoxLayout *col = card->column();
    buildGreeting(col);
    col->addWidget(buildRoleTabs());
    col->addSpacing(22);
    buildFields(col);
    col->addLayout(buildOptions());
    col->addSpacing(24);

    // Busy (disabled, a ring in place of its text) while the clinic state signs in.
    signInButton = new Kit::Button(QStringLiteral("Sign In"), Kit::Button::Variant::Filled, card);
    signInButton->setObjectName(QStringLiteral("signInButton"));
    signInButton->setSize(Kit::Button::Size::Large);
    signInButton->setFixedHeight(52);
    // Nothing awaits the returned task; handleLogin guards itself with a QPointer across its
    // await.
    connect(signInButton, &QPushButton::clicked, this, [this] { handleLogin(); });
    col->addWidget(signInButton);

    // Tab follows the reading order of the card.
    QList<QWidget *> order;
    // Tabs come first in the order, then the fields and buttons below them.
    for (SplashDetail::RoleTab *tab : std::as_const(tabs))
        order.append(tab);
    order << emailField << passwordField << eyeButton << rememberMe << forgotButton << signInButton;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The logo, the welcome and its line, the short accent rule.
void SplashScreen::buildGreeting(QVBoxLayout *col)
{
    auto *logo = new QLabel(card);
    logo->setObjectName(QStringLiteral("splashLogo"));
    logo->setFixedSize(80, 80);
    // Drawn at twice the size with a pixel ratio of 2, so the 80 px logo stays sharp on
    // high-density screens.
    QPixmap pm(80 * 2, 80 * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::withAlpha(AppTheme::primary, 46), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, 78, 78));
    Icons::paint(&p, QStringLiteral("eco"), QRectF(20, 20, 40, 40), QColor::fromRgba(AppTheme::primary));
    p.end();
    logo->setPixmap(pm);
    col->addWidget(logo, 0, Qt::AlignHCenter);
    col->addSpacing(18);

    auto *welcome = new Kit::Text(QStringLiteral("Welcome Back"), AppTheme::largeHeading, card);
    welcome->setWeight(900);
    welcome->setAlignment(Qt::AlignCenter);
    col->addWidget(welcome);
    col->addSpacing(6);
    auto *subtitle = new Kit::Text(QStringLiteral("Sign in to access your clinic portal"), AppTheme::body, card);
    subtitle->setColor(QColor::fromRgba(AppTheme::textSecondary));
    subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(subtitle);
    col->addSpacing(14);
    auto *accent = new Kit::Card(card, 0);
    accent->setFixedSize(48, 4);
    accent->setColors(QColor::fromRgba(AppTheme::primary), QColor());
    accent->setRadius(2);
    col->addWidget(accent, 0, Qt::AlignHCenter);
    col->addSpacing(24);
}

// The email with its tick, the password with its eye.
void SplashScreen::buildFields(QVBoxLayout *col)
{
    emailBox = new SplashDetail::SignInField(QStringLiteral("Email Address"), QStringLiteral("email"), card);
    emailField = emailBox->edit();
    emailField->setObjectName(QStringLiteral("emailField"));
    emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    emailTick = new QLabel(emailBox);
    emailTick->setObjectName(QStringLiteral("emailTick"));
    emailTick->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), QColor::fromRgba(AppTheme::primaryLight), 20));
    emailTick->setFixedSize(20, 20);
    emailBox->addTrailing(emailTick);
    connect(emailField, &QLineEdit::textChanged, this, &SplashScreen::updateEmailTick);
    // Run once so the tick starts hidden for the empty field.
    updateEmailTick();
    col->addWidget(emailBox);
    col->addSpacing(16);

    passwordBox = new SplashDetail::SignInField(QStringLiteral("Password"), QStringLiteral("lock_outline"), card);
    passwordField = passwordBox->edit();
    passwordField->setObjectName(QStringLiteral("passwordField"));
    passwordField->setEchoMode(QLineEdit::Password);
    eyeButton = new SplashDetail::EyeButton(passwordBox);
    eyeButton->setObjectName(QStringLiteral("passwordEye"));
    connect(eyeButton, &QAbstractButton::clicked, this, &SplashScreen::togglePasswordHidden);
    passwordBox->addTrailing(eyeButton);
    col->addWidget(passwordBox);
    col->addSpacing(12);
    // Set to false and toggled, so the one toggle path sets the echo mode, icon and tooltip
    // together.
    passwordHidden = false;
    togglePasswordHidden(); // hidden, with the open eye
}

// "Remember me" and "Forgot Password?".
QLayout *SplashScreen::buildOptions()
{
    auto *options = new QHBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    rememberMe = new SplashDetail::RememberBox(QStringLiteral("Remember me"), card);
    rememberMe->setObjectName(QStringLiteral("rememberMe"));
    rememberMe->setChecked(true);
    options->addWidget(rememberMe);
    options->addStretch(1);
    forgotButton = new Kit::Button(QStringLiteral("Forgot Password?"), Kit::Button::Variant::Text, card);
    forgotButton->setObjectName(QStringLiteral("forgotPassword"));
    forgotButton->setSize(Kit::Button::Size::Small);
    connect(forgotButton, &QPushButton::clicked, this,
            [this] { Kit::notify(ctx->snackBars(), forgotPasswordMessage, Kit::Tone::Normal, 4000); });
    options->addWidget(forgotButton);
    return options;
}

// The initial choice comes from the role member, set without animation; each tab gets stretch 1,
// so all share the row equally.
QWidget *SplashScreen::buildRoleTabs()
{
    auto *row = new QWidget(card);
    row->setObjectName(QStringLiteral("roleTabs"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const RoleTabLook &look : roleTabs()) {
        auto *tab = new SplashDetail::RoleTab(look, row);
        tab->setChosen(look.key == role, false);
        // The key is captured by value, so each tab chooses its own role.
        connect(tab, &QAbstractButton::clicked, this, [this, key = look.key] { chooseRole(key); });
        layout->addWidget(tab, 1);
        tabs.append(tab);
    }
    return row;
}

void SplashScreen::chooseRole(const QString &key)
{
    // handleLogin sends this role; only tabs whose state changes animate, since setChosen drops
    // unchanged animated calls.
    role = key;
    for (SplashDetail::RoleTab *tab : std::as_const(tabs))
        tab->setChosen(tab->key() == key, true);
}

void SplashScreen::updateEmailTick() { emailTick->setVisible(!emailField->text().isEmpty()); }

void SplashScreen::togglePasswordHidden()
{
    passwordHidden = !passwordHidden;
    passwordField->setEchoMode(passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows the action: the open eye while the text is hidden.
    eyeButton->setIconName(passwordHidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"));
    eyeButton->setToolTip(passwordHidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

void SplashScreen::updateSignInButton()
{
    signInButton->setBusy(ctx->clinic()->isLoading());
}

void SplashScreen::startRestoreWhenShown()
{
    // A page that is not on screen paints no frame to wait for; one that is starts after its
    // first frame, or after a short while should no frame come (a window minimised at start).
    if (!isVisible() || painted) {
        startRestore();
        return;
    }
    restoreAfterPaint = true;
    QTimer::singleShot(500, this, [this] { startRestore(); });
}

void SplashScreen::startRestore()
{
    if (restoreStarted)
        return;
    restoreStarted = true;
    checkAutoLogin();
}

QCoro::Task<> SplashScreen::checkAutoLogin()
{
    // The page may be destroyed while the restore is awaited, so the context is copied and the
    // QPointer checked after the await.
    QPointer<SplashScreen> self(this);
    AppContext *context = ctx;
    auto restore = context->clinic()->tryAutoLogin();
    const bool restored = co_await std::move(restore);
    if (!self)
        co_return;
    if (restored) {
        Navigator *nav = context->navigator();
        // Home only if this page is still on top; otherwise, or when the restore fails, the form
        // appears.
        if (nav && nav->top() == this) {
            context->shell()->goHome();
            co_return;
        }
    }
    showForm();
    // A present but empty restore message shows no notice.
    if (const std::optional<QString> &message = context->clinic()->restoreMessage(); message && !message->isEmpty())
        showRefusal(*message, certificateNoticeMs);
}

QCoro::Task<> SplashScreen::handleLogin()
{
    QPointer<SplashScreen> self(this);
    AppContext *context = ctx;
    // Fields and role are read before the await, so edits made during the sign-in do not change
    // the request.
    const QString email = emailField->text();
    const QString password = passwordField->text();
    const QString chosen = role;
    // A named task: GCC 12 destroys the by-value arguments of a call inside co_await twice.
    auto signIn = context->clinic()->login(email, password, chosen);
    const bool ok = co_await std::move(signIn);
    if (!self)
        co_return;
    if (ok) {
        // Read before goHome, and only the local context is used after it.
        const std::optional<QString> notice = context->clinic()->signInNotice();
        if (Navigator *nav = context->navigator(); nav && nav->top() == this)
            context->shell()->goHome();
        if (notice) {
            Kit::Notice once;
            once.text = *notice;
            once.tone = Kit::Tone::Warning;
            once.durationMs = certificateNoticeMs;
            Kit::notify(context->snackBars(), once);
        }
        co_return;
    }
    const std::optional<QString> message = context->clinic()->loginMessage();
    // A certificate problem gets the long 15 s notice; other failures the default duration.
    const bool untrusted = message && *message == ApiService::certificateProblem();
    showRefusal(message && !message->isEmpty() ? *message : fallbackLoginMessage,
                untrusted ? certificateNoticeMs : Kit::Notice::defaultDurationMs);
}

void SplashScreen::showRefusal(const QString &text, int durationMs)
{
    Kit::Notice refused;
    refused.text = text;
    refused.durationMs = durationMs;
    refused.tone = Kit::Tone::Error;
    refused.fill = AppTheme::color(ScreenTheme::SignIn::failureNotice);
    Kit::notify(ctx->snackBars(), refused);
}

void SplashScreen::showForm()
{
    // Repeat calls do nothing, so the entrance runs once.
    if (isFormShown())
        return;
    restoring->hide();
    card->show();
    placeCard();
    // The card fades in and slides from the right; until now it was not shown at all.
    applyEntrance(0.0);
    // A linear 700 ms run whose easing is applied in applyEntrance; the finish callback pins t to
    // 1, leaving the card fully opaque and in place.
    entrance = Animations::run(this, 700, QEasingCurve::Linear, [this](qreal t) { applyEntrance(t); },
                               [this] { applyEntrance(1.0); });
}

// At t = 0.5 opacity is OutQuad 0.75 and slide is 1 − OutCubic 0.875 = 0.125, so a 600 px card
// sits 0.08 × 600 × 0.125 = 6 px right of its place.
void SplashScreen::applyEntrance(qreal t)
{
    Animations::setOpacity(card, QEasingCurve(QEasingCurve::OutQuad).valueForProgress(t));
    slide = 1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    placeCard();
}

void SplashScreen::placeCard()
{
    if (!card || !canvas)
        return;
    const int viewportWidth = scroll->viewport()->width();
    const int hMargin = desktop ? 40 : 16;
    const int vMargin = desktop ? 32 : 20;
    // Width clamps: a 1000 px desktop viewport gives min(600, 920) = 600; a 200 px phone one gives
    // 168, raised to 200.
    const int w = qMax(200, qMin(cardMaxWidth, viewportWidth - 2 * hMargin));
    card->setFixedWidth(w);
    const int h = card->sizeHint().height();
    const int wantHeight = h + 2 * vMargin;
    // Set only on change: a new minimum resizes the canvas, whose resize calls placeCard again
    // through eventFilter.
    if (canvas->minimumHeight() != wantHeight)
        canvas->setMinimumHeight(wantHeight);
    const int free = qMax(0, canvas->width() - w);
    // Desktop: 85 % of the way from the centre to the right edge.
    int x = desktop ? int(free * 0.925) : free / 2;
    // The entrance slide adds up to 8 % of the width: 48 px for a 600 px card at slide 1.
    x += int(0.08 * w * slide);
    // Centred vertically, but at least vMargin from the top when the canvas is no taller than the
    // card.
    const int y = qMax(vMargin, (canvas->height() - h) / 2);
    card->setGeometry(x, y, w, h);
}

bool SplashScreen::isRestoring() const { return restoring && !restoring->isHidden(); }

void SplashScreen::placeRestoring()
{
    if (!restoring)
        return;
    restoring->adjustSize();
    restoring->move((width() - restoring->width()) / 2, (height() - restoring->height()) / 2);
    // Kept above the scroll area, which covers the whole screen.
    restoring->raise();
}

void SplashScreen::scaleBackground()
{
    // With no picture yet or a zero size the cache is cleared and paintEvent fills the plain
    // colour.
    if (background.isNull() || size().isEmpty()) {
        scaledBackground = QPixmap();
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // Cover fit in device pixels: a 1920×1080 picture in an 800×800 window at ratio 1 scales to
    // about 1422×800, then the copy crops 311 px off each side.
    QPixmap cover = background.scaled(size() * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QSize target = size() * dpr;
    cover = cover.copy((cover.width() - target.width()) / 2, (cover.height() - target.height()) / 2, target.width(), target.height());
    cover.setDevicePixelRatio(dpr);
    scaledBackground = cover;
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    desktop = width() >= desktopBreakpoint;
    // Scaling waits for the paint, so several resizes between frames cost one scale.
    scaledBackground = QPixmap(); // scaled again at the next paint
    scroll->setGeometry(rect());
    placeCard();
    placeRestoring();
}

void SplashScreen::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Enter with the form shown is handled here; every other key, and Enter during the
    // restore, goes to the base class.
    if (!enter || !isFormShown()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter submits the form from anywhere in it; from the e-mail with no password yet it
    // moves on to the password first.
    QWidget *focus = focusWidget();
    if (focus == emailField && passwordField->text().isEmpty())
        passwordField->setFocus(Qt::TabFocusReason);
    else if (focus == forgotButton)
        forgotButton->click();
    else if (signInButton->isEnabled())
        handleLogin();
    event->accept();
}

bool SplashScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == canvas && event->type() == QEvent::Resize)
        placeCard();
    return QWidget::eventFilter(watched, event);
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    // The picture is rescaled lazily after a resize or a finished decode.
    if (scaledBackground.isNull() && !background.isNull())
        scaleBackground();
    QPainter p(this);
    if (scaledBackground.isNull())
        p.fillRect(rect(), QColor::fromRgba(AppTheme::primary));
    else
        p.drawPixmap(0, 0, scaledBackground);
    if (!desktop)
        p.fillRect(rect(), AppTheme::withAlpha(AppTheme::textPrimary, int(0.35 * 255)));
    painted = true;
    // Started from a zero timer so the restore begins after this frame is done, not inside the
    // paint.
    if (restoreAfterPaint) {
        restoreAfterPaint = false;
        QTimer::singleShot(0, this, [this] { startRestore(); });
    }
}
