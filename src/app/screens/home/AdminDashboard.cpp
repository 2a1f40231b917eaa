#include "screens/home/AdminDashboard.h"

#include "AppContext.h"
#include "models/Format.h"
#include "providers/ClinicProvider.h"
#include "shell/Shell.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/SnackBarHost.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtMath>

Q_LOGGING_CATEGORY(lcAdminDashboard, "halvenor.admin.dashboard", QtWarningMsg)

namespace {

constexpr QRgb dark = 0xFF1E293B;
constexpr QRgb grey = 0xFF64748B;
constexpr QRgb green = 0xFF10B981;
constexpr QRgb linkBlue = 0xFF1E88E5;
constexpr int statCardHeight = 92;
// Column shares of the branch table: 2.2 : 1.8 : 2.0 : 1.5.
constexpr int branchColumnStretch[] = {22, 18, 20, 15};

QLabel *label(QWidget *parent, const QString &text, int px, int weight, QRgb color)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppTheme::font(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(AppTheme::css(color)));
    return l;
}

QFrame *card(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FFFFFF; border: 1px solid %2; border-radius: 14px; }")
                         .arg(name, AppTheme::css(AppTheme::border)));
    return f;
}

QColor tinted(QRgb color, qreal alpha)
{
    QColor c = QColor::fromRgba(color);
    c.setAlphaF(alpha);
    return c;
}

// A white card with a bar of its accent colour along the left edge.
class StatCardFrame : public QWidget
{
public:
    StatCardFrame(QRgb accent, QWidget *parent) : QWidget(parent), accent(accent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, 10, 10);
        p.fillPath(shape, Qt::white);
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), QColor::fromRgba(accent));
        p.restore();
        p.setPen(QPen(QColor::fromRgba(AppTheme::border), 1));
        p.drawPath(shape);
    }

private:
    QRgb accent;
};

// A whole row that reacts to a click.
class LinkRow : public QFrame
{
public:
    using QFrame::QFrame;
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

} // namespace

// ---- DonutChartPainter ----

