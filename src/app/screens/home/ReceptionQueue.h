#pragma once
// Today's queue on the reception dashboard: the kit's list with the queue's columns.

#include "kit/RowList.h"
#include "models/Appointment.h"

#include <QRgb>
#include <QString>

namespace ReceptionQueue {

// The table's full width, and what each of the name and doctor columns may give up so a
// card a little narrower still shows the status column; narrower still, it scrolls.
inline constexpr int tableWidth = 596;
inline constexpr int columnGive = 30;
inline constexpr int tightestWidth = tableWidth - 2 * columnGive;
inline constexpr int rowHeight = 54;
// The width the table is laid out at in a card of that width.
int widthFor(int available);

// The pill of an entry: its text and colours (first match: emergency, in cabin or
// consulted, pending, anything else).
struct Pill
{
    QString text;
    QRgb color;
    QRgb background;
};
Pill pillFor(const Appointment &appointment);

// The columns, in order.
enum Column { Token, PatientName, Doctor, Time, Status };

using Model = Kit::RowModel<AppointmentPtr>;
// A list over a model of its own, with the header, the columns and the empty line.
Kit::RowList *makeList(QWidget *parent);
Model *modelOf(Kit::RowList *list);

} // namespace ReceptionQueue
