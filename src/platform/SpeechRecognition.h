#pragma once
#include "SpeechVocabulary.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct SpeechLocale
{
    QString localeId;
    QString name;
};

struct SpeechListenOptions
{
    bool partialResults = true;
    // A run ends at the latest after this much audio.
    int listenForMs = 10000;
    // A run ends after this much silence once speech was heard.
    int pauseForMs = 1400;
    // Empty: the service's default locale.
    QString localeId;
    // What to listen for first (patient names, numbers); null: any speech alike.
    std::shared_ptr<const SpeechVocabulary> vocabulary;
};

// Turns speech into text, one listening run at a time.
//
// Every callback runs later on the UI thread, never inside the call that was given it.
// Signals carry the run they belong to (the id listen() answered), so several users of
// the one service can tell their runs apart. The order within one run:
//   statusChanged "listening", then the listen() callback with started = true;
//   result(words, false) for each change of the partial words (when asked for);
//   at the end: result(words, true) when words were recognised, statusChanged
//   "notListening", statusChanged "done", and, for a run that failed, error(message) last.
// A run that could not start reports only through its listen() callback.
// Error messages: "error_speech_timeout" (nothing was said before the limit),
// "error_no_match" (speech was heard, no words came of it), "error_audio" (the input failed).
// A run ends by the pause rule, the time limit, the end of its input, stop(), or a new listen().
class SpeechRecognition : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    using InitDone = std::function<void(bool available)>;
    using Started = std::function<void(bool started, const QString &error)>;
    using Stopped = std::function<void()>;

    // Prepares recognition (model, input); answers true when it can be used.
    virtual void initialize(InitDone done) = 0;
    // The last initialize() succeeded.
    virtual bool isAvailable() const = 0;
    // In the service's order; empty before a successful initialize().
    virtual QList<SpeechLocale> locales() const = 0;
    // Ends the run in progress, if any, and starts a new one. Answers the new run's id (never 0).
    virtual quint64 listen(const SpeechListenOptions &options, Started started) = 0;
    // Ends the run in progress; `stopped` runs after its "done" (or at once when none runs).
    virtual void stop(Stopped stopped = {}) = 0;
    // The run in progress, 0 when none.
    virtual quint64 currentRun() const = 0;
    // What the next runs will be asked to listen for, handed over when it changes (the clinic's
    // patients), so the service can make ready for it in the background, not while a user
    // waits at the next listen(). A service that needs no such work ignores it.
    virtual void prepare(std::shared_ptr<const SpeechVocabulary> vocabulary) { Q_UNUSED(vocabulary); }

    static inline const QString statusListening = QStringLiteral("listening");
    static inline const QString statusNotListening = QStringLiteral("notListening");
    static inline const QString statusDone = QStringLiteral("done");
    static inline const QString errorSpeechTimeout = QStringLiteral("error_speech_timeout");
    static inline const QString errorNoMatch = QStringLiteral("error_no_match");
    static inline const QString errorAudio = QStringLiteral("error_audio");

signals:
    void statusChanged(quint64 run, const QString &status);
    void result(quint64 run, const QString &words, bool isFinal);
    void error(quint64 run, const QString &message);
};
