/*
 * Builds the page's top bar as one horizontal row: back, quick-access menu and title, then the
 * branch picker, a stretch, then logout or the role chip, and the bell. The constructor wires
 * ClinicProvider::changed to refresh and, when a navigator exists, Navigator::topChanged to
 * refreshBack, then refreshes once. refresh decides from the options and the current role's
 * RoleInfo which controls are visible. refreshBranches refills the combo only when the branches'
 * ids or names changed, and it keeps a loading box in front until the active branch is found among
 * them. The combo's order is shared state: its index is used directly as an index into
 * clinic->branches().
 */
#include "TopNavbar.h"

#include "AppContext.h"
#include "models/Branch.h"
#include "models/DisplayText.h"
#include "models/NotificationItem.h"
#include "providers/ClinicProvider.h"
#include "navigation/Roles.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/Navigator.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Spinner.h"
#include "kit/Text.h"
#include "kit/Tone.h"
#include "widgets/QuickAccessPanel.h"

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

// The picker is as wide as the branch name needs, up to this; narrower only when the bar
// has no room left, and only then is the name cut.
constexpr int branchPickerMaxWidth = 320;
// Left inset for the painted pin; the name's text rectangle starts here.
constexpr int branchTextLeft = 28;  // the pin before the name
// Right inset kept clear of the painted arrow.
constexpr int branchTextRight = 24; // the arrow after it

