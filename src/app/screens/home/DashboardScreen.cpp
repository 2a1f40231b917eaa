#include "screens/home/DashboardScreen.h"

#include "AppContext.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "shell/Roles.h"
#include "screens/home/AdminDashboard.h"
#include "screens/home/DoctorDashboardView.h"
#include "screens/patients/PatientsListDialog.h"
#include "screens/home/ReceptionDashboard.h"
#include "theme/AppTheme.h"
#include "toolkit/TextLabel.h"
#include "toolkit/CardFrame.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"

#include <QAbstractButton>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr QRgb green = 0xFF10B981;
constexpr QRgb blue = 0xFF2563EB;
constexpr QRgb amber = 0xFFF59E0B;
constexpr QRgb red = 0xFFD32F2F;
constexpr QRgb cardOutline = 0x4010B981; // the thin green outline of the dashboard cards
const QString rupeeSymbol = QStringLiteral("₹ ");

using AppTheme::cssAlpha;
using AppTheme::withAlpha;

// An image asset at edge px, or the broken-image icon in the accent colour.
QPixmap picture(const QString &asset, int edge, QRgb accent, bool *loaded = nullptr)
{
    const QPixmap pm = Pictures::pixmap(QStringLiteral(":/") + asset, QSize(edge, edge));
    if (loaded)
        *loaded = !pm.isNull();
    if (pm.isNull())
        return Icons::pixmap(QStringLiteral("broken_image"), QColor::fromRgba(accent), edge);
    return pm;
}

// Text that shrinks to fit a narrow card instead of being cut; with two lines allowed it
// breaks at the space that keeps the longer line shortest before it shrinks.
class FitLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void setLines(int n)
    {
        if (n == lines)
            return;
        lines = n;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        return QSize(QLabel::sizeHint().width(), lines * QFontMetrics(font()).height());
    }
    QSize minimumSizeHint() const override { return QSize(8, lines * QFontMetrics(font()).height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font();
        const QStringList parts = split(QFontMetricsF(f));
        qreal natural = 0;
        for (const QString &part : parts)
            natural = qMax(natural, QFontMetricsF(f).horizontalAdvance(part));
        if (natural > width() && natural > 0)
            f.setPixelSize(qMax(1, int(f.pixelSize() * width() / natural)));
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        // Whatever still does not fit (the smallest sizes round up) is cut with an ellipsis.
        const QFontMetrics fm(f);
        const int lineHeight = height() / int(parts.size());
        for (int i = 0; i < parts.size(); ++i) {
            const QRect line(0, i * lineHeight, width(), lineHeight);
            p.drawText(line, int(alignment()) | Qt::TextSingleLine, fm.elidedText(parts[i], Qt::ElideRight, width()));
        }
    }

private:
    QStringList split(const QFontMetricsF &fm) const
    {
        const QString t = text();
        if (lines < 2 || fm.horizontalAdvance(t) <= width())
            return {t};
        QStringList best{t};
        qreal bestWidth = fm.horizontalAdvance(t);
        for (qsizetype i = t.indexOf(QLatin1Char(' ')); i > 0; i = t.indexOf(QLatin1Char(' '), i + 1)) {
            const QString a = t.left(i), b = t.mid(i + 1);
            const qreal w = qMax(fm.horizontalAdvance(a), fm.horizontalAdvance(b));
            if (w < bestWidth) {
                bestWidth = w;
                best = {a, b};
            }
        }
        return best;
    }

    int lines = 1;
};

