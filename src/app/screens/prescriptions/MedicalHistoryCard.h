#pragma once
// The patient's past consultations beside the prescription: the server's history and the
// held prescriptions it does not list yet, newest first, the one on screen marked
// "Current". A row opens that consultation's details.

#include "kit/Card.h"
#include "models/Patient.h"
#include "models/VisitHistory.h"

#include <QPointer>

class QVBoxLayout;
class Spinner;
namespace Kit {
class Button;
class Text;
}

class MedicalHistoryCard : public Kit::Card
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 450;

    MedicalHistoryCard(const PatientPtr &patient, const QString &currentNumber, QWidget *parent = nullptr);

    // Shows the spinner (loading), or the rows; failed adds a line with a retry.
    void show(bool loading, bool failed, const QList<VisitHistory::Entry> &entries);
    int rowCount() const { return int(rows.size()); }
    QWidget *row(int i) const { return rows.value(i); }

signals:
    void entryActivated(const HistoryVisit &visit);
    void retryRequested();

private:
    QWidget *makeRow(const VisitHistory::Entry &e);

    QString current;
    QVBoxLayout *list = nullptr;
    QList<QWidget *> rows;
    QPointer<QWidget> spinner;
    QPointer<QWidget> empty;
    QPointer<QWidget> failure;
};