void DonutChartPainter::paint(QPainter &p, const QSizeF &size) const
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal r = size.width() / 2 - 12;
    if (r <= 0)
        return;
    const QRectF square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);

    auto stroke = [&](QRgb color, qreal startRad, qreal sweepRad) {
        // Qt's angles turn counter-clockwise in degrees; ours turn clockwise on screen.
        QPainterPath arc;
        arc.arcMoveTo(square, -qRadiansToDegrees(startRad));
        arc.arcTo(square, -qRadiansToDegrees(startRad), -qRadiansToDegrees(sweepRad));
        p.setPen(QPen(QColor::fromRgba(color), strokeWidth, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(arc);
    };

    p.setPen(QPen(QColor::fromRgba(trackColor), strokeWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(centre, r, r);

    const double total = cashAmount + onlineAmount;
    if (total == 0) {
        stroke(cashColor, -M_PI / 2, M_PI);
        stroke(onlineColor, M_PI / 2, M_PI);
    } else {
        const double cashSweep = cashAmount / total * 2 * M_PI;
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
    if (painter.cashAmount == cash && painter.onlineAmount == online)
        return;
    painter = DonutChartPainter(cash, online);
    update();
}

void AdminDonutChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    painter.paint(p, size());
}

// ---- AdminDashboardView ----

AdminDashboardView::AdminDashboardView(AppContext *context, QWidget *parent) : QWidget(parent), ctx(context)
{
    setObjectName(QStringLiteral("adminDashboard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("adminScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#adminScroll { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("adminPage"));
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    content = new QWidget(page);
    content->setObjectName(QStringLiteral("adminContent"));
    pageRow->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    buildStatCards(column);
    buildBranchWiseSummary(column);
    buildTodayCollectionChart(column);
    buildQuickLinks(column);
    column->addStretch(1);
    scroll->viewport()->installEventFilter(this);

    connect(ctx->clinic(), &ClinicProvider::changed, this, &AdminDashboardView::refreshView);
    refreshView();
}

AdminDashboardView::~AdminDashboardView() = default;

bool AdminDashboardView::eventFilter(QObject *watched, QEvent *event)
{
    // The page's viewport and the stat row's.
    if (event->type() == QEvent::Resize && qobject_cast<QWidget *>(watched)
        && (watched == scroll->viewport() || watched->parent() == statRow))
        fitContent();
    return QWidget::eventFilter(watched, event);
}

void AdminDashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitContent();
}

void AdminDashboardView::fitContent()
{
    content->setFixedWidth(qMin(scroll->viewport()->width(), maxContentWidth));
    // The stat row takes room for its sideways scroll bar only when it needs one.
    const bool sideways = statRow->widget() && statRow->viewport()->width() < statRow->widget()->sizeHint().width();
    statRow->setFixedHeight(statCardHeight + (sideways ? statRow->horizontalScrollBar()->sizeHint().height() + 4 : 0));
}

AdminDashboardView::Figures AdminDashboardView::figuresOf(const ClinicProvider &c)
{
    Figures f;
    f.branches = int(c.branches().size());
    f.doctors = int(c.activeDoctors().size());
    f.patients = c.totalPatients() >= 1 ? c.totalPatients() : int(c.patients().size());
    f.visits = c.todaysVisits();
    f.collection = c.cashCollection() + c.onlineCollection();
    return f;
}

QWidget *AdminDashboardView::buildStatCard(QRgb accent, const QString &icon, QRgb iconBackground, QRgb iconColor,
                                           const QString &text, QLabel **value)
{
    const bool isCollection = text.contains(QLatin1String("COLLECTION"));
    auto *frame = new StatCardFrame(accent, nullptr);
    frame->setObjectName(QStringLiteral("statCard"));
    frame->setAccessibleName(text);
    frame->setFixedSize(isCollection ? 215 : 175, statCardHeight);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(10);
    auto *badge = new QLabel(frame);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(Icons::pixmap(icon, QColor::fromRgba(iconColor), 20));
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(AppTheme::css(iconBackground)));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *caption = label(frame, text, 10, 800, grey);
    QFont spaced = caption->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    caption->setFont(spaced);
    texts->addStretch(1);
    texts->addWidget(caption);
    *value = label(frame, QStringLiteral("0"), 22, 800, dark);
    QFont valueFont = AppTheme::font(22, 800);
    // Pixel sizes are whole; 19.5 px is given in points at the usual 96 dpi.
    if (isCollection)
        valueFont.setPointSizeF(19.5 * 72.0 / 96.0);
    (*value)->setFont(valueFont);
    (*value)->setObjectName(QStringLiteral("statValue"));
    texts->addWidget(*value);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    return frame;
}

void AdminDashboardView::buildStatCards(QVBoxLayout *into)
{
    auto *rowScroll = new QScrollArea(content);
    statRow = rowScroll;
    rowScroll->setObjectName(QStringLiteral("statRow"));
    rowScroll->setFrameShape(QFrame::NoFrame);
    rowScroll->setWidgetResizable(false);
    rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowScroll->setFixedHeight(statCardHeight);
    rowScroll->setStyleSheet(QStringLiteral("QScrollArea#statRow { background: transparent; }"));
    rowScroll->viewport()->setAutoFillBackground(false);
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
    const Look looks[] = {
        {0xFF1E88E5, "business", "TOTAL BRANCHES", &branchesValue},
        {0xFF009688, "person_search", "TOTAL DOCTORS", &doctorsValue},
        {0xFF673AB7, "people_outline", "TOTAL PATIENTS", &patientsValue},
        {0xFFFF9800, "calendar_month", "TODAY'S VISITS", &visitsValue},
        {0xFFF44336, "payments_outlined", "TODAY'S COLLECTION", &collectionValue},
    };
    for (const Look &s : looks) {
        line->addWidget(buildStatCard(s.accent, QString::fromLatin1(s.icon), tinted(s.accent, 0.12).rgba(), s.accent,
                                      QString::fromLatin1(s.label), s.value));
    }
    cards->adjustSize();
    rowScroll->setWidget(cards);
    into->addWidget(rowScroll);
}

void AdminDashboardView::buildBranchWiseSummary(QVBoxLayout *into)
{
    QFrame *box = card(content, QStringLiteral("branchCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(label(box, QStringLiteral("Branch Wise Summary"), 16, 700, dark), 1);
    auto *viewAll = new QPushButton(QStringLiteral("View All Branches"), box);
    viewAll->setObjectName(QStringLiteral("viewAllBranches"));
    viewAll->setCursor(Qt::PointingHandCursor);
    viewAll->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 4px 6px;"
                                          " font-size: 13px; font-weight: 600; }"
                                          "QPushButton:hover { text-decoration: underline; }")
                               .arg(AppTheme::css(linkBlue)));
    connect(viewAll, &QPushButton::clicked, this, [this] {
        if (SnackBarHost *host = ctx->snackBars())
            host->showMessage(QStringLiteral("Branch details is coming soon!"), {}, 4000);
    });
    head->addWidget(viewAll);
    column->addLayout(head);

    auto *header = new QWidget(box);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 4, 0, 8);
    headerLine->setSpacing(8);
    const char *headings[] = {"BRANCH", "TODAY'S\nVISITS", "TODAY'S\nCOLLECTION", "STATUS"};
    for (int i = 0; i < 4; ++i) {
        QLabel *h = label(header, QString::fromLatin1(headings[i]), 11, 700, grey);
        h->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        headerLine->addWidget(h, branchColumnStretch[i]);
    }
    column->addWidget(header);
    auto *rule = new QFrame(box);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::css(AppTheme::border)));
    column->addWidget(rule);

    branchRowsColumn = new QVBoxLayout;
    branchRowsColumn->setSpacing(0);
    column->addLayout(branchRowsColumn);
    into->addWidget(box);
}

