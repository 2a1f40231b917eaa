#include "PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>

QString PreferencesStore::string(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool PreferencesStore::boolean(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

QString JsonFilePreferencesStore::defaultPath()
{
    const QString fromEnv = qEnvironmentVariable("HALVENOR_PREFERENCES_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(QStringLiteral("preferences.json"));
}

namespace {
// The file holds the signed-in staff member's name, e-mail and mobile: for its owner only.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

JsonFilePreferencesStore::JsonFilePreferencesStore(const QString &path_, QObject *parent)
    : PreferencesStore(parent), path(path_.isEmpty() ? defaultPath() : path_)
{
    QFile file(path);
    // A file an earlier version left readable to everyone is closed off before it is read.
    if (file.exists() && (file.permissions() & others))
        file.setPermissions(ownerOnly);
    if (file.open(QIODevice::ReadOnly))
        values = fromFileText(file.readAll());
}

QJsonObject JsonFilePreferencesStore::fromFileText(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    // An unreadable file starts empty rather than failing the app.
    return doc.isObject() ? doc.object() : QJsonObject();
}

QVariant JsonFilePreferencesStore::value(const QString &key) const
{
    return values.contains(key) ? values.value(key).toVariant() : QVariant();
}

bool JsonFilePreferencesStore::contains(const QString &key) const { return values.contains(key); }

bool JsonFilePreferencesStore::setValue(const QString &key, const QVariant &value)
{
    values.insert(key, QJsonValue::fromVariant(value));
    return save();
}

bool JsonFilePreferencesStore::remove(const QString &key)
{
    values.remove(key);
    return save();
}

bool JsonFilePreferencesStore::clear()
{
    values = QJsonObject();
    return save();
}

bool JsonFilePreferencesStore::save()
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before a byte is written: the new file takes the place of the old one with these.
    if (!file.setPermissions(ownerOnly)) {
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    return file.commit();
}
