/*
 * Builds the administrator's home page as one scrolling column of four cards: a sideways-scrolling
 * row of stat tiles, the branch-wise table, a donut chart splitting today's collection into cash
 * and online, and quick links that open other routes. The builders only create widgets and store
 * pointers to the labels that change; refreshView then fills those labels from ClinicProvider and
 * runs again on each of its changed signals. Resize events from the page's viewport and the stat
 * row's viewport call fitContent, which keeps the stat row just tall enough for its cards and any
 * scroll bar. The donut widget holds a small painter value that it replaces whenever the amounts
 * change.
 */
#include "screens/home/AdminDashboard.h"

#include "AppContext.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "navigation/Shell.h"
#include "theme/AppTheme.h"
#include "kit/Kit.h"
#include "theme/ScreenTheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr QRgb dark = ScreenTheme::Admin::ink;
constexpr QRgb grey = AppTheme::textMuted;
constexpr QRgb linkBlue = ScreenTheme::Admin::link;
// Shared by each tile's fixed height and by the stat row's height in fitContent, so the two must
// stay equal or the row clips its cards.
constexpr int statCardHeight = 92;
// Column shares of the branch table: 2.2 : 1.8 : 2.0 : 1.5.
constexpr int branchColumnStretch[] = {22, 18, 20, 15};

// Returns a rounded card that is already parented and named, so the caller only fills its column.
Kit::Card *card(QWidget *parent, const QString &name)
{
    auto *f = new Kit::Card(parent, 0);
    f->setObjectName(name);
    f->setRadius(14);
    return f;
}

} // namespace

// ---- DonutChartPainter ----

