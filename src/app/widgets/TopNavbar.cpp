#include "TopNavbar.h"

#include "AppContext.h"
#include "models/Branch.h"
#include "models/NotificationItem.h"
#include "providers/ClinicProvider.h"
#include "shell/MainLayout.h"
#include "screens/home/DashboardScreen.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/consultation/DiagnoseScreen.h"
#include "screens/reception/TodaysAppointmentsScreen.h"
#include "screens/home/LiveQueueScreen.h"
#include "screens/reception/OutstandingDuesScreen.h"
#include "screens/patients/PatientsListScreen.h"
#include "screens/patients/PatientHistoryScreen.h"
#include "screens/pharmacy/PharmacyOrdersScreen.h"
#include "screens/courier/DeliveryDashboardScreen.h"
#include "screens/pharmacy/LivePrescriptionsScreen.h"
#include "screens/pharmacy/DispensedTodayScreen.h"
#include "screens/pharmacy/AllPrescriptionsScreen.h"
#include "screens/pharmacy/PharmacyDatewiseReportsScreen.h"
#include "screens/admin/WhatsappSettingsScreen.h"
#include "screens/closing/DailyClosingScreen.h"
#include "screens/reports/MyPrescriptionsScreen.h"
#include "screens/reports/DatewiseReportsScreen.h"
#include "screens/reports/AdvancedReportsScreen.h"
#include "screens/closing/DailyClosingReportsScreen.h"
#include "screens/admin/ManageBranchesScreen.h"
#include "screens/admin/ManageStaffScreen.h"
#include "screens/admin/ManageSymptomsScreen.h"
#include "screens/auth/SplashScreen.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/Navigator.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/CardFrame.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Spinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb barGreen = 0xFFF0FDF4;
constexpr QRgb logoutRed = 0xFFD32F2F;
constexpr QRgb chipBlue = 0xFFDBEAFE;
constexpr int branchPickerMaxWidth = 130;

QWidget *gap(int width, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setFixedSize(width, 1);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

QToolButton *iconButton(const QString &icon, QRgb colour, int iconSize, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setIcon(Icons::icon(icon, QColor::fromRgba(colour), iconSize));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setFixedSize(iconSize + 16, iconSize + 16);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; border-radius: %1px; }"
                                    "QToolButton:hover { background: rgba(16,185,129,0.10); }")
                         .arg((iconSize + 16) / 2));
    return b;
}

bool isCourierRole(const QString &role) { return role == QLatin1String("delivery") || role == QLatin1String("courier"); }

// The branch drop-down: a compact white box with a pin, the branch name cut to fit and an arrow.
class BranchBox : public QComboBox
{
public:
    explicit BranchBox(QWidget *parent) : QComboBox(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setIconSize(QSize(14, 14));
        setFont(AppTheme::font(12, 600));
        setMaximumWidth(branchPickerMaxWidth);
        setFixedHeight(34);
        view()->setTextElideMode(Qt::ElideRight);
        // A plain list under the box: the style's own pop-up covers the box and pads it with
        // empty scroller rows.
        setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"
                                     "QComboBox QAbstractItemView { background: white; border: 1px solid %1; "
                                     "selection-background-color: rgba(16,185,129,0.12); selection-color: %2; "
                                     "font-size: 12px; outline: none; padding: 4px 0; }"
                                     "QComboBox QAbstractItemView::item { min-height: 30px; padding: 0 6px; border: none; }")
                          .arg(AppTheme::css(AppTheme::border), AppTheme::css(AppTheme::textPrimary)));
    }
    QSize sizeHint() const override { return {branchPickerMaxWidth, 34}; }
    QSize minimumSizeHint() const override { return {72, 34}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor edge = QColor::fromRgba(AppTheme::primary);
        edge.setAlphaF(hasFocus() ? 1.0 : 0.35);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const qreal mid = height() / 2.0;
        Icons::paint(&p, QStringLiteral("location_on"), QRectF(8, mid - 7, 14, 14), QColor::fromRgba(AppTheme::primary));
        if (width() < 56)
            return; // squeezed: the pin alone
        Icons::paint(&p, QStringLiteral("expand_more"), QRectF(width() - 22, mid - 8, 16, 16), QColor::fromRgba(AppTheme::primary));
        p.setFont(font());
        p.setPen(QColor::fromRgba(AppTheme::textPrimary));
        const QRectF text(28, 0, width() - 28 - 24, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(currentText(), Qt::ElideRight, int(text.width())));
    }
};

