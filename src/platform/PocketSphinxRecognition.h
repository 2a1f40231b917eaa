#pragma once
#include "PcmSource.h"
#include "SpeechDecoder.h"
#include "SpeechRecognition.h"

#include <QHash>
#include <QThread>

class RecognitionWorker;

// Speech recognition with pocketsphinx's English model. The model loads and the audio is
// decoded on a thread of its own; this object, its signals and callbacks stay on the
// thread that made it. The audio comes from a PcmSource made by `sources` on the decoding
// thread: the microphone by default, a file in tests.
class PocketSphinxRecognition : public SpeechRecognition
{
    Q_OBJECT
public:
    struct Setup
    {
        PcmSourceFactory sources;
        // Whether `sources` has an input to give at all.
        std::function<bool()> inputPresent;
        QString modelDir;
    };
    // The microphone and the installed model.
    static Setup systemSetup();

    explicit PocketSphinxRecognition(Setup setup = systemSetup(), QObject *parent = nullptr);
    ~PocketSphinxRecognition() override;

    void initialize(InitDone done) override;
    bool isAvailable() const override { return available; }
    QList<SpeechLocale> locales() const override;
    quint64 listen(const SpeechListenOptions &options, Started started) override;
    void stop(Stopped stopped = {}) override;
    quint64 currentRun() const override { return activeRun; }
    // Loads the model if it is installed and not loaded yet, and builds the vocabulary's grammar
    // on the decoding thread, after the run in progress if one is.
    void prepare(std::shared_ptr<const SpeechVocabulary> vocabulary) override;

    // How the given run ended (None while it runs or when unknown); for logs and tests.
    SpeechDecoder::End endOf(quint64 run) const { return ends.value(run, SpeechDecoder::End::None); }

    static inline const QString localeId = QStringLiteral("en_US");
    static inline const QString errorNotReady = QStringLiteral("error_not_ready");

private:
    void startLoading();
    void onLoaded(bool ok, const QString &error);
    void onRunStarted(quint64 run);
    void onRunRefused(quint64 run, const QString &reason);
    void onRunEnded(quint64 run, const QString &words, int end, bool speechHeard, const QString &reason);
    void later(std::function<void()> step);

    Setup setup;
    QThread thread;
    RecognitionWorker *worker = nullptr;
    bool loading = false;
    bool loaded = false;
    bool available = false;
    bool initializeAsked = false;
    bool loadFailed = false;
    QList<InitDone> initWaiters;
    quint64 lastRun = 0;
    quint64 activeRun = 0;
    QHash<quint64, Started> startWaiters;
    QHash<quint64, QList<Stopped>> stopWaiters;
    QHash<quint64, SpeechDecoder::End> ends;
};
