#pragma once

#include "screens/shared/ScreenPage.h"
#include "kit/RowList.h"
#include "models/Prescription.h"

#include <QDate>

namespace Kit {
class Button;
class DateField;
class Pill;
class Text;
}

// One day's dispensed and delivered orders of the branch, with what they charged: the
// pharmacy's cash counter. It filters what the clinic state holds and fetches nothing.
class DispensedTodayScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit DispensedTodayScreen(AppContext *ctx, QWidget *parent = nullptr);

    const QDate &logDate() const { return day; }
    // A picked day; the same day changes nothing.
    void setLogDate(const QDate &date);
    const QList<PrescriptionPtr> &log() const { return model->rows(); }

    Kit::Text *dateLine() const { return viewing; }
    Kit::Pill *totalPill() const { return total; }
    Kit::DateField *dateBox() const { return dateField; }
    Kit::Button *todayButton() const { return today; }
    Kit::RowList *table() const { return rows; }

private:
    QWidget *buildHeader();
    QWidget *buildTable();
    void rebuild();

    QDate day = QDate::currentDate();
    Kit::Text *viewing = nullptr;
    Kit::Pill *total = nullptr;
    Kit::DateField *dateField = nullptr;
    Kit::Button *today = nullptr;
    Kit::RowModel<PrescriptionPtr> *model = nullptr;
    Kit::RowList *rows = nullptr;
};