// The bell with its unread dot on the upper right corner.
class UnreadDot : public QWidget
{
public:
    explicit UnreadDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(10, 10);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor::fromRgba(AppTheme::error));
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
};

} // namespace

TopNavbar::TopNavbar(AppContext *ctx_, Options options, QWidget *parent) : QWidget(parent), ctx(ctx_), opts(std::move(options))
{
    setObjectName(QStringLiteral("TopNavbar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    backButton = iconButton(QStringLiteral("arrow_back_ios_new"), AppTheme::textPrimary, 20, this);
    backButton->setObjectName(QStringLiteral("navBack"));
    backButton->setFixedSize(42, 42);
    backButton->setToolTip(QStringLiteral("Back"));
    connect(backButton, &QToolButton::clicked, this, &TopNavbar::goBack);
    row->addWidget(backButton);
    row->addSpacing(16);

    menuButton = iconButton(QStringLiteral("menu"), AppTheme::textPrimary, 22, this);
    menuButton->setObjectName(QStringLiteral("navMenu"));
    menuButton->setToolTip(QStringLiteral("Quick Access"));
    connect(menuButton, &QToolButton::clicked, this, [this] { showRoleSwitcher(ctx); });
    row->addWidget(menuButton);
    menuGap = gap(12, this);
    row->addWidget(menuGap);

    titleLabel = new QLabel(opts.title, this);
    titleLabel->setObjectName(QStringLiteral("navTitle"));
    titleLabel->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: %1; background: transparent;")
                                  .arg(AppTheme::css(AppTheme::textPrimary)));
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(titleLabel, 1);

    branchPicker = new QStackedWidget(this);
    branchPicker->setObjectName(QStringLiteral("branchPicker"));
    branchPicker->setMaximumWidth(branchPickerMaxWidth);
    // In a narrow page the picker gives way (its name is cut) before the chip and the bell.
    branchPicker->setMinimumWidth(28);
    branchPicker->setFixedHeight(34);
    branchLoading = new QWidget(branchPicker);
    branchLoading->setObjectName(QStringLiteral("branchLoading"));
    branchLoading->setStyleSheet(QStringLiteral("#branchLoading { background: white; border: 1px solid rgba(16,185,129,0.35); "
                                                "border-radius: 8px; }"));
    {
        auto *l = new QHBoxLayout(branchLoading);
        l->setContentsMargins(10, 0, 10, 0);
        l->setSpacing(8);
        l->addWidget(new Spinner(QColor::fromRgba(AppTheme::primary), 12, 2, branchLoading));
        auto *text = new QLabel(QStringLiteral("Loading..."), branchLoading);
        text->setStyleSheet(QStringLiteral("font-size: 11px; color: %1; background: transparent; border: none;")
                                .arg(AppTheme::css(AppTheme::textMuted)));
        l->addWidget(text);
        l->addStretch(1);
    }
    branchBox = new BranchBox(branchPicker);
    branchBox->setObjectName(QStringLiteral("branchBox"));
    // Every choice, the current one too, switches the branch.
    connect(branchBox, &QComboBox::activated, this, [this](int index) {
        ClinicProvider *clinic = ctx->clinic();
        const QList<BranchPtr> list = clinic->branches();
        if (index >= 0 && index < list.size() && list.at(index))
            clinic->switchBranch(list.at(index));
    });
    branchPicker->addWidget(branchLoading);
    branchPicker->addWidget(branchBox);
    row->addWidget(branchPicker);
    row->addStretch(1);

    logoutButton = iconButton(QStringLiteral("logout"), logoutRed, 22, this);
    logoutButton->setObjectName(QStringLiteral("navLogout"));
    logoutButton->setToolTip(QStringLiteral("Logout"));
    connect(logoutButton, &QToolButton::clicked, this, [this] { confirmLogout(); });
    row->addWidget(logoutButton);
    logoutGap = gap(4, this);
    row->addWidget(logoutGap);

    roleChip = new QPushButton(this);
    roleChip->setObjectName(QStringLiteral("roleChip"));
    roleChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    roleChip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; "
                                           "padding: 5px 12px; font-size: 11px; font-weight: 700; }")
                                .arg(AppTheme::css(chipBlue), AppTheme::css(AppTheme::secondary)));
    connect(roleChip, &QPushButton::clicked, this, [this] {
        // Reception reaches the panel through the menu icon; its chip does not react.
        if (ctx->clinic()->currentRole() != QLatin1String("reception"))
            showRoleSwitcher(ctx);
    });
    row->addWidget(roleChip);
    roleGap = gap(8, this);
    row->addWidget(roleGap);

    bellButton = iconButton(QStringLiteral("notifications_none"), AppTheme::textPrimary, 24, this);
    bellButton->setObjectName(QStringLiteral("navBell"));
    bellButton->setToolTip(QStringLiteral("Notifications"));
    unreadDot = new UnreadDot(bellButton);
    unreadDot->setObjectName(QStringLiteral("unreadDot"));
    unreadDot->move(bellButton->width() - 16, 6);
    connect(bellButton, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = ctx->navigator())
            nav->push(new NotificationsScreen(ctx));
    });
    row->addWidget(bellButton);
    row->addSpacing(12);

    ClinicProvider *clinic = ctx->clinic();
    connect(clinic, &ClinicProvider::changed, this, &TopNavbar::refresh);
    if (Navigator *nav = ctx->navigator())
        connect(nav, &Navigator::topChanged, this, &TopNavbar::refreshBack);
    refresh();
}

