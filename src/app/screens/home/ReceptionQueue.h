#pragma once

#include "models/Appointment.h"

#include <QList>
#include <QRgb>
#include <QScrollArea>
#include <QString>

class QLabel;
class QVBoxLayout;

// One queue entry's line: token, patient, doctor, time and status pill.
class ReceptionQueueRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 54;
    explicit ReceptionQueueRow(QWidget *parent = nullptr);
    void setAppointment(const AppointmentPtr &appointment);
    // The row's width; the name and doctor columns give up what the table lacks.
    void setTableWidth(int width);

    // The pill of an entry: its text and colours (first match: emergency, in cabin or
    // consulted, pending, anything else).
    struct Pill
    {
        QString text;
        QRgb color;
        QRgb background;
    };
    static Pill pillFor(const Appointment &appointment);

    QLabel *token;
    QLabel *name;
    QLabel *mobile;
    QLabel *doctor;
    QLabel *time;
    QLabel *status;

private:
    void elide();

    QWidget *patientCell;
    QString fullName;
    QString fullDoctor;
};

// Today's queue as a fixed-width table: a header band and the rows, which scroll
// vertically inside a box of limited height; the whole table scrolls sideways when the
// card is narrower. Rows are reused from one update to the next.
class ReceptionQueueTable : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int tableWidth = 596;
    // A card a little narrower than the table gets a table that fits it, the name and
    // doctor columns giving up to 30 px each, so the status column stays in sight; a
    // card narrower still scrolls the full table sideways.
    static constexpr int columnGive = 30;
    static constexpr int tightestWidth = tableWidth - 2 * columnGive;
    static int widthFor(int available);
    // The width the table is laid out at.
    int layoutWidth() const { return laidOut; }
    static constexpr int headerHeight = 36;
    static constexpr int emptyHeight = 64;

    explicit ReceptionQueueTable(QWidget *parent = nullptr);

    void setAppointments(const QList<AppointmentPtr> &appointments);
    // 550 in the wide arrangement, 200 in the narrow one.
    void setMaxRowsHeight(int height);

    int shownRows() const { return shown; }
    ReceptionQueueRow *row(int i) const { return rows.value(i); }
    QScrollArea *rowsArea() const { return rowsScroll; }
    QLabel *emptyLabel() const { return empty; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();
    void fitWidth();

    QWidget *table;
    QWidget *header;
    QList<QLabel *> headings; // the header cells, in column order
    QScrollArea *rowsScroll;
    QWidget *rowsHolder;
    QVBoxLayout *rowsColumn;
    QLabel *empty;
    QList<ReceptionQueueRow *> rows;
    int shown = 0;
    int maxRows = 550;
    int laidOut = tableWidth;
};