FitLabel *fitLabel(const QString &text, int px, int weight, QRgb color, QWidget *parent)
{
    auto *l = new FitLabel(text, parent);
    l->setFont(AppTheme::font(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(color));
    l->setPalette(pal);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

CardFrame *whiteCard(QWidget *parent, int radius = 16)
{
    auto *card = new CardFrame(parent);
    card->setBackground(Qt::white);
    card->setBorder(QColor::fromRgba(cardOutline));
    card->setRadius(radius);
    return card;
}

// The on/off switch of the emergency walk-in.
class Switch : public QAbstractButton
{
public:
    explicit Switch(QWidget *parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(44, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? QColor::fromRgba(red) : QColor(0xFFCBD5E1));
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setBrush(Qt::white);
        const int d = height() - 6;
        p.drawEllipse(QRect(isChecked() ? width() - d - 3 : 3, 3, d, d));
    }
};

// One entry of "Recent Activity".
class ActivityRow : public QWidget
{
public:
    explicit ActivityRow(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("activityRow"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        icon = new QLabel(this);
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        title = textLabel(QString(), 13, 700, AppTheme::textPrimary, this);
        title->setObjectName(QStringLiteral("activityTitle"));
        message = textLabel(QString(), 12, 400, AppTheme::textMuted, this);
        message->setObjectName(QStringLiteral("activityMessage"));
        message->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(message);
        row->addLayout(texts, 1);
        time = textLabel(QString(), 11, 500, AppTheme::textMuted, this);
        time->setObjectName(QStringLiteral("activityTime"));
        row->addWidget(time, 0, Qt::AlignVCenter);
    }

    void setItem(const NotificationItemPtr &n)
    {
        item = n;
        if (!n)
            return;
        QString name = QStringLiteral("check_circle");
        QRgb accent = 0xFF16A34A;
        if (n->type == QLatin1String("emergency")) {
            name = QStringLiteral("warning");
            accent = 0xFFDC2626;
        } else if (n->type == QLatin1String("online_order")) {
            name = QStringLiteral("shopping_bag");
            accent = blue;
        }
        icon->setPixmap(Icons::pixmap(name, QColor::fromRgba(accent), 20));
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(cssAlpha(accent, 30)));
        title->setText(n->title);
        message->setText(n->message);
        time->setText(Format::time12h(n->time));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(AppTheme::border), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    NotificationItemPtr item;
    QLabel *icon;
    QLabel *title;
    QLabel *message;
    QLabel *time;
};

} // namespace

// ---- DashboardScreen ----

DashboardScreen::RoleView DashboardScreen::viewFor(const QString &role) { return Roles::of(role).dashboard; }

TopNavbar::Options DashboardScreen::barFor(RoleView view)
{
    if (view == RoleView::Admin)
        return {.title = QStringLiteral("Admin Dashboard"), .showMenu = true};
    return {};
}

DashboardScreen::DashboardScreen(AppContext *context, QWidget *parent) : QWidget(parent), ctx(context)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(ctx->clinic(), &ClinicProvider::changed, this, &DashboardScreen::refresh);
    refresh();
}

void DashboardScreen::refresh()
{
    const RoleView wanted = viewFor(ctx->clinic()->currentRole());
    if (!hasView || wanted != built)
        build(wanted);
}

void DashboardScreen::build(RoleView view)
{
    // Later: the change may come from inside the old bar (a log-out from its panel).
    for (QWidget *old : {static_cast<QWidget *>(bar), viewWidget}) {
        if (!old)
            continue;
        column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    built = view;
    hasView = true;
    bar = new TopNavbar(ctx, barFor(view), this);
    viewWidget = createView(view);
    column->addWidget(bar);
    column->addWidget(viewWidget, 1);
}

QWidget *DashboardScreen::createView(RoleView view)
{
    switch (view) {
    case RoleView::Reception:
        return new ReceptionDashboardView(ctx, this);
    case RoleView::Admin:
        return new AdminDashboardView(ctx, this);
    case RoleView::Doctor:
        return new DoctorDashboardView(ctx, this);
    case RoleView::Generic:
        break;
    }
    return new GenericDashboard(ctx, this);
}

// ---- MetricCard ----

MetricCard::MetricCard(const QString &title, const QString &asset, QRgb accent, QWidget *parent)
    : QWidget(parent), titleText(title)
{
    setObjectName(QStringLiteral("metricCard"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    image = new QLabel(this);
    image->setFixedSize(38, 38);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(picture(asset, 38, accent, &pictureLoaded));
    row->addWidget(image, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    titleLabel = fitLabel(title, 12, 700, AppTheme::textMuted, this);
    valueLabel = fitLabel(QStringLiteral("0"), 26, 800, AppTheme::textPrimary, this);
    valueLabel->setObjectName(QStringLiteral("metricValue"));
    texts->addWidget(titleLabel);
    texts->addWidget(valueLabel);
    row->addLayout(texts, 1);
}

void MetricCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A card too narrow for picture and text side by side puts the picture on top and lets
    // the title take two lines, so the title stays readable in four cards on a small window.
    const bool narrow = width() < compactBelow;
    if (narrow == compact)
        return;
    compact = narrow;
    row->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row->setContentsMargins(compact ? QMargins(12, 12, 12, 12) : QMargins(16, 14, 16, 14));
    row->setSpacing(compact ? 8 : 12);
    row->setAlignment(image, compact ? Qt::AlignLeft : Qt::AlignVCenter);
    static_cast<FitLabel *>(titleLabel)->setLines(compact ? 2 : 1);
}

void MetricCard::setValue(int value) { valueLabel->setText(QString::number(value)); }

QString MetricCard::valueText() const { return valueLabel->text(); }

void MetricCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(cardOutline), 1));
    p.setBrush(underMouse() ? QColor(0xFFF8FFFC) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

void MetricCard::mousePressEvent(QMouseEvent *event)
{
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MetricCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (tap)
        emit tapped();
}

// ---- WalkInSheet ----

std::optional<int> WalkInSheet::ageFrom(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int value = t.toInt();
    if (value < 0 || value > maxAge)
        return std::nullopt;
    return value;
}

QString WalkInSheet::problemWith(const QString &name, const QString &mobile, const QString &age)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Enter the patient's full name.");
    if (mobile.isEmpty())
        return QStringLiteral("Enter the mobile number.");
    if (!ageFrom(age))
        return QStringLiteral("Enter the age as a whole number from 0 to 130.");
    return {};
}

WalkInSheet::WalkInSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("walkInSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    // 24 px round the sides and top; the bottom margin is 16 px (no on-screen keyboard here).
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(14);

    auto *heading = new QHBoxLayout;
    heading->addWidget(textLabel(QStringLiteral("Walk-in Patient Token"), 18, 700, AppTheme::textPrimary, this), 1);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("walkInClose"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor::fromRgba(AppTheme::textMuted), 20));
    close->setIconSize(QSize(20, 20));
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 4px; border-radius: 14px; }"
                                        "QPushButton:hover { background: #F1F5F9; }"));
    connect(close, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    heading->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(heading);

    auto input = [this](const QString &placeholder, const QString &objectName) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(objectName);
        edit->setPlaceholderText(placeholder);
        connect(edit, &QLineEdit::returnPressed, this, &WalkInSheet::send);
        return edit;
    };
    name = input(QStringLiteral("Patient Full Name"), QStringLiteral("walkInName"));
    column->addWidget(name);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    mobile = input(QStringLiteral("Mobile Number"), QStringLiteral("walkInMobile"));
    mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    age = input(QStringLiteral("Age"), QStringLiteral("walkInAge"));
    age->setInputMethodHints(Qt::ImhDigitsOnly);
    pair->addWidget(mobile, 3);
    pair->addWidget(age, 2);
    column->addLayout(pair);
    address = input(QStringLiteral("Home / Shipping Address"), QStringLiteral("walkInAddress"));
    column->addWidget(address);

    auto *genderRow = new QHBoxLayout;
    genderRow->setSpacing(8);
    genderRow->addWidget(textLabel(QStringLiteral("Gender: "), 14, 600, AppTheme::textPrimary, this));
    for (const QString &g : {QStringLiteral("Female"), QStringLiteral("Male")}) {
        auto *chip = new QPushButton(g, this);
        chip->setObjectName(QStringLiteral("genderChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QPushButton::clicked, this, [this, g] { setGender(g); });
        genderRow->addWidget(chip);
        genderChips.append(chip);
    }
    genderRow->addStretch(1);
    column->addLayout(genderRow);

    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto *switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    auto *switchTitle = textLabel(QStringLiteral("🚨 Priority 1 Emergency Walk-in"), 14, 700, AppTheme::textPrimary, this);
    switchTitle->setObjectName(QStringLiteral("emergencyTitle"));
    switchTexts->addWidget(switchTitle);
    switchTexts->addWidget(textLabel(QStringLiteral("Bypass regular waiting queue directly to cabin"), 12, 400,
                                 AppTheme::textMuted, this));
    switchRow->addLayout(switchTexts, 1);
    emergency = new Switch(this);
    emergency->setObjectName(QStringLiteral("emergencySwitch"));
    connect(emergency, &QAbstractButton::toggled, this, [this, switchTitle](bool on) {
        switchTitle->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                       .arg(AppTheme::css(on ? red : AppTheme::textPrimary)));
        refreshButton();
    });
    switchRow->addWidget(emergency, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);

    problem = textLabel(QString(), 12, 600, red, this);
    problem->setObjectName(QStringLiteral("walkInProblem"));
    problem->setWordWrap(true);
    problem->hide();
    column->addWidget(problem);

    submit = new QPushButton(this);
    submit->setObjectName(QStringLiteral("walkInSubmit"));
    submit->setCursor(Qt::PointingHandCursor);
    connect(submit, &QPushButton::clicked, this, &WalkInSheet::send);
    column->addWidget(submit);

    setGender(genderValue);
    refreshButton();
}