void TopNavbar::refresh()
{
    ClinicProvider *clinic = ctx->clinic();
    const QString role = clinic->currentRole();
    const bool hasTitle = !opts.title.isEmpty();

    refreshBack();

    const bool menu = hasTitle ? opts.showMenu : (role == QLatin1String("reception") || role == QLatin1String("admin"));
    menuButton->setVisible(menu);
    menuGap->setVisible(menu);
    titleLabel->setVisible(hasTitle);
    branchPicker->setVisible(!hasTitle);
    if (!hasTitle)
        refreshBranches();

    const bool courier = isCourierRole(role);
    logoutButton->setVisible(courier);
    logoutGap->setVisible(courier);
    roleChip->setVisible(!courier);
    roleGap->setVisible(!courier);
    roleChip->setText(role.toUpper());
    roleChip->setCursor(role == QLatin1String("reception") ? Qt::ArrowCursor : Qt::PointingHandCursor);

    bellButton->setVisible(!opts.hideBell);
    bool unread = false;
    for (const NotificationItemPtr &n : clinic->notifications())
        if (n && !n->isRead) {
            unread = true;
            break;
        }
    unreadDot->setVisible(unread);
}

void TopNavbar::refreshBack()
{
    Navigator *nav = ctx->navigator();
    const bool show = opts.showBack.value_or(nav && nav->canPop());
    backButton->setVisible(show);
}

