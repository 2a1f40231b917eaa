/*
 * Keeps the home screen in step with the signed-in role and draws the generic dashboard with its
 * walk-in form. DashboardScreen listens to ClinicProvider::changed and rebuilds its top bar and
 * role view only when the role maps to a different view. GenericDashboard listens to the same
 * signal and rewrites its four metric cards, the collection amounts and the recent-activity rows
 * in place. Its walk-in button runs a coroutine that shows a WalkInSheet in the overlay host and
 * waits for the sheet's WalkIn value. It then awaits the provider's registration and reports a
 * refusal in a snack bar.
 */
#include "screens/home/DashboardScreen.h"

#include "kit/Kit.h"

#include "AppContext.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "navigation/Roles.h"
#include "screens/home/AdminDashboard.h"
#include "screens/home/DoctorDashboardView.h"
#include "screens/shared/PatientsListDialog.h"
#include "screens/home/ReceptionDashboard.h"
#include "theme/AppTheme.h"
#include "toolkit/CardFrame.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/OverlayHost.h"
#include "theme/ScreenTheme.h"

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

// Prefix handed to Format::rupeesGrouped; its trailing space separates the sign from the digits.
const QString rupeeSymbol = QStringLiteral("₹ ");

// An image asset at edge px, or the broken-image icon in the accent colour.
QPixmap picture(const QString &asset, int edge, QRgb accent, bool *loaded = nullptr)
{
    // The loaded flag tells the caller whether the real asset was found or the fallback icon is
    // shown.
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

    // Changing the line count changes the size hints, so geometry is invalidated; the same count
    // returns early to avoid a needless relayout.
    void setLines(int n)
    {
        if (n == lines)
            return;
        lines = n;
        updateGeometry();
        update();
    }

    // The height reserves one font line per allowed line, so a two-line title keeps two rows even
    // when its text fits on one. The width stays QLabel's natural width.
    QSize sizeHint() const override
    {
        return QSize(QLabel::sizeHint().width(), lines * QFontMetrics(font()).height());
    }
    // An 8 px minimum width lets the layout squeeze the label as far as it likes, because
    // paintEvent shrinks the text rather than needing room.
    QSize minimumSizeHint() const override { return QSize(8, lines * QFontMetrics(font()).height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font();
        // The widest part decides the scale. For example, a widest part of 200 px in a 150 px
        // label at pixel size 16 is redrawn at 16 * 150 / 200 = 12 px, with at least 1 px.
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
        // The height is shared evenly among the parts, so a single part gets the whole height and
        // is centred by the label's vertical alignment.
        const int lineHeight = height() / int(parts.size());
        for (int i = 0; i < parts.size(); ++i) {
            const QRect line(0, i * lineHeight, width(), lineHeight);
            p.drawText(line, int(alignment()) | Qt::TextSingleLine, fm.elidedText(parts[i], Qt::ElideRight, width()));
        }
    }

private:
    // Returns the text whole when only one line is allowed or it already fits. Otherwise it tries
    // the text split at each space and keeps the split whose wider half is narrowest. The unsplit
    // width is the bar to beat, so text without a usable space stays on one line.
    QStringList split(const QFontMetricsF &fm) const
    {
        const QString t = text();
        if (lines < 2 || fm.horizontalAdvance(t) <= width())
            return {t};
        QStringList best{t};
        qreal bestWidth = fm.horizontalAdvance(t);
        // indexOf returns -1 when no space remains, which ends the loop, and a space at index 0
        // also ends it because of the i > 0 test.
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

// Colour goes into the palette's WindowText role because that is the role FitLabel::paintEvent
// reads for its pen.
FitLabel *fitLabel(const QString &text, const AppTheme::TextStyle &style, QRgb color, QWidget *parent)
{
    auto *l = new FitLabel(text, parent);
    l->setFont(style.font());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(color));
    l->setPalette(pal);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// One entry of "Recent Activity".
class ActivityRow : public QWidget
{
public:
    // Builds a tinted 36 px icon tile, the title over a word-wrapped message, and the time at the
    // right edge.
    explicit ActivityRow(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("activityRow"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        icon = new Kit::Card(this, 0);
        icon->setRadius(8);
        icon->setFixedSize(36, 36);
        glyph = new Kit::Glyph(QString(), Qt::transparent, 20, icon);
        icon->column()->addWidget(glyph, 0, Qt::AlignCenter);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        title = new Kit::Text(QString(), AppTheme::labelStrong.colored(AppTheme::textPrimary), this);
        title->setObjectName(QStringLiteral("activityTitle"));
        message = new Kit::Text(QString(), AppTheme::smallBody.colored(AppTheme::textMuted), this);
        message->setObjectName(QStringLiteral("activityMessage"));
        message->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(message);
        row->addLayout(texts, 1);
        auto *timeText = new Kit::Text(QString(), AppTheme::captionBody.colored(AppTheme::textMuted), this);
        timeText->setWeight(500);
        time = timeText;
        time->setObjectName(QStringLiteral("activityTime"));
        row->addWidget(time, 0, Qt::AlignVCenter);
    }

    // A null item is stored and the previous texts stay as they were; GenericDashboard::refresh
    // hides every row it clears this way.
    void setItem(const NotificationItemPtr &n)
    {
        item = n;
        if (!n)
            return;
        // The notification type picks glyph and accent: "emergency" gives a warning in the alarm
        // colour, "online_order" a shopping bag in the secondary colour, and any other type a
        // check in the income colour.
        QString name = QStringLiteral("check_circle");
        QRgb accent = ScreenTheme::Dashboard::income;
        if (n->type == QLatin1String("emergency")) {
            name = QStringLiteral("warning");
            accent = ScreenTheme::Dashboard::alarm;
        } else if (n->type == QLatin1String("online_order")) {
            name = QStringLiteral("shopping_bag");
            accent = AppTheme::secondary;
        }
        glyph->setGlyph(name, QColor::fromRgba(accent));
        // The tile background is the accent at alpha 30, so the glyph shows on a faint wash of its
        // own colour.
        icon->setColors(AppTheme::withAlpha(accent, 30), QColor());
        title->setText(n->title);
        message->setText(DisplayText::cleaned(n->message));
        time->setText(Format::time12h(n->time));
    }

protected:
    // Paints the row's white rounded card with a 1 px border; the half-pixel inset keeps the whole
    // stroke inside the widget.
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
    Kit::Card *icon;
    Kit::Glyph *glyph;
    QLabel *title;
    QLabel *message;
    QLabel *time;
};

} // namespace

// ---- DashboardScreen ----

DashboardScreen::RoleView DashboardScreen::viewFor(const QString &role) { return Roles::of(role).dashboard; }

// Only the admin view gets a titled bar with a menu; every other view uses the default bar
// options.
TopNavbar::Options DashboardScreen::barFor(RoleView view)
{
    if (view == RoleView::Admin)
        return {.title = QStringLiteral("Admin Dashboard"), .showMenu = true};
    return {};
}

// The signal is connected before the first refresh, so every later clinic change re-checks the
// role.
DashboardScreen::DashboardScreen(AppContext *context, QWidget *parent) : QWidget(parent), ctx(context)
{
    setObjectName(QStringLiteral("DashboardScreen"));
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    connect(ctx->clinic(), &ClinicProvider::changed, this, &DashboardScreen::refresh);
    refresh();
}

// Rebuilds only when nothing is built yet or the role now maps to a different view. Other changes
// are left to the current view, which refreshes itself where it listens, as GenericDashboard does.
void DashboardScreen::refresh()
{
    const RoleView wanted = viewFor(ctx->clinic()->currentRole());
    if (!hasView || wanted != built)
        build(wanted);
}

// On the first build both bar and viewWidget are null, hence the skip. Each old widget is hidden
// at once so it vanishes before its deferred deletion.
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
    // Stretch 1 makes the role view take all height below the bar.
    column->addWidget(viewWidget, 1);
}

// Generic, and any value not listed in the switch, falls through to GenericDashboard.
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
    : Kit::TapArea(parent, 0), titleText(title)
{
    setObjectName(QStringLiteral("metricCard"));
    setAccessibleName(title);
    // The second colour is the card's press colour: the primary colour at alpha 64.
    setColors(Qt::white, AppTheme::withAlpha(AppTheme::primary, 64));
    setRadius(14);
    // An ignored horizontal policy makes the row share its width among the cards by stretch alone,
    // whatever their text wants; the height stays fixed.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column()->setContentsMargins(0, 0, 0, 0);
    row = new QBoxLayout(QBoxLayout::LeftToRight);
    column()->addLayout(row);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    image = new QLabel(this);
    image->setFixedSize(38, 38);
    image->setAlignment(Qt::AlignCenter);
    // pictureLoaded records whether the asset was found or the broken-image icon is shown instead.
    image->setPixmap(picture(asset, 38, accent, &pictureLoaded));
    row->addWidget(image, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    titleLabel = fitLabel(title, AppTheme::smallStrong, AppTheme::textMuted, this);
    // The value reads "0" until the first setValue.
    valueLabel = fitLabel(QStringLiteral("0"), AppTheme::figureLarge, AppTheme::textPrimary, this);
    valueLabel->setObjectName(QStringLiteral("metricValue"));
    texts->addWidget(titleLabel);
    texts->addWidget(valueLabel);
    row->addLayout(texts, 1);
    // Every click of the tap area is re-emitted as tapped, which the dashboard turns into a
    // patient list.
    connect(this, &Kit::TapArea::clicked, this, &MetricCard::tapped);
}

// Relayout happens only when the width crosses compactBelow; resizes that stay on one side of it
// return early.
void MetricCard::resizeEvent(QResizeEvent *event)
{
    Kit::TapArea::resizeEvent(event);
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
    // The cast holds because titleLabel is always created by fitLabel in the constructor.
    static_cast<FitLabel *>(titleLabel)->setLines(compact ? 2 : 1);
}

void MetricCard::setValue(int value) { valueLabel->setText(QString::number(value)); }

QString MetricCard::valueText() const { return valueLabel->text(); }

// ---- WalkInSheet ----

std::optional<int> WalkInSheet::ageFrom(const QString &text)
{
    // After trimming, only one to three ASCII digits pass, so "-5", "12a", "1000" and an empty
    // field all give nullopt, while " 45 " gives 45. The maxAge check then rejects three-digit
    // values above the limit.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const int value = t.toInt();
    if (value < 0 || value > maxAge)
        return std::nullopt;
    return value;
}

// Checks in the order name, mobile, age and returns the first problem; an empty string means the
// form may be sent. The address is never checked.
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

// Builds the form from top to bottom: heading, fields, gender chips, emergency switch and the
// submit button.
WalkInSheet::WalkInSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("walkInSheet"));
    // Styled backgrounds are turned off because paintEvent draws the sheet's own white shape.
    setAttribute(Qt::WA_StyledBackground, false);
    // 24 px round the sides and top; the bottom margin is 16 px (no on-screen keyboard here).
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(14);
    column->addLayout(buildHeading());
    buildFields(column);
    column->addLayout(buildGenderRow());
    column->addLayout(buildEmergencyRow());
    auto *button = new Kit::Button(QString(), Kit::Button::Variant::Filled, this);
    button->setSize(Kit::Button::Size::Large);
    submit = button;
    submit->setObjectName(QStringLiteral("walkInSubmit"));
    // The submit button is created with no text; refreshButton at the end of the constructor gives
    // it its label and tone.
    submit->setDefault(true); // Enter in any field sends the form
    connect(submit, &QPushButton::clicked, this, &WalkInSheet::send);
    column->addWidget(submit);

    // setGender syncs the chips with the starting genderValue before the user picks one.
    setGender(genderValue);
    refreshButton();
}

QLayout *WalkInSheet::buildHeading()
{
    auto *heading = new QHBoxLayout;
    heading->addWidget(new Kit::Text(QStringLiteral("Walk-in Patient Token"), AppTheme::smallHeading, this), 1);
    auto *close = new Kit::Button(QString(), Kit::Button::Variant::Text, Kit::Button::ButtonTone::Neutral, this);
    close->setObjectName(QStringLiteral("walkInClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setSize(Kit::Button::Size::Small);
    close->setIconName(QStringLiteral("close"), 20);
    // Closing from the heading passes no value, so the awaiting openWalkIn receives nullopt.
    connect(close, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    heading->addWidget(close, 0, Qt::AlignTop);
    return heading;
}

// Name; mobile and age side by side; the address. Each input carries its own short message
// under it, gone as soon as it is edited.
void WalkInSheet::buildFields(QVBoxLayout *column)
{
    // Each field is appended to fields in creation order: name, mobile, age, address. send relies
    // on indexes 0 to 2 and problemLabel on the first entry.
    auto input = [this](const QString &placeholder, const QString &objectName) {
        auto *field = new Kit::FormField(QString(), placeholder, this);
        field->setDense(false);
        QLineEdit *edit = field->lineEdit();
        edit->setObjectName(objectName);
        fields.append(field);
        return field;
    };
    Kit::FormField *nameField = input(QStringLiteral("Patient Full Name"), QStringLiteral("walkInName"));
    name = nameField->lineEdit();
    column->addWidget(nameField);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(12);
    Kit::FormField *mobileField = input(QStringLiteral("Mobile Number"), QStringLiteral("walkInMobile"));
    mobile = mobileField->lineEdit();
    // Input hints only steer on-screen keyboards; ageFrom and problemWith do the actual checking.
    mobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    Kit::FormField *ageField = input(QStringLiteral("Age"), QStringLiteral("walkInAge"));
    age = ageField->lineEdit();
    age->setInputMethodHints(Qt::ImhDigitsOnly);
    // Mobile and age share the row in a 3 to 2 ratio.
    pair->addWidget(mobileField, 3, Qt::AlignTop);
    pair->addWidget(ageField, 2, Qt::AlignTop);
    column->addLayout(pair);
    Kit::FormField *addressField = input(QStringLiteral("Home / Shipping Address"), QStringLiteral("walkInAddress"));
    address = addressField->lineEdit();
    column->addWidget(addressField);
}

QLayout *WalkInSheet::buildGenderRow()
{
    auto *genderRow = new QHBoxLayout;
    genderRow->setSpacing(8);
    genderRow->addWidget(new Kit::Text(QStringLiteral("Gender: "), AppTheme::body, this));
    // Every chip gets the same object name, "genderChip".
    genders = new Kit::Chips({QStringLiteral("Female"), QStringLiteral("Male")}, this);
    genders->setObjectName(QStringLiteral("genderChips"));
    for (const QString &g : genders->options())
        genders->chip(g)->setObjectName(QStringLiteral("genderChip"));
    // Routing the choice through setGender keeps genderValue and the highlighted chip in step.
    connect(genders, &Kit::Chips::chosen, this, [this](const QString &g) { setGender(g); });
    genderRow->addWidget(genders, 1);
    return genderRow;
}

// The emergency switch; on, its title turns red and the button says so.
QLayout *WalkInSheet::buildEmergencyRow()
{
    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto *switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    auto *switchTitle = new Kit::Text(QStringLiteral("🚨 Priority 1 Emergency Walk-in"), AppTheme::strong, this);
    switchTitle->setObjectName(QStringLiteral("emergencyTitle"));
    switchTexts->addWidget(switchTitle);
    switchTexts->addWidget(new Kit::Text(QStringLiteral("Bypass regular waiting queue directly to cabin"), AppTheme::smallBody,
                                         Kit::Tone::Muted, this));
    switchRow->addLayout(switchTexts, 1);
    auto *toggle = new Kit::Switch(this);
    toggle->setOnColor(QColor::fromRgba(ScreenTheme::Dashboard::emergency));
    emergency = toggle;
    emergency->setObjectName(QStringLiteral("emergencySwitch"));
    // Off, the title gets an invalid QColor. Either way the button's label and tone follow the
    // switch.
    connect(emergency, &QAbstractButton::toggled, this, [this, switchTitle](bool on) {
        switchTitle->setColor(on ? QColor::fromRgba(ScreenTheme::Dashboard::emergency) : QColor());
        refreshButton();
    });
    switchRow->addWidget(emergency, 0, Qt::AlignVCenter);
    return switchRow;
}

QAbstractButton *WalkInSheet::genderChip(const QString &g) const { return genders->chip(g); }

QLabel *WalkInSheet::problemLabel() const
{
    // The message on show, or the first field's (hidden) when there is none.
    for (Kit::FormField *f : fields)
        if (f->hasError())
            return f->errorLabel();
    // fields is never empty here, because buildFields always adds four entries in the constructor.
    return fields.first()->errorLabel();
}

bool WalkInSheet::isEmergency() const { return emergency->isChecked(); }

void WalkInSheet::setGender(const QString &g)
{
    genderValue = g;
    genders->setCurrent(g);
}

// The emergency state picks both the button's wording and its tone, danger or primary.
void WalkInSheet::refreshButton()
{
    const bool on = isEmergency();
    auto *button = static_cast<Kit::Button *>(submit);
    button->setLabel(on ? QStringLiteral("Register Emergency Token") : QStringLiteral("Register Token Queue"));
    button->setButtonTone(on ? Kit::Button::ButtonTone::Danger : Kit::Button::ButtonTone::Primary);
}

void WalkInSheet::send()
{
    // sent is set only after the form passes validation, so a rejected form can be corrected and
    // sent again.
    if (sent)
        return; // one press, one walk-in
    const QString why = problemWith(name->text(), mobile->text(), age->text());
    // All messages are cleared first, so at most one is on show after each press.
    for (Kit::FormField *f : fields)
        f->clearError();
    if (!why.isEmpty()) {
        // Under the first input the form is missing.
        Kit::FormField *at = name->text().trimmed().isEmpty() ? fields[0] : mobile->text().isEmpty() ? fields[1] : fields[2];
        at->setError(why);
        return;
    }
    sent = true;
    // Dereferencing ageFrom is sound because problemWith has just accepted the age. Name and
    // mobile are trimmed; the address is passed as typed.
    WalkIn w{name->text().trimmed(), mobile->text().trimmed(), *ageFrom(age->text()), genderValue, address->text(),
             isEmergency()};
    // The WalkIn becomes the result that openWalkIn awaits from the overlay host.
    OverlayHost::closeDialog(this, w);
}

void WalkInSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The first two corners are rounded at 24 px and the other two are square, so the sheet meets
    // the edge it rises from flush.
    p.drawPath(CardFrame::roundedPath(QRectF(rect()), 24, 24, 0, 0));
}

// ---- GenericDashboard ----

GenericDashboard::GenericDashboard(AppContext *context, QWidget *parent)
    : ScreenPage(context, PageBarOptions::none(), Body::Scroll, parent), ctx(context)
{
    // Build steps run in display order: header, figures, collection card, activity. The connection
    // is made before the first refresh so every later clinic change updates the page.
    setObjectName(QStringLiteral("genericDashboard"));
    setShowsStaleNotice();
    setContentMargins(24);
    setMaxContentWidth(1200);
    // Horizontal scrolling is switched off, so content narrower than its hints must shrink, as the
    // fit labels and compact metric cards do.
    scrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QVBoxLayout *column = contentLayout();
    column->setSpacing(20);
    column->addLayout(buildHeader());
    column->addLayout(buildFigures());
    column->addWidget(buildCollection());
    buildActivity(column);
    connect(ctx->clinic(), &ClinicProvider::changed, this, &GenericDashboard::refresh);
    refresh();
}

// Title and date, the walk-in button at the right.
QLayout *GenericDashboard::buildHeader()
{
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new Kit::Text(QStringLiteral("Dashboard"), AppTheme::pageTitle, content()));
    // The date is set here and again in every refresh, so it follows a change of day at the next
    // notify.
    date = new Kit::Text(Format::dateLong(QDate::currentDate()), AppTheme::body, Kit::Tone::Muted, content());
    static_cast<Kit::Text *>(date)->setWeight(500);
    date->setObjectName(QStringLiteral("dashboardDate"));
    titles->addWidget(date);
    header->addLayout(titles, 1);
    auto *walkInKit = new Kit::Button(QStringLiteral("Walk-in"), Kit::Button::Variant::Filled, content());
    walkInKit->setIconName(QStringLiteral("add"));
    walkIn = walkInKit;
    walkIn->setObjectName(QStringLiteral("walkInButton"));
    connect(walkIn, &QPushButton::clicked, this, [this] { openWalkIn(); });
    header->addWidget(walkIn, 0, Qt::AlignVCenter);
    return header;
}

// The day's four figures, each opening its list.
QLayout *GenericDashboard::buildFigures()
{
    struct Figure
    {
        QString title, asset;
        QRgb accent;
    };
    // The card order must match the metrics indexes in refresh: 0 shows totalPatients, 1
    // todaysVisits, 2 waitingInQueue and 3 consultedToday.
    const Figure figures[] = {
        {QStringLiteral("New Patients"), QStringLiteral("assets/images/patient.png"), AppTheme::primary},
        {QStringLiteral("Today's Visits"), QStringLiteral("assets/images/placeholder.png"), AppTheme::secondary},
        {QStringLiteral("Waiting in Queue"), QStringLiteral("assets/images/waiting-room.png"), ScreenTheme::Dashboard::waiting},
        {QStringLiteral("Consulted Today"), QStringLiteral("assets/images/doctor-visit.png"), AppTheme::primary},
    };
    auto *figureRow = new QHBoxLayout;
    figureRow->setSpacing(16);
    for (const Figure &f : figures) {
        auto *card = new MetricCard(f.title, f.asset, f.accent, content());
        const QString title = f.title;
        // The title is captured by value for each card and opens the patient list under that same
        // title.
        connect(card, &MetricCard::tapped, this, [this, title] { showPatientsListDialog(ctx, title); });
        figureRow->addWidget(card, 1);
        metrics.append(card);
    }
    return figureRow;
}

// Today's collection: cash, UPI / card and their total.
QWidget *GenericDashboard::buildCollection()
{
    auto *collection = new Kit::Card(content(), 0);
    collection->setColors(Qt::white, AppTheme::withAlpha(AppTheme::primary, 64));
    collection->setObjectName(QStringLiteral("collectionCard"));
    QVBoxLayout *collectionColumn = collection->column();
    collectionColumn->setContentsMargins(20, 18, 20, 18);
    collectionColumn->setSpacing(14);
    auto *collectionHead = new QHBoxLayout;
    collectionHead->setSpacing(10);
    auto *wallet = new QLabel(collection);
    wallet->setFixedSize(28, 28);
    wallet->setPixmap(picture(QStringLiteral("assets/images/wallet.png"), 28, AppTheme::primary));
    collectionHead->addWidget(wallet);
    collectionHead->addWidget(new Kit::Text(QStringLiteral("Today's Collection"), AppTheme::cardTitle, collection), 1);
    collectionColumn->addLayout(collectionHead);
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(16);
    // Captures amounts and collection by reference, so it is only called within this function.
    // Cash and online values use weight 700, the total 900 in the primary colour.
    auto amountColumn = [&](const QString &caption, QRgb captionColor, int weight, QRgb valueColor, const QString &objectName) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        auto *captionText = new Kit::Text(caption, AppTheme::smallStrong.colored(captionColor), collection);
        captionText->setWeight(600);
        box->addWidget(captionText);
        auto *value = fitLabel(QString(), AppTheme::amount, valueColor, collection);
        QFont heavier = value->font();
        heavier.setWeight(static_cast<QFont::Weight>(weight));
        value->setFont(heavier);
        value->setObjectName(objectName);
        box->addWidget(value);
        amounts->addLayout(box, 1);
        return value;
    };
    // Vertical dividers go between the columns, giving cash | UPI / card | total.
    auto rule = [&] { amounts->addWidget(new Kit::Divider(Qt::Vertical, collection)); };
    cash = amountColumn(QStringLiteral("Cash"), AppTheme::textMuted, 700, AppTheme::textPrimary, QStringLiteral("cashAmount"));
    rule();
    online = amountColumn(QStringLiteral("UPI / Card"), AppTheme::textMuted, 700, AppTheme::textPrimary,
                          QStringLiteral("onlineAmount"));
    rule();
    total = amountColumn(QStringLiteral("Total"), AppTheme::primary, 900, AppTheme::primary, QStringLiteral("totalAmount"));
    collectionColumn->addLayout(amounts);
    return collection;
}

// The five newest activity entries, filled by refresh().
void GenericDashboard::buildActivity(QVBoxLayout *column)
{
    column->addWidget(new Kit::Text(QStringLiteral("Recent Activity"), AppTheme::smallHeading, content()));
    activityLayout = new QVBoxLayout;
    activityLayout->setSpacing(8);
    // A fixed set of recentCount rows is made once and hidden; refresh reuses them instead of
    // creating widgets.
    for (int i = 0; i < recentCount; ++i) {
        auto *row = new ActivityRow(content());
        row->hide();
        activityLayout->addWidget(row);
        activity.append(row);
    }
    column->addLayout(activityLayout);
}

// Only the rows filled by the last refresh are returned.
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
    // The total is the sum of the provider's two figures, not a separate value.
    total->setText(Format::rupeesGrouped(c->cashCollection() + c->onlineCollection(), rupeeSymbol));
    date->setText(Format::dateLong(QDate::currentDate()));

    const auto &all = c->notifications();
    // For example, with 3 notifications and recentCount 5, rows 0 to 2 are filled and shown, and
    // rows 3 and 4 are cleared and hidden.
    activityShown = int(qMin<qsizetype>(recentCount, all.size()));
    for (int i = 0; i < activity.size(); ++i) {
        auto *row = static_cast<ActivityRow *>(activity[i]);
        row->setItem(i < activityShown ? all[i] : NotificationItemPtr());
        row->setVisible(i < activityShown);
    }
}