// An empty fixed-width spacer, a widget rather than layout spacing so refresh can hide it together
// with the control it follows; mouse-transparent so it never takes a click.
QWidget *barGap(int width, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setFixedSize(width, 1);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

// A flat tool button with a tinted icon and 8 px of room on each side, e.g. a 22 px icon gives a
// 38 x 38 button.
QToolButton *barIconButton(const QString &icon, QRgb colour, int iconSize, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setIcon(Icons::icon(icon, QColor::fromRgba(colour), iconSize));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setFixedSize(iconSize + 16, iconSize + 16);
    return b;
}

QFont branchFont()
{
    QFont f = AppTheme::smallStrong.font();
    f.setWeight(QFont::DemiBold);
    return f;
}

// The branch drop-down: a compact white box with a pin, the branch name cut to fit and an arrow.
class BranchBox : public QComboBox
{
public:
    explicit BranchBox(QWidget *parent) : QComboBox(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setIconSize(QSize(14, 14));
        // A plain list under the box: the style's own pop-up covers the box.
        setProperty("listPopup", true);
        setMaximumWidth(branchPickerMaxWidth);
        setFixedHeight(34);
        view()->setTextElideMode(Qt::ElideRight);
    }
    // The width that shows the whole current name.
    int widthFor(const QString &name) const
    {
        // The pin inset, the name's advance in the same font paintEvent uses, the arrow inset and
        // 2 px of slack.
        return branchTextLeft + QFontMetrics(branchFont()).horizontalAdvance(name) + branchTextRight + 2;
    }
    // Clamped between 72 and the picker maximum: a name needing 400 px asks for 320 and is then
    // elided in paintEvent.
    QSize sizeHint() const override { return {qBound(72, widthFor(currentText()), branchPickerMaxWidth), 34}; }
    QSize minimumSizeHint() const override { return {72, 34}; }

    void showPopup() override
    {
        // The list is as wide as its longest name (within the window), so no entry is cut
        // while there is room for it.
        int widest = width();
        const QFontMetrics fm(view()->font());
        for (int i = 0; i < count(); ++i)
            widest = qMax(widest, 6 + 14 + 10 + fm.horizontalAdvance(itemText(i)) + 6 + 16);
        if (QWidget *w = window())
            widest = qMin(widest, qMax(width(), w->width() - mapTo(w, QPoint(0, 0)).x() - 8));
        view()->setMinimumWidth(widest);
        QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor edge = QColor::fromRgba(AppTheme::primary);
        // Full primary while focused, faded otherwise: this border is the box's focus indicator.
        edge.setAlphaF(hasFocus() ? 1.0 : 0.35);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const qreal mid = height() / 2.0;
        Icons::paint(&p, QStringLiteral("location_on"), QRectF(8, mid - 7, 14, 14), QColor::fromRgba(AppTheme::primary));
        // Below 56 px the 28 px left inset and 24 px right inset leave no room for the name and
        // the arrow, so painting stops after the pin.
        if (width() < 56)
            return; // squeezed: the pin alone
        Icons::paint(&p, QStringLiteral("expand_more"), QRectF(width() - 22, mid - 8, 16, 16), QColor::fromRgba(AppTheme::primary));
        const QFont f = branchFont();
        p.setFont(f);
        p.setPen(QColor::fromRgba(AppTheme::textPrimary));
        // The name is elided to the room between pin and arrow, so a narrowed picker cuts the name
        // rather than painting over either icon.
        const QRectF text(branchTextLeft, 0, width() - branchTextLeft - branchTextRight, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(currentText(), Qt::ElideRight, int(text.width())));
    }
};

// What stands in the picker's place until the active branch is among the branches.
class LoadingBox : public QWidget
{
public:
    explicit LoadingBox(QWidget *parent) : QWidget(parent)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(10, 0, 10, 0);
        l->setSpacing(8);
        l->addWidget(new Spinner(QColor::fromRgba(AppTheme::primary), 12, 2, this));
        l->addWidget(new Kit::Text(QStringLiteral("Loading..."), AppTheme::captionBody, this));
        l->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::withAlpha(AppTheme::primary, 89), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// The role chip: a light-blue pill with the role in capitals.
class RoleChip : public QAbstractButton
{
public:
    explicit RoleChip(QWidget *parent) : QAbstractButton(parent)
    {
        // Reachable by Tab only, not by a click.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The text width in the caption font plus 12 px each side at a fixed 24 px height; the 12 px
    // corner radius below makes it a full pill.
    QSize sizeHint() const override { return {QFontMetrics(AppTheme::caption.font()).horizontalAdvance(text()) + 24, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppTheme::infoSoft));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setPen(QColor::fromRgba(AppTheme::secondary));
        p.setFont(AppTheme::caption.font());
        p.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            Kit::paintFocusRing(&p, QRectF(rect()), 12);
    }
};

// The bell with its unread dot on the upper right corner.
class UnreadDot : public QWidget
{
public:
    explicit UnreadDot(QWidget *parent) : QWidget(parent)
    {
        // Mouse-transparent so clicks on the dot still reach the bell it sits on.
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

// ctx must be non-null and must provide a clinic: both are dereferenced here unchecked, unlike the
// navigator.
TopNavbar::TopNavbar(AppContext *ctx_, Options options, QWidget *parent) : QWidget(parent), ctx(ctx_), opts(std::move(options))
{
    setObjectName(QStringLiteral("TopNavbar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buildLeading(row);
    row->addWidget(buildBranchPicker());
    // In a narrow page the picker's name gives way, not this gap: the picker never touches the chip.
    row->addSpacing(8);
    // The stretch takes all the remaining room, which pushes the trailing controls to the right
    // edge.
    row->addStretch(1);
    buildTrailing(row);

    ClinicProvider *clinic = ctx->clinic();
    connect(clinic, &ClinicProvider::changed, this, &TopNavbar::refresh);
    if (Navigator *nav = ctx->navigator())
        connect(nav, &Navigator::topChanged, this, &TopNavbar::refreshBack);
    // The first refresh runs only after every widget exists, because it touches each of them.
    refresh();
}

// Back, the quick-access menu and the title.
void TopNavbar::buildLeading(QHBoxLayout *row)
{
    backButton = barIconButton(QStringLiteral("arrow_back_ios_new"), AppTheme::textPrimary, 20, this);
    backButton->setObjectName(QStringLiteral("navBack"));
    backButton->setFixedSize(42, 42);
    backButton->setToolTip(QStringLiteral("Back"));
    connect(backButton, &QToolButton::clicked, this, &TopNavbar::goBack);
    row->addWidget(backButton);
    row->addSpacing(16);

    menuButton = barIconButton(QStringLiteral("menu"), AppTheme::textPrimary, 22, this);
    menuButton->setObjectName(QStringLiteral("navMenu"));
    menuButton->setToolTip(QStringLiteral("Quick Access"));
    connect(menuButton, &QToolButton::clicked, this, [this] { QuickAccessPanel::open(ctx); });
    row->addWidget(menuButton);
    menuGap = barGap(12, this);
    row->addWidget(menuGap);

    // Cut with "…" only when the bar has no room for the whole title. No stretch of its own:
    // sharing the free room with the stretch below gave it a pixel less than its text.
    titleLabel = new Kit::ElidedLabel(opts.title, AppTheme::labelStrong, Kit::Tone::Normal, this);
    titleLabel->setObjectName(QStringLiteral("navTitle"));
    row->addWidget(titleLabel);
}

// The branch drop-down, with "Loading..." in its place until the branches are known.
QWidget *TopNavbar::buildBranchPicker()
{
    // A stack of two pages, the loading box first and the combo second; refreshBranches switches
    // between them.
    branchPicker = new QStackedWidget(this);
    branchPicker->setObjectName(QStringLiteral("branchPicker"));
    branchPicker->setMaximumWidth(branchPickerMaxWidth);
    // In a narrow page the picker gives way (its name is cut) before the chip and the bell.
    branchPicker->setMinimumWidth(28);
    branchPicker->setFixedHeight(34);
    branchLoading = new LoadingBox(branchPicker);
    branchLoading->setObjectName(QStringLiteral("branchLoading"));
    branchBox = new BranchBox(branchPicker);
    branchBox->setObjectName(QStringLiteral("branchBox"));
    // Every choice, the current one too, switches the branch.
    connect(branchBox, &QComboBox::activated, this, [this](int index) {
        ClinicProvider *clinic = ctx->clinic();
        const QList<BranchPtr> list = clinic->branches();
        // The index maps to clinic->branches() only because refreshBranches fills the combo in
        // that same order; an index outside the current list or a null branch is ignored.
        if (index >= 0 && index < list.size() && list.at(index))
            clinic->switchBranch(list.at(index));
    });
    branchPicker->addWidget(branchLoading);
    branchPicker->addWidget(branchBox);
    return branchPicker;
}

// Logout, the role chip and the bell.
void TopNavbar::buildTrailing(QHBoxLayout *row)
{
    logoutButton = barIconButton(QStringLiteral("logout"), AppTheme::alert, 22, this);
    logoutButton->setObjectName(QStringLiteral("navLogout"));
    logoutButton->setToolTip(QStringLiteral("Logout"));
    connect(logoutButton, &QToolButton::clicked, this, [this] { confirmLogout(); });
    row->addWidget(logoutButton);
    logoutGap = barGap(4, this);
    row->addWidget(logoutGap);

    roleChip = new RoleChip(this);
    roleChip->setObjectName(QStringLiteral("roleChip"));
    connect(roleChip, &QAbstractButton::clicked, this, [this] {
        if (Roles::of(ctx->clinic()->currentRole()).chipOpensPanel)
            QuickAccessPanel::open(ctx);
    });
    row->addWidget(roleChip);
    roleGap = barGap(8, this);
    row->addWidget(roleGap);

    bellButton = barIconButton(QStringLiteral("notifications_none"), AppTheme::textPrimary, 24, this);
    bellButton->setObjectName(QStringLiteral("navBell"));
    bellButton->setToolTip(QStringLiteral("Notifications"));
    // The dot is a child of the bell, placed 16 px in from the bell's right edge and 6 px down,
    // using the size barIconButton has already fixed: the 40 px bell puts it at x 24.
    unreadDot = new UnreadDot(bellButton);
    unreadDot->setObjectName(QStringLiteral("unreadDot"));
    unreadDot->move(bellButton->width() - 16, 6);
    connect(bellButton, &QToolButton::clicked, this, [this] { ctx->shell()->open(Route::Notifications); });
    row->addWidget(bellButton);
    row->addSpacing(12);
}

// With a title, the title replaces the picker and the menu follows the page's showMenu; without
// one, the picker shows and the role decides the menu. Branches are refreshed only while the
// picker is shown.
void TopNavbar::refresh()
{
    ClinicProvider *clinic = ctx->clinic();
    const QString role = clinic->currentRole();
    const RoleInfo &info = Roles::of(role);
    const bool hasTitle = !opts.title.isEmpty();

    refreshBack();

    const bool menu = hasTitle ? opts.showMenu : info.menuBesidePicker;
    menuButton->setVisible(menu);
    menuGap->setVisible(menu);
    titleLabel->setVisible(hasTitle);
    branchPicker->setVisible(!hasTitle);
    if (!hasTitle)
        refreshBranches();

    // barLogout swaps the role chip for the logout button: exactly one of the two, with its gap,
    // is visible.
    logoutButton->setVisible(info.barLogout);
    logoutGap->setVisible(info.barLogout);
    roleChip->setVisible(!info.barLogout);
    roleGap->setVisible(!info.barLogout);
    roleChip->setText(DisplayText::cleaned(role.toUpper()));
    roleChip->setCursor(info.chipOpensPanel ? Qt::PointingHandCursor : Qt::ArrowCursor);

    bellButton->setVisible(!opts.hideBell);
    // The dot shows when any non-null notification is unread; the loop stops at the first one.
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
    // An explicit showBack option wins; otherwise the arrow shows only when a navigator exists and
    // can pop.
    const bool show = opts.showBack.value_or(nav && nav->canPop());
    backButton->setVisible(show);
}

void TopNavbar::refreshBranches()
{
    ClinicProvider *clinic = ctx->clinic();
    const QList<BranchPtr> list = clinic->branches();
    const BranchPtr active = clinic->activeBranch();

    // A fingerprint of the list, id and name joined by a newline with an empty entry for a null
    // branch, compared with the one last shown: when nothing changed the combo and its selection
    // are left alone.
    QStringList keys;
    keys.reserve(list.size());
    for (const BranchPtr &b : list)
        keys.append(b ? b->id + QLatin1Char('\n') + b->name : QString());
    if (keys != shownBranches) {
        // Signals are blocked so clearing and refilling can't emit activated and switch the
        // branch.
        QSignalBlocker block(branchBox);
        branchBox->clear();
        const QIcon pin = Icons::icon(QStringLiteral("location_on"), QColor::fromRgba(AppTheme::primary), 14);
        // Whole names: the box and its list cut them only when they must.
        for (const BranchPtr &b : list) {
            const QString name = DisplayText::cleaned(b ? b->name : QString());
            branchBox->addItem(pin, name);
            branchBox->setItemData(branchBox->count() - 1, name, Qt::ToolTipRole);
        }
        shownBranches = keys;
    }

    // The active branch is matched by id, not by pointer, so a fresh branch object with the same
    // id is still selected.
    int current = -1;
    if (active)
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i) && list.at(i)->id == active->id) {
                current = i;
                break;
            }
    // No active branch, or one not in the list, keeps the loading box in front.
    if (current < 0) {
        branchPicker->setCurrentWidget(branchLoading);
        return;
    }
    {
        QSignalBlocker block(branchBox);
        branchBox->setCurrentIndex(current);
    }
    branchBox->setToolTip(DisplayText::cleaned(list.at(current)->name));
    // The new current text changes the box's sizeHint, so the layout must ask again.
    branchBox->updateGeometry();
    branchPicker->setCurrentWidget(branchBox);
}

// The back arrow is recomputed each time the bar becomes visible, not only on topChanged, so it
// matches the navigator at the moment the page appears.
void TopNavbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshBack();
}

void TopNavbar::goBack() { ctx->shell()->back(); }

QCoro::Task<> TopNavbar::confirmLogout()
{
    // self notices if the bar is destroyed while the dialog is awaited; ctx is copied to a local
    // because members can't be read after that.
    QPointer<TopNavbar> self(this);
    AppContext *context = ctx;
    auto *dialog = new AlertDialog(QStringLiteral("Logout"), QStringLiteral("Are you sure you want to logout?"));
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    dialog->addAction(AlertDialog::textButton(QStringLiteral("Cancel"), QColor::fromRgba(AppTheme::textMuted)), false)
        ->setObjectName(QStringLiteral("logoutCancel"));
    dialog->addAction(AlertDialog::filledButton(QStringLiteral("Logout"), QColor::fromRgba(AppTheme::alert)), true)
        ->setObjectName(QStringLiteral("logoutConfirm"));
    // A tap outside counts as no.
    const std::optional<bool> yes = co_await context->overlays()->showDialog<bool>(dialog);
    // Cancel, a dismissal and a bar destroyed while the dialog was open all end here.
    if (!yes.value_or(false) || !self)
        co_return;
    // The sign-out runs to the sign-in form even if this bar goes meanwhile.
    context->shell()->signOut();
}

// Fills the bar with square top corners and 16 px quadratic rounded bottom corners, then strokes
// only the bottom edge and its two curves in faint primary; the stroke is offset half a pixel so
// the 1 px pen lands on whole pixels.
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
    p.fillPath(path, QColor::fromRgba(AppTheme::primaryTint));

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