void TopNavbar::refreshBranches()
{
    ClinicProvider *clinic = ctx->clinic();
    const QList<BranchPtr> list = clinic->branches();
    const BranchPtr active = clinic->activeBranch();

    QStringList keys;
    keys.reserve(list.size());
    for (const BranchPtr &b : list)
        keys.append(b ? b->id + QLatin1Char('\n') + b->name : QString());
    if (keys != shownBranches) {
        QSignalBlocker block(branchBox);
        branchBox->clear();
        const QIcon pin = Icons::icon(QStringLiteral("location_on"), QColor::fromRgba(AppTheme::primary), 14);
        const QFontMetrics fm(AppTheme::font(12, 600));
        // Room for the text beside the pin and the arrow.
        const int textRoom = branchPickerMaxWidth - 28 - 24;
        for (const BranchPtr &b : list) {
            const QString name = b ? b->name : QString();
            branchBox->addItem(pin, fm.elidedText(name, Qt::ElideRight, textRoom));
            branchBox->setItemData(branchBox->count() - 1, name, Qt::ToolTipRole);
        }
        shownBranches = keys;
    }

    int current = -1;
    if (active)
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i) && list.at(i)->id == active->id) {
                current = i;
                break;
            }
    if (current < 0) {
        branchPicker->setCurrentWidget(branchLoading);
        return;
    }
    {
        QSignalBlocker block(branchBox);
        branchBox->setCurrentIndex(current);
    }
    branchBox->setToolTip(list.at(current)->name);
    branchPicker->setCurrentWidget(branchBox);
}

void TopNavbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshBack();
}

void TopNavbar::goBack()
{
    Navigator *nav = ctx->navigator();
    if (!nav)
        return;
    if (nav->canPop())
        nav->pop();
    else
        // A page shown alone goes back to the role's home.
        nav->pushAndRemoveAll(new MainLayout(ctx));
}

QCoro::Task<> TopNavbar::confirmLogout()
{
    QPointer<TopNavbar> self(this);
    AppContext *context = ctx;
    auto *dialog = new AlertDialog(QStringLiteral("Logout"), QStringLiteral("Are you sure you want to logout?"));
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    dialog->addAction(AlertDialog::textButton(QStringLiteral("Cancel"), QColor::fromRgba(AppTheme::textMuted)), false)
        ->setObjectName(QStringLiteral("logoutCancel"));
    dialog->addAction(AlertDialog::filledButton(QStringLiteral("Logout"), QColor::fromRgba(logoutRed)), true)
        ->setObjectName(QStringLiteral("logoutConfirm"));
    // A tap outside counts as no.
    const std::optional<bool> yes = co_await context->overlays()->showDialog<bool>(dialog);
    if (!yes.value_or(false) || !self)
        co_return;
    co_await logoutToSignIn(context);
}

QCoro::Task<> TopNavbar::logoutToSignIn(AppContext *ctx)
{
    QPointer<AppContext> context(ctx);
    co_await ctx->clinic()->logout();
    if (!context)
        co_return;
    if (Navigator *nav = context->navigator())
        nav->pushAndRemoveAll(new SplashScreen(context, /*skipAutoLogin=*/true));
}

void TopNavbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    constexpr qreal radius = 16;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.right(), r.bottom(), r.right() - radius, r.bottom());
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
    path.closeSubpath();
    p.fillPath(path, QColor::fromRgba(barGreen));

    QPainterPath edge;
    edge.moveTo(r.right() - 0.5, r.bottom() - radius);
    edge.quadTo(r.right() - 0.5, r.bottom() - 0.5, r.right() - radius, r.bottom() - 0.5);
    edge.lineTo(r.left() + radius, r.bottom() - 0.5);
    edge.quadTo(r.left() + 0.5, r.bottom() - 0.5, r.left() + 0.5, r.bottom() - radius);
    QColor green = QColor::fromRgba(AppTheme::primary);
    green.setAlphaF(0.18);
    p.setPen(QPen(green, 1));
    p.drawPath(edge);
}

// ---- The quick-access panel ----