void DonutChartPainter::paint(QPainter &p, const QSizeF &size) const
{
    // The radius uses only the width, which is correct because AdminDonutChart is fixed to a
    // square; the 12 px inset keeps the ring inside the widget.
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal r = size.width() / 2 - 12;
    // A widget 24 px wide or narrower draws nothing at all.
    if (r <= 0)
        return;
    const QRectF square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // Save and restore leave the caller's pen, brush and hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);

    // Angles here are radians measured clockwise on screen from 3 o'clock, so -π/2 is 12 o'clock;
    // negating the degrees gives Qt's counter-clockwise angles. For example, a start of -π/2
    // becomes Qt's 90°, the top of the ring.
    auto stroke = [&](QRgb color, qreal startRad, qreal sweepRad) {
        // Qt's angles turn counter-clockwise in degrees; ours turn clockwise on screen.
        QPainterPath arc;
        arc.arcMoveTo(square, -qRadiansToDegrees(startRad));
        arc.arcTo(square, -qRadiansToDegrees(startRad), -qRadiansToDegrees(sweepRad));
        p.setPen(QPen(QColor::fromRgba(color), strokeWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(arc);
    };

    // The full track ring is drawn first so the coloured arcs paint over it.
    p.setPen(QPen(QColor::fromRgba(trackColor), strokeWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(centre, r, r);

    const double total = cashAmount + onlineAmount;
    // With nothing collected, the ring still shows two equal halves: cash runs from 12 o'clock
    // clockwise to 6, and online runs from 6 (π/2) back round to 12.
    if (total == 0) {
        stroke(cashColor, -M_PI / 2, M_PI);
        stroke(onlineColor, M_PI / 2, M_PI);
    } else {
        // Worked case: cash 300 and online 100 give a total of 400 and a cash sweep of 0.75·2π
        // (270°), from 12 o'clock to 9. The online arc starts at -π/2 + 3π/2 = π (9 o'clock) and
        // sweeps π/2 back to the top.
        const double cashSweep = cashAmount / total * 2 * M_PI;
        // A zero amount draws no arc, so the other colour fills the whole ring.
        if (cashAmount > 0)
            stroke(cashColor, -M_PI / 2, cashSweep);
        if (onlineAmount > 0)
            stroke(onlineColor, -M_PI / 2 + cashSweep, onlineAmount / total * 2 * M_PI);
    }
    p.restore();
}

AdminDonutChart::AdminDonutChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("donutChart"));
    setFixedSize(edge, edge);
}

void AdminDonutChart::setAmounts(double cash, double online)
{
    // Exact comparison: only identical amounts skip the rebuild and repaint.
    if (painter.cashAmount == cash && painter.onlineAmount == online)
        return;
    painter = DonutChartPainter(cash, online);
    update();
}

void AdminDonutChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // All drawing lives in the painter value; the widget only supplies its size.
    painter.paint(p, size());
}

// ---- AdminDashboardView ----

AdminDashboardView::AdminDashboardView(AppContext *context, QWidget *parent)
    : ScreenPage(context, PageBarOptions::none(), Body::Scroll, parent), ctx(context)
{
    setObjectName(QStringLiteral("adminDashboard"));
    setShowsStaleNotice();
    // The cards keep their own 24 px margins inside the 1200 px column.
    setContentMargins(0);
    // Caps the column width; the 24 px margins set below sit inside this cap.
    setMaxContentWidth(maxContentWidth);
    scroll = scrollArea();
    scroll->setObjectName(QStringLiteral("adminScroll"));
    // Only the page scrolls vertically; a row of tiles too wide to fit scrolls inside its own area
    // instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content = Kit::Page::content();
    content->setObjectName(QStringLiteral("adminContent"));

    QVBoxLayout *column = contentLayout();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    // Call order sets the top-to-bottom order of the cards. It also stores the label pointers that
    // refreshView writes, so all four builders must run before the first refresh.
    buildStatCards(column);
    buildBranchWiseSummary(column);
    buildTodayCollectionChart(column);
    buildQuickLinks(column);
    // Resizes of the page's viewport change how much room the stat row has, so they refit it.
    scroll->viewport()->installEventFilter(this);

    connect(ctx->clinic(), &ClinicProvider::changed, this, &AdminDashboardView::refreshView);
    // First fill, because the connection above only reacts to later changes.
    refreshView();
}

AdminDashboardView::~AdminDashboardView() = default;

bool AdminDashboardView::eventFilter(QObject *watched, QEvent *event)
{
    // The page's viewport and the stat row's.
    if (event->type() == QEvent::Resize && qobject_cast<QWidget *>(watched)
        && (watched == scroll->viewport() || watched->parent() == statRow))
        fitContent();
    // The filter only watches events and never consumes them, so every event still reaches the
    // base class.
    return Kit::Page::eventFilter(watched, event);
}

void AdminDashboardView::resizeEvent(QResizeEvent *event)
{
    Kit::Page::resizeEvent(event);
    fitContent();
}

void AdminDashboardView::fitContent()
{
    // The stat row takes room for its sideways scroll bar only when it needs one.
    const bool sideways = statRow->widget() && statRow->viewport()->width() < statRow->widget()->sizeHint().width();
    // Worked case: the strip is 4×175 + 215 + 4×10 = 955 px wide, so in a 600 px viewport the bar
    // shows and the height becomes 92 plus the bar's height plus 4. At 955 px or wider it stays at
    // 92.
    statRow->setFixedHeight(statCardHeight + (sideways ? statRow->horizontalScrollBar()->sizeHint().height() + 4 : 0));
}

AdminDashboardView::Figures AdminDashboardView::figuresOf(const ClinicProvider &c)
{
    Figures f;
    f.branches = int(c.branches().size());
    f.doctors = int(c.activeDoctors().size());
    // The provider's total is preferred; when it is 0 or less, the count of loaded patients is
    // used instead (for example 37 loaded gives 37).
    f.patients = c.totalPatients() >= 1 ? c.totalPatients() : int(c.patients().size());
    f.visits = c.todaysVisits();
    // One sum feeds both the collection tile and the donut's centre text.
    f.collection = c.cashCollection() + c.onlineCollection();
    return f;
}

QWidget *AdminDashboardView::buildStatCard(QRgb accent, const QString &icon, QRgb iconBackground, QRgb iconColor,
                                           const QString &text, QLabel **value)
{
    Q_UNUSED(iconBackground);
    // The collection tile is recognised by its label and gets a wider 215 px tile, which leaves
    // room for a rupee amount.
    const bool isCollection = text.contains(QLatin1String("COLLECTION"));
    auto *tile = new Kit::StatTile(text, QStringLiteral("0"), Kit::StatTile::Arrangement::Row);
    tile->setObjectName(QStringLiteral("statCard"));
    tile->setAccessibleName(text);
    tile->setInteractive(false);
    tile->setRadius(10);
    tile->setFixedSize(isCollection ? 215 : 175, statCardHeight);
    tile->column()->setContentsMargins(12, 12, 12, 12);
    tile->setAccentBar(true);
    // The tint comes from iconColor; buildStatCards passes the same colour for all three colour
    // arguments.
    tile->setAccent(QColor::fromRgba(iconColor));
    tile->setIcon(icon, 20, /*circle=*/true);
    Kit::ElidedLabel *caption = tile->labelLabel();
    caption->setTextStyle(AppTheme::overline);
    QFont spaced = caption->font();
    // Adds 0.6 px between letters of the caption.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    caption->setFont(spaced);
    Kit::Text *figure = tile->valueLabel();
    figure->setColor(QColor::fromRgba(dark));
    if (isCollection) {
        // Pixel sizes are whole; the smaller figure is given in points at the usual 96 dpi.
        QFont smaller = figure->font();
        // Points are pixels × 72/96, a factor of 0.75, so the figure converts to the point size
        // that matches its pixel size at 96 dpi.
        smaller.setPointSizeF(AppTheme::collectionFigurePx * 72.0 / 96.0);
        figure->setFont(smaller);
    }
    *value = figure;
    Q_UNUSED(accent);
    return tile;
}

void AdminDashboardView::buildStatCards(QVBoxLayout *into)
{
    auto *rowScroll = new QScrollArea(content);
    statRow = rowScroll;
    rowScroll->setObjectName(QStringLiteral("statRow"));
    rowScroll->setFrameShape(QFrame::NoFrame);
    // Not resizable, so the strip keeps its natural width and the area scrolls instead of
    // squeezing the fixed-size tiles.
    rowScroll->setWidgetResizable(false);
    rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Starting height only; fitContent adds room for the scroll bar when it shows.
    rowScroll->setFixedHeight(statCardHeight);
    rowScroll->setProperty("kitScroll", true);
    rowScroll->viewport()->setAutoFillBackground(false);
    // The viewport's resizes decide whether the sideways bar is needed; its parent is statRow,
    // which the filter's test matches.
    rowScroll->viewport()->installEventFilter(this);
    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("statCards"));
    cards->setAutoFillBackground(false);
    auto *line = new QHBoxLayout(cards);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // The strip is exactly as large as its cards; a taller one hides their bottom edge.
    line->setSizeConstraint(QLayout::SetFixedSize);
    struct Look
    {
        QRgb accent;
        const char *icon;
        const char *label;
        QLabel **value;
    };
    // Tiles appear left to right in this order; each entry names the member that will hold its
    // figure label.
    const Look looks[] = {
        {ScreenTheme::Admin::branches, "business", "TOTAL BRANCHES", &branchesValue},
        {ScreenTheme::Admin::doctors, "person_search", "TOTAL DOCTORS", &doctorsValue},
        {ScreenTheme::Admin::patients, "people_outline", "TOTAL PATIENTS", &patientsValue},
        {ScreenTheme::Admin::visits, "calendar_month", "TODAY'S VISITS", &visitsValue},
        {ScreenTheme::Admin::collection, "payments_outlined", "TODAY'S COLLECTION", &collectionValue},
    };
    for (const Look &s : looks) {
        line->addWidget(buildStatCard(s.accent, QString::fromLatin1(s.icon), s.accent, s.accent, QString::fromLatin1(s.label),
                                      s.value));
    }
    // Sizes the strip before it enters the scroll area, so the area knows its full width from the
    // start.
    cards->adjustSize();
    rowScroll->setWidget(cards);
    into->addWidget(rowScroll);
}

