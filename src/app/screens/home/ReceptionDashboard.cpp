#include "screens/home/ReceptionDashboard.h"

#include "AppContext.h"
#include "screens/home/ReceptionQueue.h"
#include "screens/home/ReceptionStyle.h"
#include "screens/home/ReceptionWidgets.h"
#include "providers/ClinicProvider.h"
#include "services/ApiService.h"
#include "theme/AppTheme.h"
#include "toolkit/AlertDialog.h"
#include "toolkit/Icons.h"
#include "toolkit/Pictures.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcReception, "halvenor.reception", QtWarningMsg)

using namespace ReceptionStyle;

namespace {

struct SummaryLook
{
    const char *label;
    const char *asset;
    QRgb background;
    QRgb color;
    const char *dialogTitle;
};
constexpr SummaryLook summaryLooks[] = {
    {"New Patients", ":/assets/images/patient.png", 0xFFE8F0FE, 0xFF1976D2, "New Patients"},
    {"Appointments", ":/assets/images/appoinment.jpeg", 0xFFE8F5E9, 0xFF2E7D32, "Today's Visits"},
    {"Consulted", ":/assets/images/doctor-visit.png", 0xFFE0F7FA, 0xFF00838F, "Consulted Today"},
    {"Pending", ":/assets/images/pending.jpeg", 0xFFF1F5F9, 0xFF334155, "Waiting in Queue"},
};

// The summary box picture: the asset with rounded corners, or a tinted square with an
// image icon when the asset cannot be loaded.
QPixmap summaryPicture(const QString &asset, QRgb color)
{
    constexpr int edge = 32;
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap out(QSize(edge, edge) * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, edge, edge), 8, 8);
    p.setClipPath(clip);
    const QImage image = Pictures::original(asset, dpr).toImage();
    if (!image.isNull()) {
        p.drawImage(QRectF(0, 0, edge, edge),
                    image.scaled(QSize(edge, edge) * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else {
        QColor tint = QColor::fromRgba(color);
        tint.setAlphaF(0.1);
        p.fillRect(QRectF(0, 0, edge, edge), tint);
        p.drawPixmap(QRectF(6, 6, 20, 20), Icons::pixmap(QStringLiteral("image"), QColor::fromRgba(color), 20, dpr),
                     QRectF());
    }
    return out;
}

PatientPtr findById(const QList<PatientPtr> &list, const QString &id)
{
    for (const PatientPtr &p : list) {
        if (p && p->id == id)
            return p;
    }
    return nullptr;
}

} // namespace

PickerStyle pickerTheme()
{
    PickerStyle style;
    style.primary = QColor::fromRgba(0xFF10B981);
    style.onPrimary = Qt::white;
    style.surface = Qt::white;
    style.onSurface = QColor::fromRgba(0xFF0F172A);
    return style;
}

ReceptionDashboardView::ReceptionDashboardView(AppContext *context, QWidget *parent)
    : QWidget(parent), ctx(context), bookingDateValue(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("receptionDashboard"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("receptionScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#receptionScroll { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("receptionPage"));
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    content = new QWidget(page);
    content->setObjectName(QStringLiteral("receptionContent"));
    pageRow->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignTop);
    scroll->setWidget(page);

    buildSummaryCard();
    buildQuickSearchCard();
    buildBookAppointmentCard();
    buildAppointmentsCard();
    arrange(true);
    scroll->viewport()->installEventFilter(this);

    connect(clinic(), &ClinicProvider::changed, this, &ReceptionDashboardView::refreshView);
    refreshView();

    // The first frame is on screen; bring the day's lists up to date once (unless the sign-in
    // that opened this dashboard has just done so).
    QTimer::singleShot(0, this, [this] { clinic()->refreshOnFirstFrame(); });
}

ReceptionDashboardView::~ReceptionDashboardView() = default;

ClinicProvider *ReceptionDashboardView::clinic() const { return ctx->clinic(); }

// ---- Layout ----

bool ReceptionDashboardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scroll->viewport() && event->type() == QEvent::Resize)
        fitContent();
    return QWidget::eventFilter(watched, event);
}

void ReceptionDashboardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitContent();
}

void ReceptionDashboardView::fitContent()
{
    const int available = scroll->viewport()->width();
    const int width = qMin(available, maxContentWidth);
    content->setFixedWidth(width);
    const bool wideNow = width >= wideBreakpoint;
    if (wideNow != wide)
        arrange(wideNow);
}

