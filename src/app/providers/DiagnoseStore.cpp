#include "providers/DiagnoseStore.h"

#include "services/ApiService.h"

#include <QPointer>

DiagnoseStore::DiagnoseStore(QObject *parent) : QObject(parent) {}

std::optional<QString> DiagnoseStore::symptomIdOf(const QJsonObject &symptom)
{
    const QJsonValue id = symptom.value(QStringLiteral("id"));
    if (id.isDouble()) {
        const double v = id.toDouble();
        if (v == double(qint64(v)))
            return QString::number(qint64(v));
        return QString::number(v);
    }
    if (id.isString() && !id.toString().trimmed().isEmpty())
        return id.toString().trimmed();
    return std::nullopt;
}

QCoro::Task<> DiagnoseStore::loadSymptoms()
{
    QPointer<DiagnoseStore> self(this);
    symptomList.startLoading();
    emit changed();
    auto request = ApiService::listSymptoms();
    const ReadResult<Records> answer = co_await std::move(request);
    if (!self)
        co_return;
    if (answer)
        symptomList.succeed(*answer);
    else
        symptomList.fail(answer.error.isEmpty() ? symptomsFailed : answer.error);
    emit changed();
}

QCoro::Task<> DiagnoseStore::search(const QString &text, const std::optional<QString> &symptomId)
{
    QPointer<DiagnoseStore> self(this);
    const RequestTicket::Stamp stamp = searches.take();
    searched = true;
    cured.startLoading();
    emit changed();
    const QString trimmed = text.trimmed();
    const std::optional<QString> searchText = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    auto request = ApiService::getCuredPatients(searchText, symptomId);
    const std::optional<Records> answer = co_await std::move(request);
    if (!self || !stamp.isCurrent())
        co_return;
    if (answer)
        cured.succeed(*answer);
    else
        cured.fail(searchFailed);
    emit changed();
}
