/*
 * Builds and runs the side panel that lists the current role's pages. run() reads the role's
 * entries, builds the card with buildPanel() and waits on the overlay host. Each entry button
 * closes the panel with its index, and only after the wait does run() navigate. Sign-out takes a
 * separate path: its button calls the shell directly while the panel is still open.
 */
#include "widgets/QuickAccessPanel.h"

#include "AppContext.h"
#include "providers/ClinicProvider.h"
#include "navigation/Roles.h"
#include "navigation/Shell.h"
#include "kit/Controls.h"
#include "kit/Divider.h"
#include "kit/Text.h"
#include "kit/Tone.h"
#include "theme/AppTheme.h"
#include "toolkit/CardFrame.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Pictures.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int panelWidth = 320;

// One panel entry: a tinted box with the icon in a small square, the label and a chevron.
class QuickAccessItem : public Kit::HoverButton
{
public:
    QuickAccessItem(const PanelItem &entry, QWidget *parent) : Kit::HoverButton(entry.label, 48, parent), entry(entry) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor accent = QColor::fromRgba(entry.accent);
        QColor fill = accent;
        // The fill alpha is 0.06, rising to 0.12 on hover. The 0.5 inset centres the 1 px border
        // on whole pixels.
        fill.setAlphaF(isHovered() ? 0.12 : 0.06);
        QColor edge = accent;
        edge.setAlphaF(0.18);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        QColor square = accent;
        square.setAlphaF(0.14);
        // The 30 px icon box sits 10 px from the left and is centred vertically. The 6 px inset
        // leaves an 18 px glyph.
        const QRectF iconBox(10, (height() - 30) / 2.0, 30, 30);
        p.setPen(Qt::NoPen);
        p.setBrush(square);
        p.drawRoundedRect(iconBox, 8, 8);
        Icons::paint(&p, entry.icon, iconBox.adjusted(6, 6, -6, -6), accent);

        const QFont f = AppTheme::labelStrong.font();
        p.setFont(f);
        p.setPen(QColor::fromRgba(AppTheme::textPrimary));
        // The label runs from x 52 (10 + 30 + 12) to 34 px short of the right edge, where the 20
        // px chevron starts at width - 30. Longer labels end in an ellipsis.
        const QRect textRect(52, 0, width() - 52 - 34, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(text(), Qt::ElideRight, textRect.width()));
        Icons::paint(&p, QStringLiteral("chevron_right"), QRectF(width() - 30, (height() - 20) / 2.0, 20, 20),
                     QColor::fromRgba(AppTheme::textMuted));
        if (hasFocus())
            Kit::paintFocusRing(&p, QRectF(rect()), 12);
    }

private:
    PanelItem entry;
};

