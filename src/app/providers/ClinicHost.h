#pragma once
// What the clinic state needs of the machine it runs on: the preferences store, a player for
// the alarm sound and the temporary folder. The domain declares them; the app implements them
// over its platform plug-ins (PluginClinicHost), and a test may give its own.

#include <QString>
#include <QVariant>

// A key-value store that survives restarts; values keep their JSON type (a bool reads back
// as a bool in the next process). The writes answer false when the store could not be written.
class PreferencesAccess
{
public:
    virtual ~PreferencesAccess() = default;
    virtual QVariant value(const QString &key) const = 0;
    virtual bool setValue(const QString &key, const QVariant &value) = 0;
    virtual bool remove(const QString &key) = 0;
    virtual bool clear() = 0;
    // The value when it is text, else the empty text.
    QString string(const QString &key) const
    {
        const QVariant v = value(key);
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    }
};

class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Plays the file from its beginning; a failure may throw std::exception (it is logged).
    virtual void play(const QString &filePath) = 0;
};

class FolderLocator
{
public:
    virtual ~FolderLocator() = default;
    virtual QString temporaryDirectory() const = 0;
};

// Each answer may be null (no such service on this machine); the clinic state then does
// without it and logs why. The host outlives the clinic state.
class ClinicHost
{
public:
    virtual ~ClinicHost() = default;
    virtual PreferencesAccess *preferences() = 0;
    virtual SoundPlayer *soundPlayer() = 0;
    virtual FolderLocator *folders() = 0;
};
