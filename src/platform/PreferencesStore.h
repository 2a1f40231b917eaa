#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

// A key-value store that survives restarts. Values keep their JSON type
// (a bool reads back as a bool in the next process).
class PreferencesStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QVariant value(const QString &key) const = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual bool setValue(const QString &key, const QVariant &value) = 0;
    virtual bool remove(const QString &key) = 0;
    virtual bool clear() = 0;

    QString string(const QString &key) const;
    bool boolean(const QString &key, bool fallback = false) const;
};

// One JSON file, rewritten atomically on every change.
class JsonFilePreferencesStore : public PreferencesStore
{
    Q_OBJECT
public:
    // path empty: HALVENOR_PREFERENCES_FILE, else preferences.json in the app's config folder.
    explicit JsonFilePreferencesStore(const QString &path = QString(), QObject *parent = nullptr);
    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;
    bool clear() override;
    QString filePath() const { return path; }

    static QString defaultPath();
    // What the file's text holds: its object, or nothing when it is not a JSON object.
    static QJsonObject fromFileText(const QByteArray &text);

private:
    bool save();
    QString path;
    QJsonObject values;
};