void AdminDashboardView::buildBranchWiseSummary(QVBoxLayout *into)
{
    Kit::Card *box = card(content, QStringLiteral("branchCard"));
    QVBoxLayout *column = box->column();
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(new Kit::Text(QStringLiteral("Branch Wise Summary"), AppTheme::cardTitle.colored(dark), box), 1);
    auto *viewAll = new Kit::Button(QStringLiteral("View All Branches"), Kit::Button::Variant::Text, Kit::Button::ButtonTone::Info, box);
    viewAll->setObjectName(QStringLiteral("viewAllBranches"));
    viewAll->setSize(Kit::Button::Size::Small);
    // This button only shows a snackbar for 4 seconds; it does not navigate.
    connect(viewAll, &QPushButton::clicked, this,
            [this] { Kit::notify(ctx->snackBars(), QStringLiteral("Branch details is coming soon!"), Kit::Tone::Normal, 4000); });
    head->addWidget(viewAll);
    column->addLayout(head);

    auto *header = new QWidget(box);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 4, 0, 8);
    headerLine->setSpacing(8);
    // The line breaks set these headings over two lines inside their narrow columns.
    const char *headings[] = {"BRANCH", "TODAY'S\nVISITS", "TODAY'S\nCOLLECTION", "STATUS"};
    for (int i = 0; i < 4; ++i) {
        QLabel *h = new Kit::Text(QString::fromLatin1(headings[i]), AppTheme::caption.colored(grey), header);
        // Ignored width makes each column's width follow the stretch shares alone, not the text.
        // The row cells use the same policy and shares, so they line up under these headings.
        h->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        headerLine->addWidget(h, branchColumnStretch[i]);
    }
    column->addWidget(header);
    column->addWidget(new Kit::Divider(Qt::Horizontal, box));

    // Left empty here; updateBranchRows adds one row per branch into it.
    branchRowsColumn = new QVBoxLayout;
    branchRowsColumn->setSpacing(0);
    column->addLayout(branchRowsColumn);
    into->addWidget(box);
}

