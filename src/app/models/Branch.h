#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct Branch;
using BranchPtr = std::shared_ptr<Branch>;

// A clinic branch.
struct Branch
{
    QString id;
    QString name;
    QString address;

    // The branch the clinic state starts with: id "1", "Fernwick Clinic", the home city.
    static BranchPtr builtInDefault();

    // One entry of the /init "branches" list: "id" id text, "name" required text,
    // "address" text (default the home city). nullopt when unreadable.
    static std::optional<BranchPtr> fromJson(const QJsonValue &entry, QString *error = nullptr);
    // The whole list; one unreadable entry (or a value that is no array) gives nullopt.
    static std::optional<QList<BranchPtr>> listFromJson(const QJsonValue &array, QString *error = nullptr);

    // The saved "active_branch" preference read back: "id" in its text form ("1" when
    // missing), "name" and "address" texts (empty when missing). nullopt when it is no
    // object or the name or address is not text.
    static std::optional<BranchPtr> fromPreferenceJson(const QJsonValue &saved, QString *error = nullptr);

    // {"id", "name", "address"}; QJsonObject sorts its keys, so the saved preference
    // uses toJsonText, which keeps this order.
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
};
