#pragma once
// The signed-in user, as the sign-in reply's "user" object describes them.

#include <QJsonObject>
#include <QString>

#include <optional>

struct SignedInUser
{
    std::optional<QString> id; // "id" in its text form; none when missing or blank
    QString name;              // empty when missing or not text
    QString email;
    QString role;                    // the account's role: see roleOf()
    std::optional<QString> branchId; // "branch_id" in its text form
    std::optional<QString> qualification;      // text only, none when empty
    std::optional<QString> registrationNumber; // "registration_number", text only, none when empty
    QJsonObject raw;                           // held and saved unchanged

    // Never fails: every key is optional.
    static SignedInUser fromJson(const QJsonObject &user);
    // "role" in its text form, trimmed and lower-cased; "doctor" when missing or blank.
    static QString roleOf(const QJsonObject &user);
};
