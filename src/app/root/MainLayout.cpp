/*
 * Builds the signed-in window body for the current role: a role with a sidebar gets a sidebar of
 * page items beside a stack holding every doctor page, and any other role gets its home page
 * alone. The body is rebuilt only when the normalised role changes while someone is signed in, and
 * every pointer into the old body is cleared first so later calls see it gone. Below 800 pixels of
 * width the sidebar folds into a 72-pixel rail of icons, judged again at each resize. A toast
 * overlay is kept raised over whatever body shows, and logging out goes through a confirmation
 * dialog to the shell's sign-out.
 */
#include "root/MainLayout.h"

#include "AppContext.h"
#include "models/Branch.h"
#include "models/DisplayText.h"
#include "providers/ClinicProvider.h"
#include "navigation/Roles.h"
#include "root/Routes.h"
#include "navigation/Shell.h"
#include "kit/Avatar.h"
#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/Divider.h"
#include "kit/Text.h"
#include "kit/Tone.h"
#include "theme/AppTheme.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/OverlayHost.h"
#include "widgets/BriskoToastOverlay.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int sidebarWidth = 240;
// A narrower layout shows the sidebar as a rail of icons, so the page keeps its room.
constexpr int railBelow = 800;
// In the rail the header's left margin centres the 36-pixel icon between the column's 10-pixel
// margins: (72 - 20 - 36) / 2 = 8, so the icon spans 18 to 54.
constexpr int railWidth = 72;
// A resource path; when it gives no image, buildSidebarHeader draws a tinted square with an icon
// instead.
const QString appIcon = QStringLiteral(":/assets/images/app+icon.png");

// Empty when no user is held, and also when the key is missing or not a string, since toString
// then gives an empty string.
QString userText(const std::optional<QJsonObject> &user, const QString &key)
{
    return user ? user->value(key).toString() : QString();
}

// The emerald dot before the branch name.
class Dot : public QWidget
{
public:
    // Fixed at 6 by 6, so the ellipse that fills rect() is a circle.
    explicit Dot(QWidget *parent) : QWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppTheme::primary));
        p.drawEllipse(QRectF(rect()));
    }
};

} // namespace

namespace MainLayoutDetail {

// A sidebar entry: a page item (selectable) or an action item (never selected).
class SidebarItem : public Kit::HoverButton
{
public:
    // The item is 46 high; colour tints only action items, while page items take their colours
    // from their state.
    SidebarItem(const QString &label, const QString &icon, const QString &selectedIcon, QRgb colour, bool action,
                QWidget *parent)
        : Kit::HoverButton(label, 46, parent), icon(icon), selectedIcon(selectedIcon), colour(colour), action(action)
    {
    }

    void setSelected(bool on)
    {
        // Action items ignore selection, so they never draw the selected look; an unchanged state
        // skips the repaint.
        if (action || selected == on)
            return;
        selected = on;
        update();
    }
    bool isSelected() const { return selected; }

    // In the rail only the icon shows; the label moves to the tooltip.
    void setCompact(bool on)
    {
        compact = on;
        setToolTip(on ? text() : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangle is inset half a pixel so the selected outline's 1-pixel pen falls on whole
        // pixels inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (selected) {
            p.setPen(QPen(AppTheme::withAlpha(AppTheme::primary, 51), 1));
            p.setBrush(AppTheme::withAlpha(AppTheme::primary, 26));
            p.drawRoundedRect(box, 12, 12);
        } else if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::withAlpha(AppTheme::textMuted, 15));
            p.drawRoundedRect(box, 12, 12);
        }
        QColor iconColour;
        QColor labelColour;
        int weight = 600;
        if (action) {
            iconColour = QColor::fromRgba(colour);
            // An action in the primary colour keeps its icon tinted but writes its label in the
            // normal text colour; any other colour, such as the log out's alert, tints both.
            labelColour = QColor::fromRgba(colour == AppTheme::primary ? AppTheme::textPrimary : colour);
        } else if (selected) {
            iconColour = labelColour = QColor::fromRgba(AppTheme::primary);
            weight = 900;
        } else {
            iconColour = QColor::fromRgba(AppTheme::textMuted);
            labelColour = QColor::fromRgba(AppTheme::textPrimary);
        }
        // In compact mode the 22-pixel icon is centred: an item 52 wide (72 less two 10-pixel
        // margins) puts it at 15. Otherwise it sits 14 pixels in.
        const qreal iconLeft = compact ? (width() - 22) / 2.0 : 14;
        Icons::paint(&p, selected ? selectedIcon : icon, QRectF(iconLeft, (height() - 22) / 2.0, 22, 22), iconColour);
        // A compact item paints no label and no selection dot, only the focus ring when focused.
        if (compact) {
            if (hasFocus())
                Kit::paintFocusRing(&p, QRectF(rect()), 12);
            return;
        }
        QFont f = AppTheme::body.font();
        f.setWeight(QFont::Weight(weight));
        p.setFont(f);
        p.setPen(labelColour);
        // The label starts after the icon's 14-pixel inset, its 22-pixel width and a 12-pixel gap,
        // at 48.
        const int textLeft = 14 + 22 + 12;
        // A selected item keeps 26 pixels on the right for the dot, which is drawn 14 pixels from
        // the edge.
        const int textRight = selected ? 26 : 12;
        const QRect textRect(textLeft, 0, width() - textLeft - textRight, height());
        // The label is cut with an ellipsis to the room left between icon and dot.
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width()));
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(AppTheme::primary));
            p.drawEllipse(QRectF(width() - 14 - 6, (height() - 6) / 2.0, 6, 6));
        }
        if (hasFocus())
            Kit::paintFocusRing(&p, QRectF(rect()), 12);
    }

