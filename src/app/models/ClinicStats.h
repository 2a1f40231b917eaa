#pragma once
// The branch's figures of the day (/stats "stats").

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Each figure is none when the reply leaves it out (missing or null) or gives it in the wrong
// type (a text, a fraction where a count belongs): what was held for it stands.
struct ClinicStats
{
    // "total_patients", else "total_patients_count", else "patients_count": the first given.
    std::optional<int> totalPatients;
    std::optional<int> todaysVisits;   // "todays_visits"
    std::optional<int> waitingInQueue; // "waiting_in_queue"
    std::optional<int> consultedToday; // "consulted_today"
    std::optional<double> cashCollection;   // "cash_collection", a finite number
    std::optional<double> onlineCollection; // "online_collection"
    QStringList wrongTyped; // the keys given in the wrong type, for the log

    // The value must be a JSON object; nullopt otherwise (no figures at all, never zeros).
    static std::optional<ClinicStats> fromJson(const QJsonValue &stats, QString *error = nullptr);
};
