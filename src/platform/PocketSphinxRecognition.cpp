/*
 * Runs speech recognition on a separate thread. RecognitionWorker owns the decoder and the current
 * audio source there, while PocketSphinxRecognition, on the creating thread, turns its calls into
 * queued invocations on the worker and turns the worker's queued signals back into callbacks and
 * signals. listen() numbers the runs: the front keeps activeRun and the callbacks waiting per run,
 * and the worker keeps its own run id. The model loads lazily, when initialize() or prepare()
 * starts the thread and queues a load, and initialize() callbacks wait for onLoaded.
 */
#include "PocketSphinxRecognition.h"

#include "MediaLibrary.h"

#include <QCoreApplication>
#include "LogCategory.h"
#include <QPointer>

HALVENOR_LOG_CATEGORY(lcSpeech, "halvenor.platform.speech")

// Lives on the decoding thread: the decoder, the audio source of the run in progress.
class RecognitionWorker : public QObject
{
    Q_OBJECT
public:
    RecognitionWorker(PcmSourceFactory sources, QString modelDir) : sources(std::move(sources)), modelDir(std::move(modelDir)) {}

    // Runs on the decoding thread; the loaded signal reaches onLoaded through a queued connection.
    void load()
    {
        QString error;
        const bool ok = decoder.load(modelDir, &error);
        emit loaded(ok, error);
    }

    void startRun(quint64 id, const SpeechListenOptions &options)
    {
        // Any run still going is ended as Stopped first, so an older run's source never overlaps
        // the new one.
        endRun(SpeechDecoder::End::Stopped);
        QString error;
        // An empty factory or a null source refuses the run before the decoder is touched.
        std::unique_ptr<PcmSource> made = sources ? sources() : nullptr;
        if (!made) {
            emit runRefused(id, QStringLiteral("no audio source"));
            return;
        }
        decoder.setVocabulary(options.vocabulary);
        if (!decoder.begin(options.listenForMs, options.pauseForMs)) {
            emit runRefused(id, QStringLiteral("the decoder could not start"));
            return;
        }
        connect(made.get(), &PcmSource::samples, this, &RecognitionWorker::onSamples);
        connect(made.get(), &PcmSource::finished, this, [this] { endRun(SpeechDecoder::End::Input); });
        connect(made.get(), &PcmSource::failed, this, [this](const QString &reason) { endRun(SpeechDecoder::End::Failed, reason); });
        // If the source cannot start, the decoder has already begun, so finish() closes that
        // half-started decode; made is destroyed on return.
        if (!made->start(&error)) {
            decoder.finish();
            emit runRefused(id, error);
            return;
        }
        // Ownership moves from the unique_ptr to the raw pointer; endRun() later releases it with
        // deleteLater().
        source = made.release();
        run = id;
        partials = options.partialResults;
        emit runStarted(id);
    }

    void stopRun(quint64 id)
    {
        // A stop for a run that has already ended or been replaced does not match run and is
        // ignored.
        if (id == run)
            endRun(SpeechDecoder::End::Stopped);
    }

    // Builds the grammar now, or once the run in progress has ended; only the newest counts.
    void prepare(std::shared_ptr<const SpeechVocabulary> vocabulary)
    {
        // Without a loaded model, the vocabulary is dropped.
        if (!decoder.isLoaded())
            return;
        // While a run decodes, the vocabulary is only stored, and a later call replaces it;
        // endRun() queues the newest one.
        if (run) {
            pending = std::move(vocabulary);
            return;
        }
        pending.reset();
        decoder.prepare(std::move(vocabulary));
    }