namespace {

constexpr int panelWidth = 320;

// One panel entry: a tinted box with the icon in a small square, the label and a chevron.
class QuickAccessItem : public QAbstractButton
{
public:
    QuickAccessItem(const TopNavbar::MenuEntry &entry, QWidget *parent) : QAbstractButton(parent), entry(entry)
    {
        setText(entry.label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void enterEvent(QEnterEvent *) override
    {
        hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        hovered = false;
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor accent = QColor::fromRgba(entry.accent);
        QColor fill = accent;
        fill.setAlphaF(hovered ? 0.12 : 0.06);
        QColor edge = accent;
        edge.setAlphaF(0.18);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        QColor square = accent;
        square.setAlphaF(0.14);
        const QRectF iconBox(10, (height() - 30) / 2.0, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(square);
        p.drawRoundedRect(iconBox, 8, 8);
        Icons::paint(&p, entry.icon, iconBox.adjusted(6, 6, -6, -6), accent);

        const QFont f = AppTheme::font(13, 700);
        p.setFont(f);
        p.setPen(QColor::fromRgba(AppTheme::textPrimary));
        const QRect textRect(52, 0, width() - 52 - 34, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width()));
        Icons::paint(&p, QStringLiteral("chevron_right"), QRectF(width() - 30, (height() - 20) / 2.0, 20, 20),
                     QColor::fromRgba(AppTheme::textMuted));
    }

private:
    TopNavbar::MenuEntry entry;
    bool hovered = false;
};

QString rolePicture(const QString &role)
{
    if (role == QLatin1String("doctor"))
        return QStringLiteral(":/assets/images/doctor.png");
    if (role == QLatin1String("reception"))
        return QStringLiteral(":/assets/images/information-desk.png");
    if (role == QLatin1String("pharmacy"))
        return QStringLiteral(":/assets/images/pharmacy.png");
    return QStringLiteral(":/assets/images/user-setting.png");
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::css(AppTheme::border)));
    return line;
}

template <typename Screen>
std::function<QWidget *(AppContext *)> makeScreen()
{
    return [](AppContext *ctx) -> QWidget * { return new Screen(ctx); };
}

} // namespace