QAbstractButton *WalkInSheet::genderChip(const QString &g) const
{
    for (QPushButton *chip : genderChips)
        if (chip->text() == g)
            return chip;
    return nullptr;
}

bool WalkInSheet::isEmergency() const { return emergency->isChecked(); }

void WalkInSheet::setGender(const QString &g)
{
    genderValue = g;
    for (QPushButton *chip : genderChips) {
        const bool on = chip->text() == g;
        chip->setChecked(on);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 14px;"
                                                " padding: 6px 16px; font-size: 13px; font-weight: 700; }")
                                     .arg(cssAlpha(green, 36), AppTheme::css(0xFF047857))
                               : QStringLiteral("QPushButton { background: #FFFFFF; color: %1; border: 1px solid %2; border-radius: 14px;"
                                                " padding: 6px 16px; font-size: 13px; font-weight: 500; }")
                                     .arg(AppTheme::css(AppTheme::textSecondary), AppTheme::css(AppTheme::border)));
    }
}

void WalkInSheet::refreshButton()
{
    const bool on = isEmergency();
    submit->setText(on ? QStringLiteral("Register Emergency Token") : QStringLiteral("Register Token Queue"));
    submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none; border-radius: 12px;"
                                         " padding: 14px 20px; font-size: 15px; font-weight: 700; }")
                              .arg(AppTheme::css(on ? red : green)));
}

