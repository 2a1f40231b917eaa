#pragma once
// A patient's past consultations as the server's history lists them, read once for the
// screen that owns the store.

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class PatientHistoryStore : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Loading, Ok, Failed };
    using QObject::QObject;

    State state() const { return current; }
    bool isLoading() const { return current == State::Loading; }
    bool isFailed() const { return current == State::Failed; }
    // The entries of the last read that succeeded, in the server's order.
    const QList<QJsonObject> &entries() const { return list; }

    // The newest call decides; an older reply that lands later is dropped.
    QCoro::Task<> load(QString patientId);

signals:
    void changed();

private:
    State current = State::Idle;
    QList<QJsonObject> list;
    quint64 latest = 0;
};