void AdminDashboardView::updateBranchRows()
{
    const ClinicProvider &c = *ctx->clinic();
    const QList<BranchPtr> &branches = c.branches();
    while (branchRows.size() < branches.size()) {
        BranchRow r{};
        r.row = new QWidget(content);
        r.row->setObjectName(QStringLiteral("branchRow"));
        r.row->setAttribute(Qt::WA_StyledBackground);
        r.row->setStyleSheet(QStringLiteral("#branchRow { border-bottom: 1px solid #F1F5F9; }"));
        auto *line = new QHBoxLayout(r.row);
        line->setContentsMargins(0, 10, 0, 10);
        line->setSpacing(8);
        r.name = label(r.row, {}, 13, 700, dark);
        r.name->setWordWrap(true);
        r.visits = label(r.row, {}, 13, 500, dark);
        r.collection = label(r.row, {}, 12, 700, 0xFF2E7D32);
        auto *statusCell = new QWidget(r.row);
        auto *statusLine = new QHBoxLayout(statusCell);
        statusLine->setContentsMargins(0, 0, 0, 0);
        QLabel *pill = label(statusCell, QStringLiteral("Active"), 11, 700, 0xFF2E7D32);
        pill->setObjectName(QStringLiteral("branchStatus"));
        pill->setStyleSheet(QStringLiteral("color: #2E7D32; background: #E8F5E9; border-radius: 10px; padding: 0 10px;"));
        pill->setFixedHeight(20);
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
        if (i >= branches.size() || !branches[i]) {
            r.row->hide();
            continue;
        }
        const bool isActive = active && branches[i]->id == active->id;
        r.name->setText(branches[i]->name);
        r.visits->setText(QString::number(isActive ? c.todaysVisits() : 0));
        r.collection->setText(Format::rupeesGrouped(isActive ? collected : 0));
        r.row->show();
    }
}

QWidget *AdminDashboardView::buildLegendItem(QRgb dot, const QString &text, QLabel **amount)
{
    auto *item = new QWidget;
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *dotLabel = new QLabel(item);
    dotLabel->setFixedSize(8, 8);
    dotLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppTheme::css(dot)));
    top->addWidget(dotLabel, 0, Qt::AlignVCenter);
    top->addWidget(label(item, text, 12, 700, grey));
    top->addStretch(1);
    column->addLayout(top);
    *amount = label(item, {}, 15, 800, dark);
    column->addWidget(*amount);
    return item;
}