QList<TopNavbar::MenuEntry> TopNavbar::roleMenu(AppContext *ctx, const QString &role)
{
    // The first entry of every role goes home: a fresh layout as the only page.
    QPointer<AppContext> context(ctx);
    const auto home = [context] {
        if (context && context->navigator())
            context->navigator()->pushAndRemoveAll(new MainLayout(context));
    };
    constexpr QRgb emerald = 0xFF10B981, blue = 0xFF2563EB, violet = 0xFF8B5CF6, rose = 0xFFE11D48, teal = 0xFF0D9488,
                   amber = 0xFFD97706, slate = 0xFF475569, indigo = 0xFF4F46E5;
    if (role == QLatin1String("doctor"))
        return {
            {QStringLiteral("dashboard"), QStringLiteral("Doctor Dashboard"), emerald, makeScreen<MainLayout>(), home},
            {QStringLiteral("calendar_today"), QStringLiteral("Today's Patients"), blue, makeScreen<TodaysAppointmentsScreen>(), {}},
            {QStringLiteral("history"), QStringLiteral("Patient History"), violet, makeScreen<PatientHistoryScreen>(), {}},
            {QStringLiteral("favorite_border"), QStringLiteral("Diagnose"), rose, makeScreen<DiagnoseScreen>(), {}},
            {QStringLiteral("description"), QStringLiteral("My Prescriptions"), teal, makeScreen<MyPrescriptionsScreen>(), {}},
            {QStringLiteral("bar_chart"), QStringLiteral("Datewise Reports"), amber, makeScreen<DatewiseReportsScreen>(), {}},
            {QStringLiteral("lock_clock"), QStringLiteral("Daily Closing"), slate, makeScreen<DailyClosingScreen>(), {}},
        };
    if (role == QLatin1String("reception"))
        return {
            {QStringLiteral("dashboard"), QStringLiteral("Reception Dashboard"), emerald, makeScreen<MainLayout>(), home},
            {QStringLiteral("calendar_today"), QStringLiteral("Appointments"), blue, makeScreen<TodaysAppointmentsScreen>(), {}},
            {QStringLiteral("confirmation_number"), QStringLiteral("Live Token Queue"), amber, makeScreen<LiveQueueScreen>(), {}},
            {QStringLiteral("people"), QStringLiteral("All Patients"), violet, makeScreen<PatientsListScreen>(), {}},
        };
    if (role == QLatin1String("pharmacy"))
        return {
            {QStringLiteral("dashboard"), QStringLiteral("Pharmacy Dashboard"), emerald, makeScreen<MainLayout>(), home},
            {QStringLiteral("live_tv"), QStringLiteral("Live Prescriptions"), rose, makeScreen<LivePrescriptionsScreen>(), {}},
            {QStringLiteral("done_all"), QStringLiteral("Dispensed Today"), teal, makeScreen<DispensedTodayScreen>(), {}},
            {QStringLiteral("receipt_long"), QStringLiteral("All Prescriptions"), blue, makeScreen<AllPrescriptionsScreen>(), {}},
            {QStringLiteral("account_balance_wallet"), QStringLiteral("Patient Due List"), amber, makeScreen<OutstandingDuesScreen>(), {}},
            {QStringLiteral("calendar_month"), QStringLiteral("Datewise Reports"), violet, makeScreen<PharmacyDatewiseReportsScreen>(), {}},
            {QStringLiteral("lock_clock"), QStringLiteral("Daily Closing"), slate, makeScreen<DailyClosingScreen>(), {}},
        };
    if (role == QLatin1String("admin"))
        return {
            {QStringLiteral("dashboard"), QStringLiteral("Admin Dashboard"), emerald, makeScreen<MainLayout>(), home},
            {QStringLiteral("analytics"), QStringLiteral("Advanced Reports"), indigo, makeScreen<AdvancedReportsScreen>(), {}},
            {QStringLiteral("verified_user"), QStringLiteral("Daily Closing & Reports"), teal, makeScreen<DailyClosingReportsScreen>(), {}},
            {QStringLiteral("storefront"), QStringLiteral("Branches"), blue, makeScreen<ManageBranchesScreen>(), {}},
            {QStringLiteral("people"), QStringLiteral("Staff & Users"), violet, makeScreen<ManageStaffScreen>(), {}},
            {QStringLiteral("sick"), QStringLiteral("Symptoms Master"), rose, makeScreen<ManageSymptomsScreen>(), {}},
        };
    return {};
}