void WalkInSheet::send()
{
    if (sent)
        return; // one press, one walk-in
    const QString why = problemWith(name->text(), mobile->text(), age->text());
    problem->setText(why);
    problem->setVisible(!why.isEmpty());
    if (!why.isEmpty())
        return;
    sent = true;
    WalkIn w{name->text().trimmed(), mobile->text().trimmed(), *ageFrom(age->text()), genderValue, address->text(),
             isEmergency()};
    OverlayHost::closeDialog(this, w);
}

void WalkInSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(CardFrame::roundedPath(QRectF(rect()), 24, 24, 0, 0));
}

// ---- GenericDashboard ----

GenericDashboard::GenericDashboard(AppContext *context, QWidget *parent) : QWidget(parent), ctx(context)
{
    setObjectName(QStringLiteral("genericDashboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("genericDashboardBody"));
    content->setStyleSheet(QStringLiteral("QWidget#genericDashboardBody { background: transparent; }"));
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    auto *columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(1200);
    centre->addWidget(columnWidget, 1);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    scroll->setWidget(content);

    // Header: title and date, the walk-in button at the right.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(textLabel(QStringLiteral("Dashboard"), 28, 800, AppTheme::textPrimary, columnWidget));
    date = textLabel(Format::dateLong(QDate::currentDate()), 14, 500, AppTheme::textMuted, columnWidget);
    date->setObjectName(QStringLiteral("dashboardDate"));
    titles->addWidget(date);
    header->addLayout(titles, 1);
    walkIn = new QPushButton(QStringLiteral("Walk-in"), columnWidget);
    walkIn->setObjectName(QStringLiteral("walkInButton"));
    walkIn->setIcon(Icons::icon(QStringLiteral("add"), Qt::white, 18));
    walkIn->setIconSize(QSize(18, 18));
    walkIn->setCursor(Qt::PointingHandCursor);
    walkIn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none; border-radius: 12px;"
                                         " padding: 10px 18px; font-size: 14px; font-weight: 700; }")
                              .arg(AppTheme::css(green)));
    connect(walkIn, &QPushButton::clicked, this, [this] { openWalkIn(); });
    header->addWidget(walkIn, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The day's four figures, each opening its list.
    struct Figure
    {
        QString title, asset;
        QRgb accent;
    };
    const Figure figures[] = {
        {QStringLiteral("New Patients"), QStringLiteral("assets/images/patient.png"), green},
        {QStringLiteral("Today's Visits"), QStringLiteral("assets/images/placeholder.png"), blue},
        {QStringLiteral("Waiting in Queue"), QStringLiteral("assets/images/waiting-room.png"), amber},
        {QStringLiteral("Consulted Today"), QStringLiteral("assets/images/doctor-visit.png"), green},
    };
    auto *figureRow = new QHBoxLayout;
    figureRow->setSpacing(16);
    for (const Figure &f : figures) {
        auto *card = new MetricCard(f.title, f.asset, f.accent, columnWidget);
        const QString title = f.title;
        connect(card, &MetricCard::tapped, this, [this, title] { showPatientsListDialog(ctx, title); });
        figureRow->addWidget(card, 1);
        metrics.append(card);
    }
    column->addLayout(figureRow);

    // Today's collection: cash, UPI / card and their total.
    auto *collection = whiteCard(columnWidget);
    collection->setObjectName(QStringLiteral("collectionCard"));
    auto *collectionColumn = new QVBoxLayout(collection);
    collectionColumn->setContentsMargins(20, 18, 20, 18);
    collectionColumn->setSpacing(14);
    auto *collectionHead = new QHBoxLayout;
    collectionHead->setSpacing(10);
    auto *wallet = new QLabel(collection);
    wallet->setFixedSize(28, 28);
    wallet->setPixmap(picture(QStringLiteral("assets/images/wallet.png"), 28, green));
    collectionHead->addWidget(wallet);
    collectionHead->addWidget(textLabel(QStringLiteral("Today's Collection"), 16, 700, AppTheme::textPrimary, collection), 1);
    collectionColumn->addLayout(collectionHead);
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(16);
    auto amountColumn = [&](const QString &caption, QRgb captionColor, int weight, QRgb valueColor, const QString &objectName) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(textLabel(caption, 12, 600, captionColor, collection));
        auto *value = fitLabel(QString(), 20, weight, valueColor, collection);
        value->setObjectName(objectName);
        box->addWidget(value);
        amounts->addLayout(box, 1);
        return value;
    };
    auto rule = [&] {
        auto *line = new QWidget(collection);
        line->setFixedWidth(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::css(AppTheme::border)));
        amounts->addWidget(line);
    };
    cash = amountColumn(QStringLiteral("Cash"), AppTheme::textMuted, 700, AppTheme::textPrimary, QStringLiteral("cashAmount"));
    rule();
    online = amountColumn(QStringLiteral("UPI / Card"), AppTheme::textMuted, 700, AppTheme::textPrimary,
                          QStringLiteral("onlineAmount"));
    rule();
    total = amountColumn(QStringLiteral("Total"), green, 900, green, QStringLiteral("totalAmount"));
    collectionColumn->addLayout(amounts);
    column->addWidget(collection);

    // The five newest activity entries.
    column->addWidget(textLabel(QStringLiteral("Recent Activity"), 18, 700, AppTheme::textPrimary, columnWidget));
    activityLayout = new QVBoxLayout;
    activityLayout->setSpacing(8);
    for (int i = 0; i < recentCount; ++i) {
        auto *row = new ActivityRow(columnWidget);
        row->hide();
        activityLayout->addWidget(row);
        activity.append(row);
    }
    column->addLayout(activityLayout);
    column->addStretch(1);

    connect(ctx->clinic(), &ClinicProvider::changed, this, &GenericDashboard::refresh);
    refresh();
}

