#pragma once

#include "providers/Remote.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The reads of the diagnose search: the symptom dictionary and the cured cases of a symptom.
// One per screen, so each opening starts afresh. Overlapping searches: the newest decides
// and ends the spinner; a failed search is a failure, not "no cases".
class DiagnoseStore : public QObject
{
    Q_OBJECT
public:
    using Records = QList<QJsonObject>;

    explicit DiagnoseStore(QObject *parent = nullptr);

    const Remote<Records> &symptoms() const { return symptomList; }
    const Remote<Records> &results() const { return cured; }
    // At least one search was started.
    bool hasSearched() const { return searched; }

    QCoro::Task<> loadSymptoms();
    // The typed text trimmed (blank counts as none) and the chosen symptom's id.
    QCoro::Task<> search(const QString &text, const std::optional<QString> &symptomId);

    // The id of a symptom map in its text form; none when it has no usable id.
    static std::optional<QString> symptomIdOf(const QJsonObject &symptom);

    static inline const QString symptomsFailed = QStringLiteral("Could not load the symptoms. Check the connection and try again.");
    static inline const QString searchFailed = QStringLiteral("Could not search the cases. Check the connection and try again.");

signals:
    void changed();

private:
    Remote<Records> symptomList;
    Remote<Records> cured;
    RequestTicket searches;
    bool searched = false;
};