void AdminDashboardView::buildTodayCollectionChart(QVBoxLayout *into)
{
    QFrame *box = card(content, QStringLiteral("collectionCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(18, 16, 18, 20);
    column->setSpacing(0);
    column->addWidget(label(box, QStringLiteral("Today's Collection (Selected Branch)"), 16, 700, dark));
    column->addSpacing(24);

    donut = new AdminDonutChart(box);
    auto *middle = new QVBoxLayout(donut);
    middle->setContentsMargins(30, 30, 30, 30);
    middle->setSpacing(2);
    middle->addStretch(1);
    QLabel *totalCaption = label(donut, QStringLiteral("Total"), 11, 500, grey);
    totalCaption->setAlignment(Qt::AlignCenter);
    middle->addWidget(totalCaption);
    donutTotal = label(donut, {}, 14, 800, dark);
    donutTotal->setObjectName(QStringLiteral("donutTotal"));
    donutTotal->setAlignment(Qt::AlignCenter);
    middle->addWidget(donutTotal);
    middle->addStretch(1);
    column->addWidget(donut, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto *legend = new QHBoxLayout;
    legend->addStretch(1);
    QWidget *cash = buildLegendItem(DonutChartPainter::cashColor, QStringLiteral("Cash"), &cashAmount);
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
    auto *row = new LinkRow;
    row->setObjectName(QStringLiteral("quickLink"));
    row->setAccessibleName(text);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QFrame#quickLink { background: #FFFFFF; border: 1px solid %1; border-radius: 10px; }"
                                      "QFrame#quickLink:hover { background: #F0FDF4; }")
                           .arg(AppTheme::css(tinted(green, 0.45).rgba())));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    auto *picture = new QLabel(row);
    picture->setFixedSize(32, 32);
    const qreal dpr = devicePixelRatioF();
    const QImage image = Pictures::original(asset, dpr).toImage();
    if (!image.isNull()) {
        QPixmap rounded(QSize(32, 32) * dpr);
        rounded.setDevicePixelRatio(dpr);
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
        p.setClipPath(clip);
        p.drawImage(QRectF(0, 0, 32, 32),
                    image.scaled(QSize(32, 32) * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        p.end();
        picture->setPixmap(rounded);
    } else {
        picture->setPixmap(Icons::pixmap(QStringLiteral("image"), QColor::fromRgba(green), 32));
    }
    picture->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    line->addWidget(picture);
    line->addWidget(label(row, text, 14, 700, dark), 1);
    auto *chevron = new QLabel(row);
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor::fromRgba(grey), 22));
    chevron->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    line->addWidget(chevron);
    row->onTap = [this, link] { openLink(link); };
    return row;
}

void AdminDashboardView::buildQuickLinks(QVBoxLayout *into)
{
    QFrame *box = card(content, QStringLiteral("quickLinksCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(10);
    column->addWidget(label(box, QStringLiteral("Quick Links"), 16, 700, dark));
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
        QWidget *item = buildQuickLinkItem(QString::fromLatin1(l.asset), l.link, QString::fromUtf8(l.label));
        item->setParent(box);
        column->addWidget(item);
    }
    into->addWidget(box);
}

void AdminDashboardView::refreshView()
{
    const ClinicProvider &c = *ctx->clinic();
    const Figures f = figuresOf(c);
    branchesValue->setText(QString::number(f.branches));
    doctorsValue->setText(QString::number(f.doctors));
    patientsValue->setText(QString::number(f.patients));
    visitsValue->setText(QString::number(f.visits));
    collectionValue->setText(Format::rupeesGrouped(f.collection));
    updateBranchRows();
    donut->setAmounts(c.cashCollection(), c.onlineCollection());
    donutTotal->setText(Format::rupeesGrouped(f.collection));
    cashAmount->setText(Format::rupeesGrouped(c.cashCollection()));
    onlineAmount->setText(Format::rupeesGrouped(c.onlineCollection()));
}

void AdminDashboardView::openLink(Link link)
{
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
    qCDebug(lcAdminDashboard).noquote() << "AdminDashboardView.openLink:" << Routes::info(route).name;
    ctx->shell()->open(route);
}
