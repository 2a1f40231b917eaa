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
};

// Today's queue as a fixed-width table: a header band and the rows, which scroll
// vertically inside a box of limited height; the whole table scrolls sideways when the
// card is narrower. Rows are reused from one update to the next.
class ReceptionQueueTable : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int tableWidth = 596;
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

    QWidget *table;
    QScrollArea *rowsScroll;
    QWidget *rowsHolder;
    QVBoxLayout *rowsColumn;
    QLabel *empty;
    QList<ReceptionQueueRow *> rows;
    int shown = 0;
    int maxRows = 550;
};