// Without an overlay host nothing is shown. self notices if the page is destroyed during either
// await, and context is copied into the coroutine frame so the provider and snack bars stay
// reachable without touching this.
QCoro::Task<> GenericDashboard::openWalkIn()
{
    OverlayHost *host = ctx->overlays();
    if (!host)
        co_return;
    QPointer<GenericDashboard> self(this);
    AppContext *context = ctx;
    // The sheet takes the height its form needs.
    OverlayHost::Options options = OverlayHost::bottomSheetOptions();
    // The sheet may grow up to 95% of the host's height.
    options.maxHeightFactor = 0.95;
    // Tasks are named before they are awaited: GCC 12 destroys temporaries of a co_await twice.
    auto *sheet = new WalkInSheet;
    auto showing = host->show<WalkIn>(sheet, options);
    const std::optional<WalkIn> form = co_await std::move(showing);
    // nullopt means the sheet closed without a form, for example from its close button.
    if (!form)
        co_return;
    // The provider shows the walk-in at once and takes it back if the server refuses it.
    auto registering = context->clinic()->registerPatientAndAppointment(form->name, form->mobile, form->age, form->gender,
                                                                        form->address, form->isEmergency);
    const WriteResult registered = co_await std::move(registering);
    // A refusal is reported only while the page still exists and is visible; an accepted walk-in
    // gets no notice here. messageOr falls back to walkInFailedMessage.
    if (!registered.accepted && self && self->isVisible())
        Kit::notify(context->snackBars(), Kit::Notice{.text = DisplayText::cleaned(registered.messageOr(walkInFailedMessage)),
                                                      .title = walkInFailedTitle,
                                                      .tone = Kit::Tone::Error,
                                                      .durationMs = Kit::Notice::shortDurationMs});
}
