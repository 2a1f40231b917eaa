#include "screens/home/ReceptionQueue.h"

#include "models/Format.h"
#include "theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int tokenWidth = 70, nameWidth = 150, doctorWidth = 150, timeWidth = 100, statusWidth = 110;
constexpr int sidePadding = (ReceptionQueueTable::tableWidth - tokenWidth - nameWidth - doctorWidth - timeWidth - statusWidth) / 2;

QLabel *cell(QWidget *parent, int width, const QFont &font, QRgb color)
{
    auto *label = new QLabel(parent);
    label->setFixedWidth(width);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppTheme::css(color)));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Rows are rebound at every notify; a style sheet is only re-applied when it changes.
void restyle(QLabel *label, const QString &css)
{
    if (label->styleSheet() != css)
        label->setStyleSheet(css);
}

QString elided(const QLabel *label, const QString &text, int width)
{
    return QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, width);
}

// What each of the name and doctor columns gives up at a table width.
int giveAt(int width) { return (ReceptionQueueTable::tableWidth - width + 1) / 2; }

} // namespace

ReceptionQueueRow::ReceptionQueueRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("queueRow"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#queueRow { background: #FFFFFF; border-bottom: 1px solid #EEF2F6; }"));
    setFixedSize(ReceptionQueueTable::tableWidth, rowHeight);

    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(sidePadding, 0, sidePadding, 0);
    line->setSpacing(0);

    token = cell(this, tokenWidth, AppTheme::font(13, 700), AppTheme::textPrimary);
    line->addWidget(token);

    auto *patient = new QWidget(this);
    patientCell = patient;
    patient->setFixedWidth(nameWidth);
    auto *stack = new QVBoxLayout(patient);
    stack->setContentsMargins(0, 0, 8, 0);
    stack->setSpacing(1);
    stack->addStretch(1);
    name = cell(patient, nameWidth - 8, AppTheme::font(13, 700), AppTheme::textPrimary);
    mobile = cell(patient, nameWidth - 8, AppTheme::font(11), AppTheme::textMuted);
    stack->addWidget(name);
    stack->addWidget(mobile);
    stack->addStretch(1);
    line->addWidget(patient);

    doctor = cell(this, doctorWidth, AppTheme::font(12), AppTheme::textSecondary);
    line->addWidget(doctor);
    time = cell(this, timeWidth, AppTheme::font(12), AppTheme::textSecondary);
    line->addWidget(time);

    auto *statusCell = new QWidget(this);
    statusCell->setFixedWidth(statusWidth);
    auto *statusLine = new QHBoxLayout(statusCell);
    statusLine->setContentsMargins(0, 0, 0, 0);
    status = new QLabel(statusCell);
    status->setObjectName(QStringLiteral("queueStatus"));
    status->setFont(AppTheme::font(10, 700));
    status->setAlignment(Qt::AlignCenter);
    status->setFixedHeight(22);
    statusLine->addWidget(status, 0, Qt::AlignVCenter);
    statusLine->addStretch(1);
    line->addWidget(statusCell);
}

ReceptionQueueRow::Pill ReceptionQueueRow::pillFor(const Appointment &a)
{
    if (a.isEmergency)
        return {QStringLiteral("EMERGENCY"), 0xFFC62828, 0xFFFFEBEE};
    if (a.status == QLatin1String("consulted") || a.status == QLatin1String("approved"))
        return {a.status.toUpper(), 0xFF2E7D32, 0xFFE8F5E9};
    if (a.status == QLatin1String("pending"))
        return {a.status.toUpper(), 0xFFF57F17, 0xFFFFF8E1};
    return {a.status.toUpper(), 0xFF616161, 0xFFF5F5F5};
}

void ReceptionQueueRow::setAppointment(const AppointmentPtr &a)
{
    token->setText(a->tokenNumber);
    restyle(token, QStringLiteral("color: %1; background: transparent;")
                       .arg(AppTheme::css(a->isEmergency ? 0xFFC62828 : AppTheme::textPrimary)));
    fullName = a->patient ? a->patient->name : QString();
    fullDoctor = a->doctorName;
    name->setToolTip(fullName);
    mobile->setText(a->patient ? a->patient->mobile : QString());
    doctor->setToolTip(fullDoctor);
    elide();
    time->setText(a->appointmentTime.isValid() ? Format::time12h(a->appointmentTime) : QString());
    const Pill pill = pillFor(*a);
    status->setText(pill.text);
    restyle(status, QStringLiteral("color: %1; background: %2; border-radius: 11px; padding: 0 10px;")
                        .arg(AppTheme::css(pill.color), AppTheme::css(pill.background)));
}

void ReceptionQueueRow::elide()
{
    name->setText(elided(name, fullName, name->width()));
    doctor->setText(elided(doctor, fullDoctor, doctor->width() - 8));
}