    void shutdown()
    {
        endRun(SpeechDecoder::End::Stopped);
        // The sources of ended runs go before the thread does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

signals:
    void loaded(bool ok, const QString &error);
    void runStarted(quint64 run);
    void runRefused(quint64 run, const QString &reason);
    void partial(quint64 run, const QString &words);
    void runEnded(quint64 run, const QString &words, int end, bool speechHeard, const QString &reason);

private:
    void onSamples(const QByteArray &pcm)
    {
        if (!run)
            return;
        const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
        // PcmSource delivers whole samples, so bytes / 2 is the sample count; for example, 3200
        // bytes feed 1600 samples.
        const SpeechDecoder::Progress progress = decoder.feed(samples, pcm.size() / 2);
        if (progress.partialChanged && partials)
            emit partial(run, progress.partial);
        if (progress.end == SpeechDecoder::End::Failed)
            endRun(progress.end, QStringLiteral("the decoder refused the audio"));
        else if (progress.end != SpeechDecoder::End::None)
            endRun(progress.end);
    }

    void endRun(SpeechDecoder::End end, const QString &reason = QString())
    {
        if (!run)
            return;
        const quint64 id = run;
        // run is cleared first, so a second endRun() during this one returns at the check above.
        run = 0;
        // This may run inside one of the source's own signals: it goes once that returns.
        source->disconnect(this);
        source->deleteLater();
        source = nullptr;
        // finish() gives the words of the whole run; speechHeard() is read after it.
        const QString words = decoder.finish();
        emit runEnded(id, words, int(end), decoder.speechHeard(), reason);
        // The stored vocabulary is built on a later event rather than inside this call, which may
        // still be inside the source's signal.
        if (pending)
            QMetaObject::invokeMethod(this, [this, v = std::exchange(pending, {})] { prepare(v); }, Qt::QueuedConnection);
    }

    PcmSourceFactory sources;
    QString modelDir;
    SpeechDecoder decoder;
    PcmSource *source = nullptr;
    quint64 run = 0;
    bool partials = true;
    std::shared_ptr<const SpeechVocabulary> pending; // handed over while a run went on
};

PocketSphinxRecognition::Setup PocketSphinxRecognition::systemSetup()
{
    return Setup{MediaLibrary::microphone, MediaLibrary::inputPresent, SpeechDecoder::defaultModelDir()};
}

PocketSphinxRecognition::PocketSphinxRecognition(Setup s, QObject *parent) : SpeechRecognition(parent), setup(std::move(s))
{
    thread.setObjectName(QStringLiteral("speech"));
    worker = new RecognitionWorker(setup.sources, setup.modelDir);
    worker->moveToThread(&thread);
    // Every worker signal is queued across the threads, so these handlers run on this object's
    // thread.
    connect(worker, &RecognitionWorker::loaded, this, &PocketSphinxRecognition::onLoaded, Qt::QueuedConnection);
    connect(worker, &RecognitionWorker::runStarted, this, &PocketSphinxRecognition::onRunStarted, Qt::QueuedConnection);
    connect(worker, &RecognitionWorker::runRefused, this, &PocketSphinxRecognition::onRunRefused, Qt::QueuedConnection);
    // Partial words reach the caller as non-final results.
    connect(worker, &RecognitionWorker::partial, this, [this](quint64 run, const QString &words) { emit result(run, words, false); },
            Qt::QueuedConnection);
    connect(worker, &RecognitionWorker::runEnded, this, &PocketSphinxRecognition::onRunEnded, Qt::QueuedConnection);
}

PocketSphinxRecognition::~PocketSphinxRecognition()
{
    // The thread runs only once a load has begun. shutdown() blocks until the worker has ended its
    // run and deleted ended sources, and the thread stops before the worker is deleted from here.
    if (thread.isRunning()) {
        QMetaObject::invokeMethod(worker, &RecognitionWorker::shutdown, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    delete worker;
}

void PocketSphinxRecognition::later(std::function<void()> step)
{
    // Callbacks never run inside the call that asked for them, even when the answer is already
    // known.
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void PocketSphinxRecognition::initialize(InitDone done)
{
    if (loaded) {
        // After loading, the input check runs again on every call.
        available = !setup.inputPresent || setup.inputPresent();
        const bool answer = available;
        later([done, answer] { if (done) done(answer); });
        return;
    }
    // initializeAsked lets onLoaded() set available and answer the waiters.
    initializeAsked = true;
    if (done)
        initWaiters.append(std::move(done));
    // A load already in progress will answer every waiter.
    if (loading)
        return;
    if (!SpeechDecoder::modelInstalledIn(setup.modelDir)) {
        qCWarning(lcSpeech) << "No speech model in" << setup.modelDir;
        // With no model, the failure reaches onLoaded() on a later event; setting loading
        // meanwhile makes further calls only queue their callbacks.
        later([this] { onLoaded(false, QString()); });
        loading = true;
        return;
    }
    startLoading();
}

void PocketSphinxRecognition::startLoading()
{
    loading = true;
    if (!thread.isRunning())
        thread.start();
    QMetaObject::invokeMethod(worker, &RecognitionWorker::load, Qt::QueuedConnection);
}

void PocketSphinxRecognition::prepare(std::shared_ptr<const SpeechVocabulary> vocabulary)
{
    if (!loaded && !loading) {
        // Without a model nothing is made ready, and a load that failed is not tried again
        // here; initialize() says so when it is asked.
        if (loadFailed || !SpeechDecoder::modelInstalledIn(setup.modelDir))
            return;
        startLoading();
    }
    // Queued behind the load, so it builds on the loaded decoder.
    QMetaObject::invokeMethod(worker, [w = worker, vocabulary = std::move(vocabulary)] { w->prepare(vocabulary); },
                              Qt::QueuedConnection);
}

void PocketSphinxRecognition::onLoaded(bool ok, const QString &error)
{
    loading = false;
    loaded = ok;
    // loadFailed keeps prepare() from starting another load, while initialize() does not check it
    // and will try again.
    loadFailed = !ok;
    if (!ok && !error.isEmpty())
        qCWarning(lcSpeech).noquote() << "Speech model not loaded:" << error;
    // A load that prepare() started asks for no input until initialize() does.
    if (!initializeAsked)
        return;
    available = ok && (!setup.inputPresent || setup.inputPresent());
    if (ok && !available)
        qCWarning(lcSpeech) << "No audio input device: speech recognition is unavailable";
    // Waiters are taken out before being called, so a callback that calls initialize() again
    // appends to a fresh list.
    const QList<InitDone> waiters = std::exchange(initWaiters, {});
    for (const InitDone &done : waiters)
        done(available);
}

QList<SpeechLocale> PocketSphinxRecognition::locales() const
{
    // There is a single locale, and none before the model loads.
    if (!loaded)
        return {};
    return {SpeechLocale{localeId, QStringLiteral("English (United States)")}};
}

quint64 PocketSphinxRecognition::listen(const SpeechListenOptions &options, Started started)
{
    // Ids start at 1 and grow with every call, refused ones included, so 0 means no run.
    const quint64 id = ++lastRun;
    if (!loaded) {
        // If the model is not loaded, the run is refused on a later event with errorNotReady, and
        // no status or end is recorded.
        later([started] { if (started) started(false, errorNotReady); });
        return id;
    }
    // The run in progress ends first; the worker handles the two in this order.
    if (activeRun)
        QMetaObject::invokeMethod(worker, [w = worker, old = activeRun] { w->stopRun(old); }, Qt::QueuedConnection);
    activeRun = id;
    if (started)
        startWaiters.insert(id, std::move(started));
    // Each listen() drops the end recorded 16 ids back, which bounds the size of ends; for
    // example, run 20 removes run 4.
    ends.remove(id - 16);
    // options is copied into the lambda because it crosses to the decoding thread.
    QMetaObject::invokeMethod(worker, [w = worker, id, options] { w->startRun(id, options); }, Qt::QueuedConnection);
    return id;
}

void PocketSphinxRecognition::stop(Stopped stopped)
{
    // With no active run, the callback still comes on a later event.
    if (!activeRun) {
        later([stopped] { if (stopped) stopped(); });
        return;
    }
    if (stopped)
        stopWaiters[activeRun].append(std::move(stopped));
    QMetaObject::invokeMethod(worker, [w = worker, id = activeRun] { w->stopRun(id); }, Qt::QueuedConnection);
}

void PocketSphinxRecognition::onRunStarted(quint64 run)
{
    emit statusChanged(run, statusListening);
    // take() removes the callback, so it runs once.
    if (Started started = startWaiters.take(run))
        started(true, QString());
}

void PocketSphinxRecognition::onRunRefused(quint64 run, const QString &reason)
{
    qCWarning(lcSpeech).noquote() << "Listening could not start:" << reason;
    // activeRun is cleared only if no newer listen() has replaced this run.
    if (activeRun == run)
        activeRun = 0;
    ends.insert(run, SpeechDecoder::End::Failed);
    const QList<Stopped> stoppers = stopWaiters.take(run);
    if (Started started = startWaiters.take(run))
        started(false, errorAudio);
    for (const Stopped &stopped : stoppers)
        stopped();
}

void PocketSphinxRecognition::onRunEnded(quint64 run, const QString &words, int endValue, bool speechHeard, const QString &reason)
{
    const auto end = SpeechDecoder::End(endValue);
    if (activeRun == run)
        activeRun = 0;
    ends.insert(run, end);
    const QList<Stopped> stoppers = stopWaiters.take(run);

    QString failure;
    if (end == SpeechDecoder::End::Failed) {
        qCWarning(lcSpeech).noquote() << "Audio input failed:" << reason;
        failure = errorAudio;
    } else if (end != SpeechDecoder::End::Stopped && words.isEmpty()) {
        // A run that ended on its own with no words gets errorNoMatch if speech was heard and
        // errorSpeechTimeout if not; a run ended by stop() gets no error.
        failure = speechHeard ? errorNoMatch : errorSpeechTimeout;
    }
    // Whoever listens may start the next run from these: nothing below reads state after them.
    QPointer<PocketSphinxRecognition> self(this);
    if (!words.isEmpty())
        emit result(run, words, true);
    // Each emit may delete this object, and the QPointer check keeps the next emit from touching
    // it.
    if (self)
        emit statusChanged(run, statusNotListening);
    if (self)
        emit statusChanged(run, statusDone);
    if (self && !failure.isEmpty())
        emit error(run, failure);
    // stoppers is a local list taken out earlier, so running the callbacks reads no member.
    for (const Stopped &stopped : stoppers)
        stopped();
}

#include "PocketSphinxRecognition.moc"
