#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Appointment.h"

#include <QDateTime>

namespace Kit {
class Button;
class Card;
class DateField;
class Pill;
class RowList;
class SearchField;
class Text;
template <typename T>
class RowModel;
}

// The active branch's bookings of one chosen day (today when it opens), from the queue the
// clinic state holds: searched, with status pills; a row opens the consultation for a
// doctor and the patient's profile for everyone else.
class TodaysAppointmentsScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 1200;
    static constexpr int tableWidth = 1150; // the table scrolls sideways below this

    explicit TodaysAppointmentsScreen(AppContext *ctx, QWidget *parent = nullptr);

    // The date box and the date line; other screens show their dates alike.
    static QString formatDateBox(const QDateTime &dt);
    static QString formatDateText(const QDateTime &dt);

    const QDateTime &selectedDate() const { return selected; }
    // As a picked day does: a different instant becomes the selected date.
    void setSelectedValue(const QDateTime &picked);
    void setToday();
    void setSearch(const QString &text);
    QList<AppointmentPtr> shownRows() const;

    Kit::RowList *table() const { return list; }
    Kit::DateField *dateBox() const { return dateField; }
    Kit::Pill *countChip() const { return chip; }
    Kit::SearchField *searchField() const { return field; }
    Kit::Text *viewingLine() const { return viewing; }

private:
    Kit::Card *buildHeader(AppContext *ctx);
    Kit::Card *buildTable();
    void rebuild();
    void openRow(int row);
    void remind(int row);

    QDateTime selected;
    QString search;
    Kit::Pill *chip;
    Kit::Text *viewing;
    Kit::DateField *dateField;
    Kit::Button *today;
    Kit::SearchField *field;
    Kit::RowList *list;
    Kit::RowModel<AppointmentPtr> *model;
};