void ReceptionQueueRow::setTableWidth(int width)
{
    if (this->width() == width)
        return;
    const int give = giveAt(width);
    setFixedWidth(width);
    patientCell->setFixedWidth(nameWidth - give);
    name->setFixedWidth(nameWidth - give - 8);
    mobile->setFixedWidth(nameWidth - give - 8);
    doctor->setFixedWidth(doctorWidth - give);
    elide();
}

int ReceptionQueueTable::widthFor(int available)
{
    if (available >= tableWidth || available < tightestWidth)
        return tableWidth;
    return available;
}

ReceptionQueueTable::ReceptionQueueTable(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("queueTable"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);

    table = new QWidget;
    table->setObjectName(QStringLiteral("queueTableBody"));
    table->setFixedWidth(tableWidth);
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header = new QWidget(table);
    header->setObjectName(QStringLiteral("queueHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#queueHeader { background: #F1F5F9; border-radius: 6px; }"));
    header->setFixedSize(tableWidth, headerHeight);
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(sidePadding, 0, sidePadding, 0);
    headerLine->setSpacing(0);
    const QFont headerFont = AppTheme::font(11, 700);
    const std::pair<const char *, int> columns[] = {
        {"TOKEN", tokenWidth}, {"PATIENT NAME", nameWidth}, {"DOCTOR", doctorWidth}, {"TIME", timeWidth}, {"STATUS", statusWidth}};
    for (const auto &[text, width] : columns) {
        QLabel *h = cell(header, width, headerFont, AppTheme::textMuted);
        h->setText(QString::fromLatin1(text));
        headerLine->addWidget(h);
        headings.append(h);
    }
    column->addWidget(header);

    rowsScroll = new QScrollArea(table);
    rowsScroll->setObjectName(QStringLiteral("queueRows"));
    rowsScroll->setFrameShape(QFrame::NoFrame);
    rowsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rowsScroll->setWidgetResizable(true);
    rowsScroll->setFixedWidth(tableWidth);
    rowsHolder = new QWidget;
    rowsHolder->setObjectName(QStringLiteral("queueRowsHolder"));
    rowsColumn = new QVBoxLayout(rowsHolder);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    rowsColumn->addStretch(1);
    rowsScroll->setWidget(rowsHolder);
    column->addWidget(rowsScroll);

    empty = new QLabel(QStringLiteral("No appointments for today."), table);
    empty->setObjectName(QStringLiteral("queueEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFixedSize(tableWidth, emptyHeight);
    empty->setFont(AppTheme::font(13));
    empty->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::textMuted)));
    column->addWidget(empty);

    setWidget(table);
    setAppointments({});
}

void ReceptionQueueTable::setAppointments(const QList<AppointmentPtr> &appointments)
{
    // Null entries are never put in the queue; skip them rather than trust that.
    QList<AppointmentPtr> entries;
    entries.reserve(appointments.size());
    for (const AppointmentPtr &a : appointments) {
        if (a)
            entries.append(a);
    }
    while (rows.size() < entries.size()) {
        auto *r = new ReceptionQueueRow(rowsHolder);
        r->setTableWidth(laidOut);
        rowsColumn->insertWidget(int(rows.size()), r);
        rows.append(r);
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (i < entries.size()) {
            rows[i]->setAppointment(entries[i]);
            rows[i]->show();
        } else {
            rows[i]->hide();
        }
    }
    shown = int(entries.size());
    rowsScroll->setVisible(shown > 0);
    empty->setVisible(shown == 0);
    fitHeight();
}

void ReceptionQueueTable::setMaxRowsHeight(int height)
{
    if (maxRows == height)
        return;
    maxRows = height;
    fitHeight();
}

void ReceptionQueueTable::fitHeight()
{
    const int rowsHeight = qMin(shown * ReceptionQueueRow::rowHeight, maxRows);
    rowsScroll->setFixedHeight(rowsHeight);
    const int tableHeight = headerHeight + (shown > 0 ? rowsHeight : emptyHeight);
    table->setFixedHeight(tableHeight);
    const bool sideways = width() < laidOut;
    setFixedHeight(tableHeight + (sideways ? horizontalScrollBar()->sizeHint().height() : 0));
}

void ReceptionQueueTable::fitWidth()
{
    const int w = widthFor(width());
    if (w == laidOut)
        return;
    laidOut = w;
    const int give = giveAt(w);
    table->setFixedWidth(w);
    header->setFixedWidth(w);
    headings[1]->setFixedWidth(nameWidth - give);
    headings[2]->setFixedWidth(doctorWidth - give);
    rowsScroll->setFixedWidth(w);
    empty->setFixedWidth(w);
    for (ReceptionQueueRow *r : rows)
        r->setTableWidth(w);
}

void ReceptionQueueTable::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fitWidth();
    fitHeight();
}