private:
    QString icon;
    QString selectedIcon;
    QRgb colour;
    bool action;
    bool selected = false;
    bool compact = false;
};

} // namespace MainLayoutDetail

using MainLayoutDetail::SidebarItem;

// One static list for every layout; its order is both the stack's page order and the sidebar
// items' indices, so selectPage(i) and page(i) index into it.
const QList<MainLayout::DoctorPage> &MainLayout::doctorPages()
{
    static const QList<DoctorPage> list{
        {QStringLiteral("Home"), QStringLiteral("home_outlined"), QStringLiteral("home"), Route::Dashboard},
        {QStringLiteral("Queue"), QStringLiteral("people_outline"), QStringLiteral("people"), Route::LiveQueue},
        {QStringLiteral("Patients"), QStringLiteral("folder_shared_outlined"), QStringLiteral("folder_shared"), Route::PatientsList},
        {QStringLiteral("Orders"), QStringLiteral("receipt_long_outlined"), QStringLiteral("receipt_long"), Route::PharmacyOrders},
        {QStringLiteral("Dues"), QStringLiteral("account_balance_wallet_outlined"), QStringLiteral("account_balance_wallet"),
         Route::OutstandingDues},
        {QStringLiteral("WhatsApp Settings"), QStringLiteral("chat_bubble_outline"), QStringLiteral("chat_bubble"),
         Route::WhatsappSettings},
    };
    return list;
}

MainLayout::MainLayout(AppContext *ctx_, QWidget *parent) : QWidget(parent), ctx(ctx_)
{
    setObjectName(QStringLiteral("MainLayout"));
    bodyLayout = new QVBoxLayout(this);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);

    ClinicProvider *clinic = ctx->clinic();
    // ctx->clinic() is dereferenced directly here and in refresh, so the context must hold a
    // clinic state when the layout is made.
    buildBody(Roles::normalised(clinic->currentRole()));
    connect(clinic, &ClinicProvider::changed, this, &MainLayout::refresh);
    // The pop-up card floats over every body; pages pushed later cover it with the layout.
    setToastOverlay(new BriskoToastOverlay(ctx, this));
}

MainLayout::~MainLayout() = default;

void MainLayout::refresh()
{
    ClinicProvider *clinic = ctx->clinic();
    const QString role = Roles::normalised(clinic->currentRole());
    // Pages keep their state: the body is built again only for another role, and not
    // while signed out (a log-out is about to leave the layout).
    if (role != builtRole && clinic->currentUser())
        buildBody(role);
    // The user card is refreshed on every change, even when the body is kept.
    refreshUserCard();
}

void MainLayout::buildBody(const QString &role)
{
    // The old body leaves the layout and is hidden at once, but deleteLater removes it only after
    // the current event, so code still running inside it keeps its objects.
    if (bodyWidget) {
        bodyLayout->removeWidget(bodyWidget);
        bodyWidget->hide();
        bodyWidget->deleteLater();
    }
    // Every pointer into the old body is cleared, so refreshUserCard, applyRail, selectPage and
    // page do nothing for a body without a sidebar.
    pages = nullptr;
    pageItems.clear();
    sidebarItems.clear();
    sidebar = nullptr;
    // False matches a freshly built full-width sidebar, so applyRail switches to the rail again
    // when the width calls for it.
    railShown = false;
    avatarLetter = nullptr;
    userName = branchName = nullptr;
    railHidden.clear();
    userCard = nullptr;
    selected = 0;
    builtRole = role;

    const RoleInfo &info = Roles::of(role);
    if (info.sidebar) {
        bodyWidget = buildDoctorLayout();
    } else {
        // A role without a sidebar shows its home page alone, reparented to the layout.
        bodyWidget = Routes::build(info.home, ctx);
        bodyWidget->setParent(this);
    }
    bodyLayout->addWidget(bodyWidget);
    refreshUserCard();
    // A hidden layout gets its width (and the rail) with its first resize event.
    if (isVisible())
        applyRail();
    // The new body was added above the overlay, so the overlay is placed and raised again.
    placeToast();
}