void AdminDashboardView::updateBranchRows()
{
    const ClinicProvider &c = *ctx->clinic();
    const QList<BranchPtr> &branches = c.branches();
    // Rows are created only when there are more branches than rows and are never deleted; surplus
    // rows are hidden below and reused later. For example, going from 3 branches to 2 hides the
    // third row.
    while (branchRows.size() < branches.size()) {
        BranchRow r{};
        // A row with a thin rule under it.
        auto *rowCard = new Kit::Card(content, 0);
        // Transparent, so each row shows only its text and the rule under it.
        rowCard->setColors(Qt::transparent, QColor());
        rowCard->setRadius(0);
        r.row = rowCard;
        r.row->setObjectName(QStringLiteral("branchRow"));
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(8);
        rowCard->column()->setSpacing(0);
        rowCard->column()->addLayout(line);
        rowCard->column()->addWidget(new Kit::Divider(Qt::Horizontal, rowCard));
        r.name = new Kit::Text({}, AppTheme::labelStrong.colored(dark), r.row);
        r.name->setWordWrap(true);
        r.visits = new Kit::Text({}, AppTheme::label.colored(dark), r.row);
        r.collection = new Kit::Text({}, AppTheme::smallStrong.colored(ScreenTheme::Admin::branchCollection), r.row);
        auto *statusCell = new QWidget(r.row);
        auto *statusLine = new QHBoxLayout(statusCell);
        statusLine->setContentsMargins(0, 0, 0, 0);
        // Every row shows the same Active pill; it is not tied to any branch field.
        auto *pill = new Kit::Pill({QStringLiteral("Active"), QColor::fromRgba(ScreenTheme::Admin::activePill),
                                    QColor::fromRgba(ScreenTheme::Admin::activePillTint)},
                                   statusCell);
        pill->setObjectName(QStringLiteral("branchStatus"));
        statusLine->addWidget(pill, 0, Qt::AlignVCenter);
        statusLine->addStretch(1);
        QWidget *cells[] = {r.name, r.visits, r.collection, statusCell};
        for (int i = 0; i < 4; ++i) {
            cells[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(cells[i], branchColumnStretch[i]);
        }
        branchRowsColumn->addWidget(r.row);
        branchRows.append(r);
    }

    // Only the active branch has figures: the counters are those of the active branch.
    const BranchPtr &active = c.activeBranch();
    const double collected = c.cashCollection() + c.onlineCollection();
    for (int i = 0; i < branchRows.size(); ++i) {
        BranchRow &r = branchRows[i];
        // Rows beyond the branch list, and rows whose branch pointer is null, are hidden rather
        // than removed.
        if (i >= branches.size() || !branches[i]) {
            r.row->hide();
            continue;
        }
        // Branches are matched by id; with no active branch, every row counts as inactive.
        const bool isActive = active && branches[i]->id == active->id;
        r.name->setText(DisplayText::cleaned(branches[i]->name));
        // Branches other than the active one show 0 visits and a zero amount.
        r.visits->setText(QString::number(isActive ? c.todaysVisits() : 0));
        r.collection->setText(Format::rupeesGrouped(isActive ? collected : 0));
        r.row->show();
    }
}

// Built without a parent and reparented by the caller; the amount label is returned through the
// out-parameter.
QWidget *AdminDashboardView::buildLegendItem(QRgb dot, const QString &text, QLabel **amount)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    // An 8×8 card with a 4 px radius draws as a round colour dot.
    auto *dotLabel = new Kit::Card(item, 0);
    dotLabel->setColors(QColor::fromRgba(dot), QColor());
    dotLabel->setRadius(4);
    dotLabel->setFixedSize(8, 8);
    top->addWidget(dotLabel, 0, Qt::AlignVCenter);
    top->addWidget(new Kit::Text(text, AppTheme::smallStrong.colored(grey), item));
    top->addStretch(1);
    column->addLayout(top);
    *amount = new Kit::Text({}, AppTheme::legendAmount.colored(dark), item);
    column->addWidget(*amount);
    return item;
}

