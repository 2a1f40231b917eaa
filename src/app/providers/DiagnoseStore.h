#pragma once

#include "models/CuredCase.h"
#include "models/Symptom.h"
#include "providers/Store.h"

#include <QList>
#include <QString>

#include <optional>

// The reads of the diagnose search: the symptom dictionary and the cured cases of a symptom.
// One per screen, so each opening starts afresh. Overlapping reads of either: the newest
// decides and ends the spinner; a failed search is a failure, not "no cases".
class DiagnoseStore : public Store
{
    Q_OBJECT
public:
    explicit DiagnoseStore(ClinicProvider *clinic, QObject *parent = nullptr);

    const Remote<QList<Symptom>> &symptoms() const { return symptomList; }
    const Remote<QList<CuredPatient>> &results() const { return cured; }
    // At least one search was started.
    bool hasSearched() const { return searched; }

    QCoro::Task<> loadSymptoms();
    // The typed text trimmed (blank counts as none) and the chosen symptom's id.
    QCoro::Task<> search(const QString &text, const std::optional<QString> &symptomId);

    // The id of a symptom in its text form; none when it has no usable id.
    static std::optional<QString> symptomIdOf(const Symptom &symptom);

    static inline const QString symptomsFailed = QStringLiteral("Could not load the symptoms. Check the connection and try again.");
    static inline const QString searchFailed = QStringLiteral("Could not search the cases. Check the connection and try again.");

protected:
    void onSignedOut() override { searched = false; }

private:
    Remote<QList<Symptom>> symptomList;
    Remote<QList<CuredPatient>> cured;
    RequestTicket symptomReads;
    RequestTicket searches;
    bool searched = false;
};