QWidget *MainLayout::buildDoctorLayout()
{
    auto *root = new QWidget(this);
    root->setObjectName(QStringLiteral("doctorLayout"));
    auto *row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildSidebar(root));
    row->addWidget(new Kit::Divider(Qt::Vertical, root));

    // All six pages are built now and stay alive; only the selected one shows.
    pages = new QStackedWidget(root);
    pages->setObjectName(QStringLiteral("doctorPages"));
    for (const DoctorPage &page : doctorPages())
        pages->addWidget(Routes::build(page.route, ctx));
    row->addWidget(pages, 1);
    // buildSidebar has already filled pageItems, so the first page's item is marked selected too.
    selectPage(0);
    return root;
}

QWidget *MainLayout::buildSidebar(QWidget *parent)
{
    // The sidebar is set first because the header, items and user card are all created as its
    // children.
    sidebar = new QWidget(parent);
    sidebar->setObjectName(QStringLiteral("doctorSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    sidebar->setAutoFillBackground(true);
    // Auto-fill with a white window colour paints the sidebar white behind its items.
    QPalette white = sidebar->palette();
    white.setColor(QPalette::Window, Qt::white);
    sidebar->setPalette(white);
    auto *col = new QVBoxLayout(sidebar);
    // The column and, below, the header are kept so applyRail can change their margins.
    sidebarColumn = col;
    col->setContentsMargins(12, 18, 12, 14);
    col->setSpacing(4);

    col->addLayout(buildSidebarHeader());
    col->addSpacing(22);
    addSidebarItems(col);
    col->addWidget(buildUserCard());
    col->addSpacing(6);
    // Log Out is an action item in the alert colour; it goes into sidebarItems so it folds into
    // the rail, but never into pageItems.
    auto *logout = new SidebarItem(QStringLiteral("Log Out"), QStringLiteral("logout"), QStringLiteral("logout"), AppTheme::alert, true, sidebar);
    logout->setObjectName(QStringLiteral("sidebarLogout"));
    connect(logout, &QAbstractButton::clicked, this, [this] { confirmLogout(); });
    col->addWidget(logout);
    sidebarItems.append(logout);
    return sidebar;
}

// The application icon and name.
QHBoxLayout *MainLayout::buildSidebarHeader()
{
    auto *header = new QHBoxLayout;
    sidebarHeader = header;
    header->setContentsMargins(6, 0, 0, 0);
    header->setSpacing(10);
    auto *icon = new QLabel(sidebar);
    icon->setObjectName(QStringLiteral("sidebarAppIcon"));
    icon->setFixedSize(36, 36);
    {
        // A 72 by 72 pixmap at device pixel ratio 2 is drawn in 36 by 36 logical units, so it
        // stays sharp on double-density screens; the image is clipped to a square with 10-pixel
        // rounded corners.
        QPixmap tile(72, 72);
        tile.setDevicePixelRatio(2);
        tile.fill(Qt::transparent);
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 36, 36), 10, 10);
        const QPixmap image = Pictures::pixmap(appIcon, QSize(36, 36), 2);
        // When the image cannot be loaded, the rounded square is filled with a tint and a drawn
        // icon goes on it.
        if (!image.isNull()) {
            p.setClipPath(clip);
            p.drawPixmap(QPointF(0, 0), image);
        } else {
            p.fillPath(clip, AppTheme::withAlpha(AppTheme::primary, 31));
            Icons::paint(&p, QStringLiteral("medical_services"), QRectF(8, 8, 20, 20), QColor::fromRgba(AppTheme::primary));
        }
        p.end();
        icon->setPixmap(tile);
    }
    header->addWidget(icon);
    auto *name = new Kit::Text(QStringLiteral("Sorvane Hub"), AppTheme::smallHeading, Kit::Tone::Primary, sidebar);
    name->setWeight(900);
    header->addWidget(name, 1);
    // railHidden collects every widget that only the full sidebar shows; applyRail hides them all
    // in the rail.
    railHidden.append(name);

    return header;
}