void AdminDashboardView::buildTodayCollectionChart(QVBoxLayout *into)
{
    Kit::Card *box = card(content, QStringLiteral("collectionCard"));
    QVBoxLayout *column = box->column();
    column->setContentsMargins(18, 16, 18, 20);
    column->setSpacing(0);
    column->addWidget(
        new Kit::Text(QStringLiteral("Today's Collection (Selected Branch)"), AppTheme::cardTitle.colored(dark), box));
    column->addSpacing(24);

    donut = new AdminDonutChart(box);
    // The layout sits inside the donut widget itself, so the Total caption and amount are centred
    // over the ring; the 30 px margins keep the text clear of the stroke.
    auto *middle = new QVBoxLayout(donut);
    middle->setContentsMargins(30, 30, 30, 30);
    middle->setSpacing(2);
    middle->addStretch(1);
    QLabel *totalCaption = new Kit::Text(QStringLiteral("Total"), AppTheme::captionBody.colored(grey), donut);
    static_cast<Kit::Text *>(totalCaption)->setWeight(500);
    totalCaption->setAlignment(Qt::AlignCenter);
    middle->addWidget(totalCaption);
    auto *totalText = new Kit::Text({}, AppTheme::strong.colored(dark), donut);
    totalText->setWeight(800);
    donutTotal = totalText;
    donutTotal->setObjectName(QStringLiteral("donutTotal"));
    donutTotal->setAlignment(Qt::AlignCenter);
    middle->addWidget(donutTotal);
    middle->addStretch(1);
    column->addWidget(donut, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto *legend = new QHBoxLayout;
    legend->addStretch(1);
    QWidget *cash = buildLegendItem(DonutChartPainter::cashColor, QStringLiteral("Cash"), &cashAmount);
    // Reparented here because buildLegendItem creates the item without a parent.
    cash->setParent(box);
    cashAmount->setObjectName(QStringLiteral("legendCash"));
    legend->addWidget(cash);
    legend->addStretch(1);
    QWidget *online = buildLegendItem(DonutChartPainter::onlineColor, QStringLiteral("Online"), &onlineAmount);
    online->setParent(box);
    onlineAmount->setObjectName(QStringLiteral("legendOnline"));
    legend->addWidget(online);
    legend->addStretch(1);
    column->addLayout(legend);
    into->addWidget(box);
}

QWidget *AdminDashboardView::buildQuickLinkItem(const QString &asset, Link link, const QString &text)
{
    // Built without a parent; buildQuickLinks reparents each item into its card.
    auto *row = new Kit::TapArea(nullptr, 0);
    row->setObjectName(QStringLiteral("quickLink"));
    row->setAccessibleName(text);
    row->setColors(Qt::white, AppTheme::withAlpha(AppTheme::primary, 115));
    row->setRadius(10);
    row->column()->setContentsMargins(12, 10, 12, 10);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    // The stat tile serves only as a 32 px picture holder; its label and value texts are hidden
    // below.
    auto *picture = new Kit::StatTile(QString(), QString(), Kit::StatTile::Arrangement::Row, row);
    picture->setInteractive(false);
    picture->setLook(Kit::Card::Look::Clear);
    picture->setPadding(0);
    picture->setPictureFallback(QStringLiteral("image"), false);
    picture->setAccent(QColor::fromRgba(AppTheme::primary));
    picture->setPicture(asset, 32, 6);
    picture->labelLabel()->hide();
    picture->valueLabel()->hide();
    picture->setFixedSize(32, 32);
    line->addWidget(picture);
    line->addWidget(new Kit::Text(text, AppTheme::strong.colored(dark), row), 1);
    line->addWidget(new Kit::Glyph(QStringLiteral("chevron_right"), QColor::fromRgba(grey), 22, row));
    row->column()->addLayout(line);
    // The link is captured by value, so each row opens its own route.
    connect(row, &Kit::TapArea::clicked, this, [this, link] { openLink(link); });
    return row;
}

void AdminDashboardView::buildQuickLinks(QVBoxLayout *into)
{
    Kit::Card *box = card(content, QStringLiteral("quickLinksCard"));
    QVBoxLayout *column = box->column();
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(10);
    column->addWidget(new Kit::Text(QStringLiteral("Quick Links"), AppTheme::cardTitle.colored(dark), box));
    // Quick links appear in the order of this table.
    const struct
    {
        const char *label;
        const char *asset;
        Link link;
    } links[] = {
        {"Manage Staff & Doctors", ":/assets/images/staff.jpeg", Link::ManageStaff},
        {"Manage Branches", ":/assets/images/branch.jpeg", Link::ManageBranches},
        {"Manage Symptoms", ":/assets/images/symptoms.jpeg", Link::ManageSymptoms},
        {"Daily Closing & Reports", ":/assets/images/reports.jpeg", Link::DailyClosingReports},
    };
    for (const auto &l : links) {
        // The labels go through fromUtf8, while the resource paths go through fromLatin1.
        QWidget *item = buildQuickLinkItem(QString::fromLatin1(l.asset), l.link, QString::fromUtf8(l.label));
        item->setParent(box);
        column->addWidget(item);
    }
    into->addWidget(box);
}

void AdminDashboardView::refreshView()
{
    const ClinicProvider &c = *ctx->clinic();
    // Every tile is set from a single snapshot of the figures.
    const Figures f = figuresOf(c);
    branchesValue->setText(QString::number(f.branches));
    doctorsValue->setText(QString::number(f.doctors));
    patientsValue->setText(QString::number(f.patients));
    visitsValue->setText(QString::number(f.visits));
    collectionValue->setText(Format::rupeesGrouped(f.collection));
    updateBranchRows();
    // The chart repaints only when either amount has changed.
    donut->setAmounts(c.cashCollection(), c.onlineCollection());
    // The centre total is the same cash-plus-online sum shown on the collection tile.
    donutTotal->setText(Format::rupeesGrouped(f.collection));
    cashAmount->setText(Format::rupeesGrouped(c.cashCollection()));
    onlineAmount->setText(Format::rupeesGrouped(c.onlineCollection()));
}

void AdminDashboardView::openLink(Link link)
{
    // The starting value is the route used if the link matches none of the cases below.
    Route route = Route::DailyClosingReports;
    switch (link) {
    case Link::ManageStaff:
        route = Route::ManageStaff;
        break;
    case Link::ManageBranches:
        route = Route::ManageBranches;
        break;
    case Link::ManageSymptoms:
        route = Route::ManageSymptoms;
        break;
    case Link::DailyClosingReports:
        route = Route::DailyClosingReports;
        break;
    }
    // Each link opens the route of the same name through the shell.
    ctx->shell()->open(route);
}