// "LOG OUT": a pale red box with the icon and the words in red, centred.
class LogoutButton : public Kit::HoverButton
{
public:
    explicit LogoutButton(QWidget *parent) : Kit::HoverButton(QStringLiteral("LOG OUT"), 40, parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The hover tint shows only while the button is enabled, so after a click disables it the
        // button stays plain.
        p.setBrush(QColor::fromRgba(isHovered() && isEnabled() ? AppTheme::alertTint : AppTheme::alertSoft));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        QColor red = QColor::fromRgba(AppTheme::alert);
        if (!isEnabled())
            red.setAlphaF(0.5);
        const QFont f = AppTheme::smallStrong.font();
        const int textWidth = QFontMetrics(f).horizontalAdvance(text());
        // Centres the 16 px icon, the 8 px gap and the text as one row. At width 288 with 60 px of
        // text, left = (288 - 84) / 2 = 102, and the text starts at 126.
        const int left = (width() - (16 + 8 + textWidth)) / 2;
        Icons::paint(&p, QStringLiteral("logout"), QRectF(left, (height() - 16) / 2.0, 16, 16), red);
        p.setFont(f);
        p.setPen(red);
        p.drawText(QRect(left + 24, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus())
            Kit::paintFocusRing(&p, QRectF(rect()), 10);
    }
};

CardFrame *buildPanel(AppContext *ctx, const QString &role, const QList<PanelItem> &entries)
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
    // The frame's shadow margins are added to 320 here and again in the layout margins below, so
    // the visible card stays 320 px wide whatever the shadow size.
    panel->setFixedWidth(panelWidth + out.left() + out.right());

    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(out.left() + 16, out.top() + 14, out.right() + 16, out.bottom() + 16);
    col->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("panelRolePicture"));
    picture->setFixedSize(20, 20);
    const QPixmap image =
        Pictures::pixmap(QStringLiteral(":/") + Roles::of(role).panelPicture, QSize(20, 20), picture->devicePixelRatioF());
    // A null pixmap (the role's resource picture did not load) is replaced by a muted person icon.
    picture->setPixmap(image.isNull() ? Icons::pixmap(QStringLiteral("person"), QColor::fromRgba(AppTheme::textMuted), 20)
                                      : image);
    header->addWidget(picture);
    // Only the first letter is upper-cased, so "nurse" shows as "Nurse". An empty role stays
    // empty.
    auto *name = new Kit::ElidedLabel(role.isEmpty() ? role : role.left(1).toUpper() + role.mid(1), AppTheme::panelTitle,
                                      Kit::Tone::Normal, panel);
    name->setObjectName(QStringLiteral("panelRoleName"));
    header->addWidget(name, 1);
    auto *close = new QToolButton(panel);
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor::fromRgba(AppTheme::textMuted), 18));
    close->setIconSize(QSize(18, 18));
    close->setFixedSize(34, 34);
    close->setObjectName(QStringLiteral("panelClose"));
    close->setToolTip(QStringLiteral("Close"));
    // Closes without an entry index. run() navigates only for an index within the entries, so
    // closing this way leads nowhere.
    QObject::connect(close, &QToolButton::clicked, panel, [panel] { OverlayHost::closeDialog(panel); });
    header->addWidget(close);
    col->addLayout(header);
    col->addSpacing(10);

    auto *caption = new Kit::Text(QStringLiteral("Quick Access"), AppTheme::caption, panel);
    col->addWidget(caption);
    col->addSpacing(8);
    col->addWidget(new Kit::Divider(Qt::Horizontal, panel));
    col->addSpacing(10);

    for (int i = 0; i < entries.size(); ++i) {
        auto *item = new QuickAccessItem(entries[i], panel);
        item->setObjectName(QStringLiteral("panelItem%1").arg(i));
        // Each entry closes the panel with its position i, which run() maps back to the same
        // entries list.
        QObject::connect(item, &QAbstractButton::clicked, panel, [panel, i] { OverlayHost::closeDialog(panel, i); });
        col->addWidget(item);
        col->addSpacing(8);
    }

    col->addSpacing(2);
    col->addWidget(new Kit::Divider(Qt::Horizontal, panel));
    col->addSpacing(12);
    auto *logout = new LogoutButton(panel);
    logout->setObjectName(QStringLiteral("panelLogout"));
    QPointer<AppContext> context(ctx);
    QPointer<QAbstractButton> buttonGuard(logout);
    QObject::connect(logout, &QAbstractButton::clicked, panel, [context, buttonGuard] {
        // No confirmation; the panel closes with its page when the sign-in form replaces it.
        if (buttonGuard)
            buttonGuard->setEnabled(false);
        if (context)
            context->shell()->signOut();
    });
    col->addWidget(logout);
    return panel;
}

QCoro::Task<> run(QPointer<AppContext> ctx)
{
    // Without an overlay host nothing can show the panel, so nothing is built.
    if (!ctx || !ctx->overlays())
        co_return;
    const QString role = ctx->clinic()->currentRole();
    // The role and its entries are read once and kept in the coroutine, so the returned index maps
    // to the list that was shown.
    const QList<PanelItem> entries = Roles::of(role).panel;
    CardFrame *panel = buildPanel(ctx, role, entries);
    auto shown = ctx->overlays()->showSidePanel<int>(panel, 60);
    const std::optional<int> chosen = co_await std::move(shown);
    // ctx is checked again after the wait because the context may be gone by the time the panel
    // closes. A missing or out-of-range choice does nothing.
    if (!ctx || !chosen || *chosen < 0 || *chosen >= entries.size())
        co_return;
    // The panel is closed by now; the entry acts. Home re-roots to a fresh layout.
    const Route route = entries[*chosen].route;
    if (route == Route::Home)
        ctx->shell()->goHome();
    else
        ctx->shell()->open(route);
}

} // namespace

// The returned task is not kept. The coroutine runs up to the panel's wait now and resumes by
// itself when the panel closes.
void QuickAccessPanel::open(AppContext *ctx) { run(ctx); }
