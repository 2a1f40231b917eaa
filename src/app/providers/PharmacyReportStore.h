#pragma once
// The pharmacy report of one branch over a range of days, read for the screen that owns
// the store.

#include "providers/Remote.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

class PharmacyReportStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString failureText = QStringLiteral("The pharmacy report could not be loaded.");
    using QObject::QObject;

    // The whole reply; a failed read keeps what an earlier one brought and says so.
    const Remote<QJsonObject> &report() const { return remote; }

    // Days as "yyyy-MM-dd", sent as given. The newest call decides.
    QCoro::Task<> load(QString branchId, QString fromDate, QString toDate);

signals:
    void changed();

private:
    Remote<QJsonObject> remote;
    RequestTicket ticket;
};