QList<QWidget *> GenericDashboard::activityRows() const { return activity.mid(0, activityShown); }

void GenericDashboard::refresh()
{
    ClinicProvider *c = ctx->clinic();
    metrics[0]->setValue(c->totalPatients());
    metrics[1]->setValue(c->todaysVisits());
    metrics[2]->setValue(c->waitingInQueue());
    metrics[3]->setValue(c->consultedToday());
    cash->setText(Format::rupeesGrouped(c->cashCollection(), rupeeSymbol));
    online->setText(Format::rupeesGrouped(c->onlineCollection(), rupeeSymbol));
    total->setText(Format::rupeesGrouped(c->cashCollection() + c->onlineCollection(), rupeeSymbol));
    date->setText(Format::dateLong(QDate::currentDate()));

    const auto &all = c->notifications();
    activityShown = int(qMin<qsizetype>(recentCount, all.size()));
    for (int i = 0; i < activity.size(); ++i) {
        auto *row = static_cast<ActivityRow *>(activity[i]);
        row->setItem(i < activityShown ? all[i] : NotificationItemPtr());
        row->setVisible(i < activityShown);
    }
}

QCoro::Task<> GenericDashboard::openWalkIn()
{
    OverlayHost *host = ctx->overlays();
    if (!host)
        co_return;
    QPointer<GenericDashboard> self(this);
    AppContext *context = ctx;
    // The sheet takes the height its form needs.
    OverlayHost::Options options = OverlayHost::bottomSheetOptions();
    options.maxHeightFactor = 0.95;
    // Tasks are named before they are awaited: GCC 12 destroys temporaries of a co_await twice.
    auto *sheet = new WalkInSheet;
    auto showing = host->show<WalkIn>(sheet, options);
    const std::optional<WalkIn> form = co_await std::move(showing);
    if (!form)
        co_return;
    // The provider shows the walk-in at once and takes it back if the server refuses it.
    auto registering = context->clinic()->registerPatientAndAppointment(form->name, form->mobile, form->age, form->gender,
                                                                        form->address, form->isEmergency);
    const WriteResult registered = co_await std::move(registering);
    if (!registered.accepted && self && self->isVisible() && context->snackBars())
        context->snackBars()->showToast(walkInFailedTitle, walkInFailedMessage, false);
}
