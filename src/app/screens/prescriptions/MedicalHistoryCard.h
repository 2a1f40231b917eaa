#pragma once
// The patient's past consultations beside the prescription: the server's history and the
// held prescriptions it does not list yet, newest first, the one on screen marked
// "Current". A row opens that consultation's details.

#include "kit/Card.h"
#include "models/Patient.h"
#include "models/VisitHistory.h"

#include <QPointer>

class QVBoxLayout;
namespace Kit {
class SectionState;
}

class MedicalHistoryCard : public Kit::Card
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 450;

    MedicalHistoryCard(const PatientPtr &patient, const QString &currentNumber, QWidget *parent = nullptr);

    // Shows the spinner (loading), or the rows; failed says so over them, or in their place
    // when there are none.
    void show(bool loading, bool failed, const QList<VisitHistory::Entry> &entries);
    int rowCount() const { return int(rows.size()); }
    QWidget *row(int i) const { return rows.value(i); }
    Kit::SectionState *section() const { return state; }

signals:
    void entryActivated(const HistoryVisit &visit);
    void retryRequested();

private:
    QWidget *makeRow(const VisitHistory::Entry &e);

    QString current;
    Kit::SectionState *state;
    QVBoxLayout *list = nullptr;
    QList<QWidget *> rows;
};