namespace {

constexpr QRgb paleRed = 0xFFFEF2F2;

QCoro::Task<> logOutFromPanel(QPointer<AppContext> ctx, QPointer<QWidget> panel, QPointer<QPushButton> button)
{
    if (!ctx)
        co_return;
    if (button)
        button->setEnabled(false);
    co_await ctx->clinic()->logout();
    if (panel)
        OverlayHost::closeDialog(panel);
    if (!ctx)
        co_return;
    if (Navigator *nav = ctx->navigator())
        nav->pushAndRemoveAll(new SplashScreen(ctx, /*skipAutoLogin=*/true));
}

CardFrame *buildPanel(AppContext *ctx, const QString &role, const QList<TopNavbar::MenuEntry> &entries)
{
    auto *panel = new CardFrame;
    panel->setObjectName(QStringLiteral("quickAccessPanel"));
    panel->setBackground(Qt::white);
    panel->setRadii(0, 16, 16, 0);
    QColor edge = QColor::fromRgba(AppTheme::primary);
    edge.setAlphaF(0.25);
    panel->setBorder(edge, 1);
    panel->setSoftShadow();
    const QMargins out = panel->shadowMargins();
    panel->setFixedWidth(panelWidth + out.left() + out.right());

    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(out.left() + 16, out.top() + 14, out.right() + 16, out.bottom() + 16);
    col->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("panelRolePicture"));
    picture->setFixedSize(20, 20);
    const QPixmap image = Pictures::pixmap(rolePicture(role), QSize(20, 20), picture->devicePixelRatioF());
    picture->setPixmap(image.isNull() ? Icons::pixmap(QStringLiteral("person"), QColor::fromRgba(AppTheme::textMuted), 20)
                                      : image);
    header->addWidget(picture);
    auto *name = new QLabel(role.isEmpty() ? role : role.left(1).toUpper() + role.mid(1), panel);
    name->setObjectName(QStringLiteral("panelRoleName"));
    name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(AppTheme::css(AppTheme::textPrimary)));
    header->addWidget(name, 1);
    auto *close = iconButton(QStringLiteral("close"), AppTheme::textMuted, 18, panel);
    close->setObjectName(QStringLiteral("panelClose"));
    close->setToolTip(QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, panel, [panel] { OverlayHost::closeDialog(panel); });
    header->addWidget(close);
    col->addLayout(header);
    col->addSpacing(10);

    auto *caption = new QLabel(QStringLiteral("Quick Access"), panel);
    caption->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: %1;").arg(AppTheme::css(AppTheme::textMuted)));
    col->addWidget(caption);
    col->addSpacing(8);
    col->addWidget(divider(panel));
    col->addSpacing(10);

    for (int i = 0; i < entries.size(); ++i) {
        auto *item = new QuickAccessItem(entries[i], panel);
        item->setObjectName(QStringLiteral("panelItem%1").arg(i));
        QObject::connect(item, &QAbstractButton::clicked, panel, [panel, i] { OverlayHost::closeDialog(panel, i); });
        col->addWidget(item);
        col->addSpacing(8);
    }

    col->addSpacing(2);
    col->addWidget(divider(panel));
    col->addSpacing(12);
    auto *logout = new QPushButton(QStringLiteral("LOG OUT"), panel);
    logout->setObjectName(QStringLiteral("panelLogout"));
    logout->setCursor(Qt::PointingHandCursor);
    logout->setIcon(Icons::icon(QStringLiteral("logout"), QColor::fromRgba(logoutRed), 16));
    logout->setIconSize(QSize(16, 16));
    logout->setFixedHeight(40);
    logout->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; "
                                         "font-size: 12px; font-weight: 700; padding: 0 12px; }"
                                         "QPushButton:hover { background: #FEE2E2; }"
                                         "QPushButton:disabled { color: rgba(211,47,47,0.5); }")
                              .arg(AppTheme::css(paleRed), AppTheme::css(logoutRed)));
    QPointer<AppContext> context(ctx);
    QPointer<QWidget> panelGuard(panel);
    QPointer<QPushButton> buttonGuard(logout);
    QObject::connect(logout, &QPushButton::clicked, panel,
                     [context, panelGuard, buttonGuard] { logOutFromPanel(context, panelGuard, buttonGuard); });
    col->addWidget(logout);
    return panel;
}

QCoro::Task<> runRoleSwitcher(QPointer<AppContext> ctx)
{
    if (!ctx || !ctx->overlays())
        co_return;
    const QString role = ctx->clinic()->currentRole();
    const QList<TopNavbar::MenuEntry> entries = TopNavbar::roleMenu(ctx, role);
    CardFrame *panel = buildPanel(ctx, role, entries);
    const std::optional<int> chosen = co_await ctx->overlays()->showSidePanel<int>(panel, 60);
    if (!ctx || !chosen || *chosen < 0 || *chosen >= entries.size())
        co_return;
    // The panel is closed by now; the entry acts.
    const TopNavbar::MenuEntry &entry = entries[*chosen];
    if (entry.onTapOverride) {
        entry.onTapOverride();
        co_return;
    }
    if (Navigator *nav = ctx->navigator(); nav && entry.target)
        nav->push(entry.target(ctx));
}

} // namespace

void TopNavbar::showRoleSwitcher(AppContext *ctx) { runRoleSwitcher(ctx); }
