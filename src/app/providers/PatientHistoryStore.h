#pragma once
// A patient's past consultations as the server's history lists them, read for the screen
// that owns the store.

#include "providers/Remote.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class PatientHistoryStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString failureText = QStringLiteral("The past consultations could not be loaded.");
    using QObject::QObject;

    // The entries in the server's order; a failed read keeps what an earlier one brought.
    const Remote<QList<QJsonObject>> &history() const { return remote; }

    // The newest call decides; an older reply that lands later is dropped.
    QCoro::Task<> load(QString patientId);

signals:
    void changed();

private:
    Remote<QList<QJsonObject>> remote;
    RequestTicket ticket;
};