void ReceptionDashboardView::arrange(bool wideLayout)
{
    wide = wideLayout;
    delete content->layout();
    auto *column = new QVBoxLayout(content);
    if (wide) {
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        column->addWidget(summaryCard);
        auto *columns = new QHBoxLayout;
        columns->setSpacing(16);
        auto *left = new QVBoxLayout;
        left->setSpacing(16);
        // Top-aligned: a tall queue must not stretch the cards beside it.
        left->addWidget(searchCard, 0, Qt::AlignTop);
        left->addWidget(bookingCard, 0, Qt::AlignTop);
        left->addStretch(1);
        auto *right = new QVBoxLayout;
        right->addWidget(queueCard, 0, Qt::AlignTop);
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        column->addLayout(columns);
    } else {
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        column->addWidget(searchCard);
        column->addWidget(summaryCard);
        column->addWidget(bookingCard);
        column->addWidget(queueCard);
    }
    column->addStretch(1);

    // Summary boxes: one row of four, or two rows of two.
    for (const SummaryBox &b : summaryBoxes)
        summaryGrid->removeWidget(b.box);
    const int perRow = wide ? 4 : 2;
    summaryGrid->setSpacing(wide ? 10 : 8);
    for (int c = 0; c < 4; ++c)
        summaryGrid->setColumnStretch(c, c < perRow ? 1 : 0);
    for (int i = 0; i < summaryBoxes.size(); ++i)
        summaryGrid->addWidget(summaryBoxes[i].box, i / perRow, i % perRow);

    queueTable->setMaxRowsHeight(wide ? 550 : 200);
}

// ---- Today's Summary ----

void ReceptionDashboardView::buildSummaryCard()
{
    summaryCard = makeCard(content, QStringLiteral("summaryCard"));
    auto *column = new QVBoxLayout(summaryCard);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeLabel(summaryCard, QStringLiteral("Today's Summary"), 16, 700, AppTheme::textPrimary));
    summaryGrid = new QGridLayout;
    summaryGrid->setContentsMargins(0, 0, 0, 0);
    column->addLayout(summaryGrid);

    for (const SummaryLook &look : summaryLooks) {
        auto *box = new ReceptionTapFrame(summaryCard);
        box->setObjectName(QStringLiteral("summaryBox"));
        box->setAccessibleName(QString::fromUtf8(look.label));
        box->setStyleSheet(QStringLiteral("#summaryBox { background: %1; border-radius: 12px; }").arg(AppTheme::css(look.background)));
        box->setMinimumWidth(0);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 12, 12, 12);
        boxColumn->setSpacing(4);
        auto *picture = new QLabel(box);
        picture->setObjectName(QStringLiteral("summaryPicture"));
        picture->setFixedSize(32, 32);
        picture->setPixmap(summaryPicture(QString::fromLatin1(look.asset), look.color));
        boxColumn->addWidget(picture);
        QLabel *figure = makeLabel(box, QStringLiteral("0"), 24, 800, look.color);
        figure->setObjectName(QStringLiteral("summaryFigure"));
        boxColumn->addWidget(figure);
        auto *label = new ReceptionElidedLabel(QString::fromUtf8(look.label), box);
        label->setObjectName(QStringLiteral("summaryLabel"));
        label->setFont(AppTheme::font(12, 600));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(look.color)));
        boxColumn->addWidget(label);
        const QString title = QString::fromUtf8(look.dialogTitle);
        connect(box, &ReceptionTapFrame::clicked, this, [this, title] { openPatientsList(title); });
        summaryBoxes.append({box, figure});
    }
}

ReceptionDashboardView::Summary ReceptionDashboardView::summaryOf(const QList<PatientPtr> &patients,
                                                                  const QList<AppointmentPtr> &appointments, QDate today)
{
    Summary s;
    for (const PatientPtr &p : patients) {
        // The day as the record holds it, without moving it to another zone.
        if (p && p->registeredOn.isValid() && p->registeredOn.date() == today)
            ++s.newPatients;
    }
    s.appointments = int(appointments.size());
    for (const AppointmentPtr &a : appointments) {
        if (!a)
            continue;
        if (a->status == QLatin1String("consulted") || a->status == QLatin1String("approved"))
            ++s.consulted;
        else if (a->status == QLatin1String("pending"))
            ++s.pending;
    }
    return s;
}

void ReceptionDashboardView::updateSummaryCard()
{
    const Summary s = summaryOf(clinic()->patients(), clinic()->appointments(), QDate::currentDate());
    const int figures[] = {s.newPatients, s.appointments, s.consulted, s.pending};
    for (int i = 0; i < summaryBoxes.size(); ++i)
        summaryBoxes[i].figure->setText(QString::number(figures[i]));
}

// ---- Shared ----

void ReceptionDashboardView::refreshView()
{
    const QList<StaffUser> doctors = clinic()->activeDoctors();
    updateSummaryCard();
    updateQuickSearchCard();
    updateBookAppointmentCard(doctors, StaffUser::bookingDoctorId(doctors, selectedDoctor));
    updateAppointmentsCard();
}

void ReceptionDashboardView::showToast(const QString &title, const QString &message, bool success)
{
    qCDebug(lcReception).noquote() << "ReceptionDashboardView.showToast:" << title;
    if (SnackBarHost *host = ctx->snackBars())
        host->showToast(title, message, success);
}

PatientPtr ReceptionDashboardView::selectedPatientRecord() const
{
    if (!selectedPatient)
        return nullptr;
    if (PatientPtr p = findById(results, *selectedPatient))
        return p;
    return findById(clinic()->patients(), *selectedPatient);
}

bool ReceptionDashboardView::isMobileNumber(const QString &text)
{
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    return tenDigits.match(text).hasMatch();
}

QDate ReceptionDashboardView::lastBookingDate(QDate today)
{
    return qMax(QDate(2030, 1, 1), today.addYears(1));
}