// The six pages, then the daily closing under them.
void MainLayout::addSidebarItems(QVBoxLayout *col)
{
    const QList<DoctorPage> &list = doctorPages();
    for (int i = 0; i < list.size(); ++i) {
        auto *item = new SidebarItem(list[i].label, list[i].icon, list[i].selectedIcon, AppTheme::primary, false, sidebar);
        item->setObjectName(QStringLiteral("sidebarPage%1").arg(i));
        // Each item captures its index, which is also its page's index in the stack.
        connect(item, &QAbstractButton::clicked, this, [this, i] { selectPage(i); });
        col->addWidget(item);
        pageItems.append(item);
        sidebarItems.append(item);
    }
    // Daily Closing is an action: it opens a page through the shell instead of selecting a stack
    // page.
    auto *closing = new SidebarItem(QStringLiteral("Daily Closing"), QStringLiteral("lock_clock"), QStringLiteral("lock_clock"),
                                    AppTheme::primary, true, sidebar);
    closing->setObjectName(QStringLiteral("sidebarDailyClosing"));
    connect(closing, &QAbstractButton::clicked, this, &MainLayout::openDailyClosing);
    col->addWidget(closing);
    sidebarItems.append(closing);
    // The stretch pushes the user card and Log Out to the bottom of the column.
    col->addStretch(1);

}

// The signed-in doctor's name and branch.
Kit::Card *MainLayout::buildUserCard()
{
    userCard = new Kit::Card(sidebar, 12);
    userCard->setObjectName(QStringLiteral("userCard"));
    userCard->setColors(AppTheme::withAlpha(AppTheme::primary, 18), AppTheme::withAlpha(AppTheme::primary, 38));
    userCard->setRadius(14);
    userCard->setSpacing(10);
    auto *who = new QHBoxLayout;
    who->setSpacing(10);
    // The user's initial on an emerald circle.
    avatarLetter = new Kit::Avatar(36, userCard);
    avatarLetter->setObjectName(QStringLiteral("userAvatar"));
    avatarLetter->setColors(QColor::fromRgba(AppTheme::white), QColor::fromRgba(AppTheme::primary));
    avatarLetter->setTextStyle(AppTheme::panelTitle);
    who->addWidget(avatarLetter);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    userName = new Kit::ElidedLabel(QString(), AppTheme::labelStrong, Kit::Tone::Normal, userCard);
    userName->setObjectName(QStringLiteral("userName"));
    names->addWidget(userName);
    auto *specialist = new Kit::Text(QStringLiteral("Homeopathy Specialist"), AppTheme::captionBody, userCard);
    names->addWidget(specialist);
    // The names, the specialty line and the branch chip are hidden in the rail, leaving only the
    // avatar.
    railHidden << userName << specialist;
    who->addLayout(names, 1);
    userCard->column()->addLayout(who);
    auto *chip = new Kit::Card(userCard, 0);
    chip->setObjectName(QStringLiteral("branchChip"));
    chip->setColors(QColor::fromRgba(AppTheme::emeraldTint), QColor());
    chip->setRadius(10);
    auto *chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(8, 4, 10, 4);
    chipRow->setSpacing(6);
    chipRow->addWidget(new Dot(chip));
    branchName = new Kit::ElidedLabel(QString(), AppTheme::caption, Kit::Tone::Normal, chip);
    branchName->setObjectName(QStringLiteral("branchChipName"));
    branchName->setColor(QColor::fromRgba(AppTheme::emeraldText));
    branchName->setWeight(600);
    chipRow->addWidget(branchName, 1);
    chip->column()->addLayout(chipRow);
    userCard->column()->addWidget(chip);
    railHidden.append(chip);

    return userCard;
}

void MainLayout::refreshUserCard()
{
    // A body without a sidebar has no user card; the card's widgets are made and cleared together,
    // so userName stands for all of them.
    if (!userName)
        return;
    ClinicProvider *clinic = ctx->clinic();
    const QString name = DisplayText::cleaned(userText(clinic->currentUser(), QStringLiteral("name")));
    // No name gives the letter D and the words Dr. Specialist; otherwise a name starting with "m"
    // shows M.
    avatarLetter->setText(name.isEmpty() ? QStringLiteral("D") : name.left(1).toUpper());
    // Both cut with "…" (and the whole text in the tooltip) only when the card is too narrow.
    userName->setText(name.isEmpty() ? QStringLiteral("Dr. Specialist") : name);
    const BranchPtr branch = clinic->activeBranch();
    // Without an active branch the chip's name stays empty, and the tooltip then leaves the branch
    // line out.
    branchName->setText(DisplayText::cleaned(branch ? branch->name : QString()));
    // In the rail the card is the avatar alone: who and where move to its tooltip.
    userCard->setToolTip(railShown ? userName->text() + (branchName->text().isEmpty() ? QString() : QStringLiteral("\n") + branchName->text())
                                  : QString());
}

