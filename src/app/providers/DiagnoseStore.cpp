/*
 * Holds two reads, the symptom dictionary and the cured-case search, each under its own ticket and
 * registered with dropsAtSignOut. Failures become screen text: the dictionary's through
 * readFailureText, the search's by passing searchFailed to load. symptomIdOf turns a symptom's raw
 * id into the text the search sends.
 */
#include "providers/DiagnoseStore.h"

#include "services/ApiService.h"

#include <QJsonValue>

namespace {

// A dictionary that could not be reached says symptomsFailed; any other failure says so with
// its own reason.
QCoro::Task<ReadResult<QList<Symptom>>> dictionary()
{
    auto request = ApiService::listSymptoms();
    ReadResult<QList<Symptom>> answer = co_await std::move(request);
    if (!answer)
        answer.error = readFailureText(QStringLiteral("Could not load the symptoms."), DiagnoseStore::symptomsFailed,
                                       answer.error);
    co_return answer;
}

} // namespace

DiagnoseStore::DiagnoseStore(ClinicProvider *clinic, QObject *parent) : Store(clinic, parent)
{
    dropsAtSignOut(symptomList, symptomReads);
    dropsAtSignOut(cured, searches);
}

std::optional<QString> DiagnoseStore::symptomIdOf(const Symptom &symptom)
{
    // Only a number or a text names a symptom; 4 is "4".
    const QJsonValue raw = symptom.raw.value(QStringLiteral("id"));
    const QString id = symptom.id.trimmed();
    // Example: raw 4 with id "4" gives "4". A raw null, bool or object gives none, as does an id
    // of only spaces.
    if ((!raw.isDouble() && !raw.isString()) || id.isEmpty())
        return std::nullopt;
    return id;
}

QCoro::Task<> DiagnoseStore::loadSymptoms()
{
    auto loading = load(symptomList, symptomReads, dictionary());
    co_await std::move(loading);
}

QCoro::Task<> DiagnoseStore::search(const QString &text, const std::optional<QString> &symptomId)
{
    // Set before the read starts, so hasSearched is true while loading and after a failure.
    searched = true;
    const QString trimmed = text.trimmed();
    // Example: "   " sends no text filter, so only the symptom id narrows the search.
    const std::optional<QString> searchText = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    auto loading = load(cured, searches, ApiService::getCuredPatients(searchText, symptomId), searchFailed);
    co_await std::move(loading);
}
