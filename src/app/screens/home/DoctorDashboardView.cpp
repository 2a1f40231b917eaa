/*
 * Builds the doctor's home page from the clinic provider's data: four day counters, a grid of six
 * quick-access tiles and the live queue of waiting and approved visits. The constructor builds the
 * sections top to bottom and then lays them out. An event filter on the scroll viewport re-runs
 * the grid placement after each resize. Every ClinicProvider::changed signal runs rebuild, which
 * recomputes the counters, the badge, the queue rows and their busy marks. Approving and starting
 * a direct prescription are coroutines that record in-flight work in `approving` and re-check a
 * QPointer after each await, because the view may be gone by then.
 */
#include "screens/home/DoctorDashboardView.h"

#include "kit/Notice.h"
#include "kit/Controls.h"
#include "kit/RowList.h"
#include "kit/StatTile.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "providers/DoctorDeskStore.h"
#include "screens/shared/DirectPrescriptionDialog.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "theme/DashboardTheme.h"
#include "toolkit/Animations.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>

namespace {

namespace D = DashboardTheme;

const QString approvedTitle = QStringLiteral("Approved! \U0001F6A8");
const QString approvedFallback = QStringLiteral("Appointment approved! WhatsApp cabin alert sent.");
const QString dashboardApproveFailed = QStringLiteral("Could not approve appointment.");
const QString directFailed = QStringLiteral("Could not initiate direct consultation.");

// Returns the theme colour with its alpha set to `a`, on Qt's 0..1 scale.
QColor alpha(QRgb c, qreal a)
{
    QColor colour = AppTheme::color(c);
    colour.setAlphaF(a);
    return colour;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// One quick-access tile: picture, title, two lines of subtitle and an arrow circle. The
// pointer over it lifts it and lights its border, corners and arrow in the accent.
class HoverTile : public QAbstractButton
{
public:
    HoverTile(const QString &title, const QString &subtitle, const QString &picture, QRgb accent, QRgb tint, QWidget *parent)
        : QAbstractButton(parent), subtitle(subtitle), accent(accent), tint(tint)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The minimum width of 120 is the narrowest a grid cell may squeeze a tile to.
        setMinimumSize(120, tileHeight);
        // The horizontal policy is Ignored so the tile takes the width its grid column gives. Its
        // own hint then never widens the grid past the viewport.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The picture is fetched at 48×48. If it fails to load, the broken_image icon in the
        // accent colour (28 px) is drawn instead, and `missing` records that.
        image = Pictures::pixmap(QStringLiteral(":/") + picture, QSize(48, 48));
        missing = image.isNull();
        if (missing)
            image = Icons::pixmap(QStringLiteral("broken_image"), AppTheme::color(accent), 28);
    }

    bool pictureMissing() const { return missing; }
    bool isHovered() const { return hovered; }
    // Room for a title of two lines ("Direct Prescription" in a narrow tile).
    static constexpr int tileHeight = 208;
    QSize sizeHint() const override { return {170, tileHeight}; }

protected:
    // Pointer enter and leave only start the hover animation; the painting follows from
    // `progress`.
    void enterEvent(QEnterEvent *event) override
    {
        setHovered(true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        setHovered(false);
        QAbstractButton::leaveEvent(event);
    }
    // Focus changes only repaint, because paintEvent draws the focus ring from hasFocus().
    void focusInEvent(QFocusEvent *event) override
    {
        update();
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        update();
        QAbstractButton::focusOutEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // `t` is the hover progress, 0 at rest and 1 fully lifted, and every animated value below
        // is scaled by it.
        const qreal t = progress;
        // The card sits 6 px inside the widget, with 12 px kept at the bottom for the shadow. It
        // rests 4 px low and rises to 0 at full hover; at t = 0.5 it is shifted 2 px.
        QRectF card = QRectF(rect()).adjusted(6, 6, -6, -12).translated(0, 4 - 4 * t);

        // The shadow: a few soft rings under the card.
        const QColor shadow = mix(QColor(0, 0, 0, 5), alpha(accent, 0.12), t);
        // The shadow drops 2 px at rest and 6 px when lifted.
        const qreal drop = 2 + 4 * t;
        // Rings run from i = 4 down to 1, so the widest ring (grown 4 px) is drawn first with a
        // quarter of the alpha. Each smaller, stronger ring lands on top, which darkens the shadow
        // toward the card's edge.
        for (int i = 4; i >= 1; --i) {
            QColor ring = shadow;
            ring.setAlphaF(shadow.alphaF() / i);
            p.setPen(Qt::NoPen);
            p.setBrush(ring);
            p.drawRoundedRect(card.translated(0, drop).adjusted(-i, -i, i, i), 16 + i, 16 + i);
        }

        // The border moves from the theme's tile border to the accent at 40% opacity.
        const QColor border = mix(AppTheme::color(D::tileBorder), alpha(accent, 0.4), t);
        p.setPen(QPen(border, 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 16, 16);

        // The corner accents, top left and bottom right.
        const qreal length = 34 + 8 * t;
        // The corner strokes grow from 34 to 42 px and from 35% to 70% accent opacity as the tile
        // lifts.
        QPen corner(alpha(accent, 0.35 + 0.35 * t), 3.2, Qt::SolidLine, Qt::RoundCap);
        p.setPen(corner);
        const QRectF in = card.adjusted(8, 8, -8, -8);
        p.drawLine(in.topLeft(), in.topLeft() + QPointF(length, 0));
        p.drawLine(in.topLeft(), in.topLeft() + QPointF(0, length));
        p.drawLine(in.bottomRight(), in.bottomRight() - QPointF(length, 0));
        p.drawLine(in.bottomRight(), in.bottomRight() - QPointF(0, length));

        if (hasFocus()) {
            p.setPen(QPen(AppTheme::color(AppTheme::focusRing), 2));
            p.setBrush(Qt::NoBrush);
            // The focus ring is drawn 3 px outside the card so it never covers the border.
            p.drawRoundedRect(card.adjusted(-3, -3, 3, 3), 18, 18);
        }

        // Picture, title, subtitle and the arrow, centred top to bottom.
        qreal y = card.top() + 18;
        // Dividing by the device pixel ratio gives the logical size. This centres both the 48 px
        // picture and the 28 px fallback in the same 48 px slot; the fallback sits (48 − 28) / 2 =
        // 10 px down.
        const QSizeF picture = QSizeF(image.size()) / image.devicePixelRatio();
        p.drawPixmap(QPointF(card.center().x() - picture.width() / 2, y + (48 - picture.height()) / 2), image);
        y += 48 + 10;

        // The title may take all but a small inset: a narrow tile keeps "Prescriptions" whole.
        const QRectF textBox(card.left() + 8, y, card.width() - 16, 0);
        const QFont titleFont = AppTheme::strong.font();
        const QFontMetricsF titleMetrics(titleFont);
        const QStringList titleLines = twoLines(text(), titleFont, textBox.width());
        p.setFont(titleFont);
        p.setPen(AppTheme::color(AppTheme::textPrimary));
        for (const QString &line : titleLines) {
            // Each line gets a box one font height tall, so lines stack by adding that height to
            // `y`.
            p.drawText(QRectF(textBox.left(), y, textBox.width(), titleMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += titleMetrics.height();
        }
        // A tooltip appears only when the title was cut. "Direct Prescription" wrapped as "Direct"
        // / "Prescription" joins back to the same text and gets none; an elided second line does
        // not match and shows the full title.
        setToolTip(titleLines.join(QLatin1Char(' ')) == text() ? QString() : text());
        y += 2;

        const QFont subFont = AppTheme::smallBody.font();
        const QFontMetricsF subMetrics(subFont);
        p.setFont(subFont);
        p.setPen(AppTheme::color(D::tileSubtitle));
        for (const QString &line : twoLines(subtitle, subFont, textBox.width())) {
            p.drawText(QRectF(textBox.left(), y, textBox.width(), subMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += subMetrics.height();
        }

        // The 28 px arrow circle sits 14 px above the card's bottom edge. Its fill goes from tint
        // to accent while the icon goes from accent to white, so the icon stays visible at every
        // stage.
        const QRectF arrow(card.center().x() - 14, card.bottom() - 14 - 28, 28, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(mix(AppTheme::color(tint), AppTheme::color(accent), t));
        p.drawEllipse(arrow);
        Icons::paint(&p, QStringLiteral("arrow_forward"), arrow.adjusted(7, 7, -7, -7), mix(AppTheme::color(accent), Qt::white, t));
    }

private:
    // A text in at most two lines, the second cut with "…" when it runs over.
    static QStringList twoLines(const QString &text, const QFont &font, qreal width)
    {
        // The second line is given everything left from its start and elided to the width. Any
        // text past two lines therefore ends in the ellipsis instead of being dropped silently.
        QTextLayout layout(text, font);
        layout.beginLayout();
        QStringList lines;
        while (lines.size() < 2) {
            QTextLine line = layout.createLine();
            // The loop also stops early when the layout runs out of text, so a short title yields
            // one line.
            if (!line.isValid())
                break;
            // A line only wraps once it has a width; without one it would hold the whole text.
            line.setLineWidth(width);
            if (lines.size() == 1) {
                const QString rest = text.mid(line.textStart());
                lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            } else {
                lines << text.mid(line.textStart(), line.textLength()).trimmed();
            }
        }
        layout.endLayout();
        return lines;
    }

    // Repeated enter or leave events for the same state return early, so a running animation is
    // not restarted.
    void setHovered(bool on)
    {
        if (hovered == on)
            return;
        hovered = on;
        if (animation)
            animation->stop();
        // The new animation starts from the current progress. Leaving halfway through a lift
        // therefore reverses from that point instead of jumping to full.
        const qreal from = progress;
        const qreal to = on ? 1.0 : 0.0;
        // With instant animations the tile jumps straight to the end state.
        if (Animations::isInstant()) {
            progress = to;
            update();
            return;
        }
        // The callback maps `v` linearly between the two ends: from 0.4 to 0, v = 0.5 gives 0.2.
        animation = Animations::run(this, 200, QEasingCurve::OutCubic, [this, from, to](qreal v) {
            progress = from + (to - from) * v;
            update();
        });
    }

    QString subtitle;
    QRgb accent;
    QRgb tint;
    QPixmap image;
    bool missing = false;
    bool hovered = false;
    qreal progress = 0;
    // The QPointer turns null once the animation object is deleted, so setHovered skips stopping
    // it then.
    QPointer<QVariantAnimation> animation;
};

// The token box: amber while the patient waits, green once called to the cabin.
Kit::CardToken tokenBox(const Appointment &a)
{
    // Only the exact status "pending" counts as waiting; every other status gets the approved
    // colours.
    const bool waiting = a.status == QLatin1String("pending");
    // A visit booked here has no token until the server's queue gives it one: the box shows none.
    return {QStringLiteral("TOKEN"),
            DisplayText::cleaned(a.tokenNumber),
            AppTheme::color(waiting ? D::pendingCaption : D::approvedCaption),
            AppTheme::color(waiting ? D::pendingText : D::approvedText),
            AppTheme::color(waiting ? D::pendingBackground : D::approvedBackground),
            {},
            AppTheme::color(waiting ? D::pendingBorder : D::approvedBorder),
            false};
}

// Approve and Consult are given one width so the buttons in every row line up.
constexpr int queueActionWidth = 130;

Kit::CardFace dashboardQueueCard(const AppointmentPtr &a)
{
    Kit::CardFace face;
    const bool waiting = a->status == QLatin1String("pending");
    // A visit without a patient is drawn with a default-built Patient. Its fields show as empty or
    // default instead of dereferencing a null pointer.
    const Patient empty;
    const Patient &p = a->patient ? *a->patient : empty;
    face.token = tokenBox(*a);
    face.lines = {{DisplayText::cleaned(p.name), AppTheme::strong},
                  {QStringLiteral("UHID: ") + DisplayText::isolated(p.uhid) + QStringLiteral("  \u2022  ") + QString::number(p.age) + QStringLiteral(" Y / ")
                       + DisplayText::isolated(p.gender),
                   AppTheme::smallBody, Kit::Tone::Muted}};
    face.asideLines = {{Format::time12h(a->appointmentTime), AppTheme::labelStrong, Kit::Tone::Normal, {}, 1, QStringLiteral("schedule")}};
    face.asidePill = waiting ? Kit::PillFace{QStringLiteral("Pending Approval"), AppTheme::color(D::pendingPill), AppTheme::color(D::pendingPillBackground)}
                             : Kit::PillFace{QStringLiteral("Approved"), AppTheme::color(D::approvedPill), AppTheme::color(D::approvedPillBackground)};
    face.actionsBeside = true;
    // The action keys "approve" and "consult" are the keys the list's actionClicked handler
    // dispatches on.
    if (waiting)
        face.actions = {{QStringLiteral("approve"), QStringLiteral("Approve"), Kit::Button::Variant::Filled,
                         Kit::Button::ButtonTone::Primary, QStringLiteral("check")}};
    else
        face.actions = {{QStringLiteral("consult"), QStringLiteral("Consult"), Kit::Button::Variant::Outlined,
                         Kit::Button::ButtonTone::Info, QStringLiteral("medical_services")}};
    if (!waiting)
        face.actions.first().color = AppTheme::color(D::consultAction);
    face.actions.first().width = queueActionWidth;
    return face;
}

// Describes one quick-access tile; an empty `route` marks the tile that opens the direct
// prescription dialog.
struct TileInfo
{
    QString title;
    QString subtitle;
    QString picture;
    QRgb accent;
    QRgb tint;
    std::optional<Route> route; // none: the direct prescription
};

// The table is built once, on first call. Its order is the tiles' row-major order in the grid.
const QList<TileInfo> &tileTable()
{
    static const QList<TileInfo> table{
        {QStringLiteral("Today's Patients"), QStringLiteral("View today's appointments"), QStringLiteral("assets/image/patient.png"),
         D::emerald, D::emeraldTint, Route::TodaysAppointments},
        {QStringLiteral("Patient History"), QStringLiteral("View patient history"), QStringLiteral("assets/image/history.png"), D::blue,
         D::blueTint, Route::PatientHistory},
        {QStringLiteral("Diagnose"), QStringLiteral("Add diagnosis and notes"), QStringLiteral("assets/image/diagnosis.png"), D::red,
         D::redTint, Route::Diagnose},
        {QStringLiteral("My Prescriptions"), QStringLiteral("View your prescriptions"), QStringLiteral("assets/image/my prescriptions.png"),
         D::emerald, D::emeraldTint, Route::MyPrescriptions},
        {QStringLiteral("Direct Prescription"), QStringLiteral("Create quick prescription"),
         QStringLiteral("assets/image/direct prescription.png"), D::amber, D::amberTint, std::nullopt},
        {QStringLiteral("Datewise Reports"), QStringLiteral("View analytics & reports"), QStringLiteral("assets/image/datewise reports.png"),
         D::violet, D::violetTint, Route::DatewiseReports},
    };
    return table;
}

} // namespace

// The desk store is parented to the view and lives and dies with it.
DoctorDashboardView::DoctorDashboardView(AppContext *ctx, QWidget *parent)
    : ScreenPage(ctx, PageBarOptions::none(), Body::Scroll, parent), desk(new DoctorDeskStore(ctx->clinic(), this))
{
    setObjectName(QStringLiteral("DoctorDashboardView"));
    setShowsStaleNotice();
    // At most 1400 px with 24 px inside it, so wide windows centre the column.
    setMaxContentWidth(maxWidth - 2 * sideMargin);
    setContentMargins(QMargins(sideMargin, 64, sideMargin, 24));
    QVBoxLayout *page = contentLayout();
    page->setSpacing(24);
    page->addWidget(buildMetrics());
    page->addWidget(new Kit::Text(QStringLiteral("Quick Access"), AppTheme::cardTitle, content()));
    page->addWidget(buildQuickAccess());
    // Both grids must exist before this first placement; later placements come from viewport
    // resizes.
    placeTiles();
    // Columns follow the room the window gives, not the column's own (minimum) width.
    if (scrollArea())
        scrollArea()->viewport()->installEventFilter(this);
    page->addLayout(buildQueueHead());
    page->addWidget(buildQueue());
    // Every change in the clinic's data redraws the counters and the queue; the direct call below
    // fills them once at start.
    connect(ctx->clinic(), &ClinicProvider::changed, this, &DoctorDashboardView::rebuild);
    rebuild();
}

// The four counters; placeTiles() puts them in their grid.
QWidget *DoctorDashboardView::buildMetrics()
{
    auto *metricBox = new QWidget(content());
    metricBox->setObjectName(QStringLiteral("doctorMetrics"));
    metricGrid = new QGridLayout(metricBox);
    metricGrid->setContentsMargins(0, 0, 0, 0);
    metricGrid->setSpacing(14);
    struct MetricInfo
    {
        QString label;
        QString picture;
        QRgb colour;
    };
    // The order matters: rebuild writes counter values by index 0..3 in this exact sequence.
    const QList<MetricInfo> metricTable{
        {QStringLiteral("Total Patients"), QStringLiteral("assets/image/total patients.png"), D::emerald},
        {QStringLiteral("Today's Appointments"), QStringLiteral("assets/images/placeholder.png"), AppTheme::textPrimary},
        {QStringLiteral("Waiting in Queue"), QStringLiteral("assets/images/waiting-room.png"), D::amber},
        {QStringLiteral("Consulted Today"), QStringLiteral("assets/images/doctor-visit.png"), D::emerald},
    };
    for (const MetricInfo &m : metricTable) {
        auto *card = new Kit::StatTile(m.label, QStringLiteral("0"), Kit::StatTile::Arrangement::Row, content());
        card->setObjectName(QStringLiteral("doctorMetric"));
        // Every tile shares the emerald accent; only the value colour differs per counter.
        card->setAccent(AppTheme::color(D::emerald));
        card->setPicture(QStringLiteral(":/") + m.picture, 38);
        card->setValueStyle(AppTheme::smallHeading);
        card->valueLabel()->setColor(AppTheme::color(m.colour));
        card->valueLabel()->setWeight(700);
        // The figures open nothing.
        card->setCursor(Qt::ArrowCursor);
        card->setFocusPolicy(Qt::NoFocus);
        // As with the tiles, the grid column decides the width, not the tile's hint.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        metrics << card;
    }
    return metricBox;
}

// The six tools; a tile without a route opens the direct prescription.
QWidget *DoctorDashboardView::buildQuickAccess()
{
    auto *gridBox = new QWidget(content());
    gridBox->setObjectName(QStringLiteral("quickAccessGrid"));
    grid = new QGridLayout(gridBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    for (const TileInfo &info : tileTable()) {
        auto *t = new HoverTile(info.title, info.subtitle, info.picture, info.accent, info.tint, gridBox);
        t->setObjectName(QStringLiteral("quickAccessTile"));
        // The route is captured by value so each tile's lambda keeps its own entry.
        const std::optional<Route> route = info.route;
        connect(t, &QAbstractButton::clicked, this, [this, route] {
            if (!route) {
                openDirectPrescription();
                return;
            }
            // Without a context or shell, a click does nothing.
            if (context() && context()->shell())
                context()->shell()->open(*route);
        });
        tiles << t;
    }
    return gridBox;
}

QLayout *DoctorDashboardView::buildQueueHead()
{
    auto *queueHead = new QHBoxLayout;
    queueHead->setSpacing(10);
    queueHead->addWidget(new Kit::Text(QStringLiteral("Live Patient Queue"), AppTheme::cardTitle, content()));
    // The badge starts at "0" and rebuild replaces its face with the waiting count; waitingBadge()
    // reads it back.
    badge = new Kit::Pill(Kit::PillFace{QStringLiteral("0"), Qt::white, AppTheme::color(D::red)}, content());
    badge->setObjectName(QStringLiteral("waitingBadge"));
    queueHead->addWidget(badge);
    queueHead->addStretch(1);
    return queueHead;
}

// Today's queue as cards: approve a waiting patient, consult an approved one.
QWidget *DoctorDashboardView::buildQueue()
{
    list = new Kit::RowList(Kit::RowList::Mode::Cards, content());
    list->setObjectName(QStringLiteral("doctorQueue"));
    list->setCardSpacing(12);
    list->setSelectable(false);
    // Every row shows; the page scrolls.
    list->setMaxVisibleHeight(1 << 20);
    list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEmptyState(QStringLiteral("inbox"), QStringLiteral("No patients waiting in queue today."),
                        QStringLiteral("All clear! There are no patients in the queue."));
    // Rows are keyed by appointment id, the same id that setRowBusy uses to find a row.
    model = new Kit::RowModel<AppointmentPtr>([](const AppointmentPtr &a) { return a->id; }, list);
    model->setCard(dashboardQueueCard);
    list->setModel(model);
    connect(list, &Kit::RowList::actionClicked, this, [this](int row, const QString &key) {
        // Rows outside the model's current range are ignored.
        if (row < 0 || row >= model->size())
            return;
        const AppointmentPtr a = model->at(row);
        if (key == QLatin1String("consult")) {
            if (context() && context()->shell())
                context()->shell()->open(Route::Consultation, {.appointment = a});
            return;
        }
        // One press, one call: a second press on the same visit while its call runs does nothing.
        if (!approving.contains(a->id))
            (void)approve(a->id);
    });
    return list;
}

// Today's count includes every list entry, null ones too, while the other two counters skip nulls.
// Statuses are compared exactly and case-sensitively. For pending, approved, consulted and
// cancelled this gives today's 4, waiting 2 and consulted 1; the cancelled visit adds to neither.
DoctorDashboardView::Counts DoctorDashboardView::countsOf(const QList<PatientPtr> &patients, const QList<AppointmentPtr> &appointments)
{
    Counts c;
    c.totalPatients = int(patients.size());
    c.todaysAppointments = int(appointments.size());
    for (const AppointmentPtr &a : appointments) {
        if (!a)
            continue;
        if (a->status == QLatin1String("pending") || a->status == QLatin1String("approved"))
            ++c.waiting;
        else if (a->status == QLatin1String("consulted") || a->status == QLatin1String("completed"))
            ++c.consulted;
    }
    return c;
}

// Keeps the input order and the same statuses as the waiting counter, so the badge always equals
// the number of queue rows.
QList<AppointmentPtr> DoctorDashboardView::queueOf(const QList<AppointmentPtr> &appointments)
{
    QList<AppointmentPtr> rows;
    for (const AppointmentPtr &a : appointments)
        if (a && (a->status == QLatin1String("pending") || a->status == QLatin1String("approved")))
            rows << a;
    return rows;
}

// Above 900 px all six tiles fit in one row, 601–900 px gives two rows of three, and 600 px or
// less gives three rows of two. Exactly 900 px still takes three columns.
int DoctorDashboardView::tileColumns(int width) { return width > 900 ? 6 : width > 600 ? 3 : 2; }

QString DoctorDashboardView::waitingBadge() const { return badge->text(); }

void DoctorDashboardView::onFirstShown()
{
    // The provider is asked to load its data once the first frame is on screen.
    if (context() && context()->clinic())
        context()->clinic()->refreshOnFirstFrame();
}

// The event is always passed on; the filter only watches it.
bool DoctorDashboardView::eventFilter(QObject *watched, QEvent *event)
{
    // After the pass that resized the column.
    if (scrollArea() && watched == scrollArea()->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &DoctorDashboardView::placeTiles);
    return Kit::Page::eventFilter(watched, event);
}

// One column where two would cut their labels' longest words (beside the doctor's rail).
int DoctorDashboardView::metricColumns(int width) { return width < oneMetricBelow ? 1 : width < narrowBelow ? 2 : 4; }

// The width used is the viewport's minus both side margins, capped at the content's own maximum.
// Without a scroll area it falls back to the content widget's width.
void DoctorDashboardView::placeTiles()
{
    const int room = scrollArea() ? scrollArea()->viewport()->width() - 2 * sideMargin : content()->width();
    const int width = qMin(room, maxWidth - 2 * sideMargin);
    const int metricWanted = metricColumns(width);
    // A grid is rebuilt only when its column count changes. Each widget is removed and re-added at
    // (i / cols, i % cols): with three tile columns, tile 4 lands at row 1, column 1.
    if (metricWanted != metricCols) {
        metricCols = metricWanted;
        for (QWidget *m : std::as_const(metrics))
            metricGrid->removeWidget(m);
        // Columns beyond the current count get stretch 0, so columns left from a wider layout do
        // not keep space.
        for (int c = 0; c < 4; ++c)
            metricGrid->setColumnStretch(c, c < metricCols ? 1 : 0);
        for (int i = 0; i < metrics.size(); ++i)
            metricGrid->addWidget(metrics.at(i), i / metricCols, i % metricCols);
    }
    const int wanted = tileColumns(width);
    // This early return skips only the tile step; the counters were placed above on their own.
    if (wanted == columns)
        return;
    columns = wanted;
    for (QWidget *t : std::as_const(tiles))
        grid->removeWidget(t);
    for (int c = 0; c < 6; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles.at(i), i / columns, i % columns);
}

void DoctorDashboardView::rebuild()
{
    ClinicProvider *clinic = context() ? context()->clinic() : nullptr;
    // Without a clinic provider the view keeps what it last showed.
    if (!clinic)
        return;
    const Counts c = countsOf(clinic->patients(), clinic->appointments());
    metrics.at(0)->setValue(QString::number(c.totalPatients));
    metrics.at(1)->setValue(QString::number(c.todaysAppointments));
    metrics.at(2)->setValue(QString::number(c.waiting));
    metrics.at(3)->setValue(QString::number(c.consulted));
    badge->setFace(Kit::PillFace{QString::number(c.waiting), Qt::white, AppTheme::color(D::red)});
    model->setRows(queueOf(clinic->appointments()));
    // Busy marks are reapplied after the rows are replaced, so visits still being approved keep
    // their busy state in the new rows.
    markApproving();
}

void DoctorDashboardView::markApproving()
{
    for (const AppointmentPtr &a : model->rows())
        list->setRowBusy(a->id, approving.contains(a->id) && a->status == QLatin1String("pending"));
}

// The id is taken by value so the coroutine keeps its own copy across the await.
QCoro::Task<> DoctorDashboardView::approve(QString appointmentId)
{
    QPointer<DoctorDashboardView> self(this);
    approving.insert(appointmentId);
    markApproving();
    auto call = context()->clinic()->approveAppointment(appointmentId);
    const WriteResult result = co_await std::move(call);
    // If the view was destroyed during the call, the coroutine ends without touching any member.
    if (!self)
        co_return;
    // The id leaves the set before the row is cleared, so a later press can approve again.
    approving.remove(appointmentId);
    list->setRowBusy(appointmentId, false);
    // An answer whose "message" is no text is one the dashboard cannot read out.
    if (result.accepted && result.messageIsText())
        showToast(approvedTitle, result.messageOr(approvedFallback), true);
    else if (result.accepted)
        showToast(QStringLiteral("Error"), dashboardApproveFailed, false);
    else
        showToast(QStringLiteral("Error"), result.messageOr(dashboardApproveFailed), false);
}

// The message is cleaned before display and every notice uses the short duration.
void DoctorDashboardView::showToast(const QString &title, const QString &message, bool success)
{
    notify(Kit::Notice{.text = DisplayText::cleaned(message),
                       .title = title,
                       .tone = success ? Kit::Tone::Success : Kit::Tone::Error,
                       .durationMs = Kit::Notice::shortDurationMs});
}

void DoctorDashboardView::openDirectPrescription()
{
    QPointer<DoctorDashboardView> self(this);
    // The callback checks the QPointer because the dialog can still answer after the view is gone.
    DirectPrescriptionDialog::open(context(), [self](const PatientPtr &patient) {
        if (self)
            self->startDirectPrescription(patient);
    });
}

// The patient pointer is held by value so it stays valid across the await.
QCoro::Task<> DoctorDashboardView::startDirectPrescription(PatientPtr patient)
{
    QPointer<DoctorDashboardView> self(this);
    if (!patient || !context()->clinic())
        co_return;
    showToast(QStringLiteral("Starting..."), QStringLiteral("Setting up prescription window."), true);
    auto starting = desk->startVisit(patient);
    const DoctorDeskStore::VisitStart started = co_await std::move(starting);
    if (!self)
        co_return;
    // A refused booking shows the server's message, or the fixed text if there is none.
    if (!started.booking.accepted) {
        showToast(QStringLiteral("Failed"), started.booking.messageOr(directFailed), false);
        co_return;
    }
    // A booking accepted without a visit, or with nowhere to navigate, reports the fixed failure
    // text.
    if (!started.visit || !context() || !context()->shell()) {
        showToast(QStringLiteral("Failed"), directFailed, false);
        co_return;
    }
    context()->shell()->open(Route::Consultation, {.appointment = started.visit});
}