void MainLayout::applyRail()
{
    // Without a sidebar there is nothing to fold.
    if (!sidebar)
        return;
    // At 799 pixels wide the rail shows and at 800 the full sidebar; asking for the state already
    // shown does nothing.
    const bool rail = width() < railBelow;
    if (rail == railShown)
        return;
    railShown = rail;
    sidebar->setFixedWidth(rail ? railWidth : sidebarWidth);
    sidebarColumn->setContentsMargins(rail ? 10 : 12, 18, rail ? 10 : 12, 14);
    // The icon stands centred in the rail.
    sidebarHeader->setContentsMargins(rail ? (railWidth - 20 - 36) / 2 : 6, 0, 0, 0);
    userCard->setPadding(rail ? 8 : 12);
    for (QWidget *w : std::as_const(railHidden))
        w->setVisible(!rail);
    for (SidebarItem *item : std::as_const(sidebarItems))
        item->setCompact(rail);
    // The card's tooltip depends on railShown, so the card is refreshed after the switch.
    refreshUserCard();
}

QWidget *MainLayout::page(int index) const
{
    // Without a stack, or for an index out of range, the result is null.
    return pages && index >= 0 && index < pages->count() ? pages->widget(index) : nullptr;
}

void MainLayout::selectPage(int index)
{
    // An index out of range, or no stack, leaves the selection as it was.
    if (!pages || index < 0 || index >= pages->count())
        return;
    selected = index;
    pages->setCurrentIndex(index);
    for (int i = 0; i < pageItems.size(); ++i)
        pageItems[i]->setSelected(i == index);
}

void MainLayout::openDailyClosing() { ctx->shell()->open(Route::DailyClosing); }

QCoro::Task<> MainLayout::confirmLogout()
{
    // The context is held by QPointer because the dialog can still be waiting, with its click
    // handler alive, after the context is gone.
    QPointer<AppContext> context(ctx);
    auto *dialog = new AlertDialog(QStringLiteral("Log Out"), QStringLiteral("Are you sure you want to log out?"));
    dialog->setObjectName(QStringLiteral("logoutDialog"));
    dialog->setRadius(16);
    dialog->addAction(AlertDialog::textButton(QStringLiteral("Cancel"), QColor::fromRgba(AppTheme::textMuted)), false)
        ->setObjectName(QStringLiteral("logoutCancel"));
    QPushButton *confirm =
        dialog->addAction(AlertDialog::filledButton(QStringLiteral("Log Out"), QColor::fromRgba(AppTheme::alert), Qt::white, 8));
    confirm->setObjectName(QStringLiteral("logoutConfirm"));
    // The dialog stays while the session is cleared; re-rooting then closes it with the layout.
    QPointer<QPushButton> button(confirm);
    // Confirm is disabled at its first click, so this dialog asks for the sign-out once.
    connect(confirm, &QPushButton::clicked, dialog, [context, button] {
        if (button)
            button->setEnabled(false);
        if (context)
            context->shell()->signOut();
    });
    // The dialog's answer is not read: only the confirm click above acts.
    co_await context->overlays()->showDialog<bool>(dialog);
}

void MainLayout::setToastOverlay(QWidget *overlay)
{
    // A new overlay deletes the old one; passing the same overlay again only reparents and places
    // it.
    if (toast && toast != overlay)
        delete toast.data();
    toast = overlay;
    // Reparenting to the layout lets the overlay be drawn over the body.
    if (toast && toast->parentWidget() != this)
        toast->setParent(this);
    placeToast();
}

void MainLayout::placeToast()
{
    if (!toast)
        return;
    // The pop-up card sizes itself to its card, so the body keeps the clicks around it;
    // any other overlay is stretched over the whole layout.
    if (!qobject_cast<BriskoToastOverlay *>(toast))
        toast->setGeometry(rect());
    // Raised each time, since a body added later would otherwise cover it.
    toast->raise();
}

QSize MainLayout::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    // While the full sidebar shows, its fixed width would keep the window from narrowing; the hint
    // drops by 240 - 72 = 168 so the window can shrink far enough for the rail.
    if (sidebar && !railShown)
        least.rwidth() -= sidebarWidth - railWidth;
    return least;
}

void MainLayout::resizeEvent(QResizeEvent *event)
{
    // The rail is judged from the new width, and the overlay is then placed over the new size.
    QWidget::resizeEvent(event);
    applyRail();
    placeToast();
}
