/*
 * Tests a PocketSphinx speech recogniser end to end, and the helpers around it: name
 * pronunciations, WAV header checks, capture-format conversion, the media library loader and
 * dictation into text widgets. The recogniser is fed generated WAV files instead of a microphone.
 * initTestCase makes the speech files with espeak-ng and sox in a temporary directory. It also
 * builds one shared recogniser whose source factory opens whatever file nextFile names, and routes
 * that recogniser's signals into per-run logs keyed by run id. Each test sets nextFile, starts a
 * run and waits on its log until the run reports done or is refused, then checks the order of
 * events and how the run ended.
 */
#include "engine/DictationEvent.h"
#include "platform/Dictation.h"
#include "platform/MediaLibrary.h"
#include "platform/NamePronunciation.h"
#include "platform/media/Microphone.h"
#include "platform/PcmSource.h"
#include "platform/PocketSphinxRecognition.h"
#include "platform/SpeechVocabulary.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

using End = SpeechDecoder::End;

// What one run reported, in order: "listening", "partial", "final", "notListening",
// "done", "error:<message>", and "started"/"refused:<error>" for the listen() callback.
struct RunLog
{
    // Filled in arrival order by the handlers connected in record() and by the listen() callback
    // in listenTo.
    QStringList events;
    QStringList words; // of partial and final results, in order
    bool stopped = false;

    // A refused run never reports "done", so both cases are needed for a wait on a refused run to
    // end.
    bool finished() const { return events.contains(QStringLiteral("done")) || refused(); }
    bool refused() const
    {
        // Matched by prefix because a refusal carries its error after the colon, e.g.
        // "refused:error_audio".
        return std::any_of(events.begin(), events.end(), [](const QString &e) { return e.startsWith(QLatin1String("refused")); });
    }
    // Position of the first matching event, or -1 when that event was never logged.
    int indexOf(const QString &e) const { return int(events.indexOf(e)); }
};

// Builds a 44-byte PCM WAV header: a RIFF chunk, a 16-byte fmt chunk and a data chunk header, all
// little-endian. dataBytes is written as given, so tests can declare sizes that differ from the
// bytes that follow. For 16 kHz mono 16-bit, the byte rate is 16000*1*16/8 = 32000 and the block
// align is 2.
QByteArray wavHeader(int rate, int channels, int bits, quint32 dataBytes)
{
    QByteArray h;
    auto put16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); h.append(b, 2); };
    auto put32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); h.append(b, 4); };
    h.append("RIFF");
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of fmt chunk and 8
    // of data chunk header make 36, plus the samples.
    put32(36 + dataBytes);
    h.append("WAVEfmt ");
    put32(16);
    // Format tag 1 marks integer PCM.
    put16(1);
    put16(quint16(channels));
    put32(quint32(rate));
    put32(quint32(rate * channels * bits / 8));
    put16(quint16(channels * bits / 8));
    put16(quint16(bits));
    h.append("data");
    put32(dataBytes);
    return h;
}

// Waits up to a minute. A timeout, a crash or a non-zero exit counts as failure. Only on failure
// is output written, with the tool name, its stderr and QProcess's error string, so output must
// point somewhere.
bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *output = program + QLatin1String(": ") + QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString();
        return false;
    }
    return true;
}

} // namespace

class SpeechRecognitionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString speech;    // a short request, then three seconds of silence
    QString longSpeech; // speech to the very end
    QString silence;
    QString narrowBand; // 8 kHz: not a format the recogniser takes

    // Read by the source factory in fileSetup each time the recogniser opens a source, so it must
    // be set before a run starts.
    QString nextFile;
    // Answer of the input-presence check in fileSetup; init sets it back to true before each test.
    bool inputPresent = true;
    std::unique_ptr<PocketSphinxRecognition> recognizer;
    // operator[] creates an empty log on first use, so looking up an id that never reported gives
    // an empty log rather than failing.
    QHash<quint64, RunLog> logs;

    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // Speaks text to a side file with espeak-ng, then has sox convert it to 16 kHz mono 16-bit.
    // pad, when given, goes to sox's pad effect as seconds of silence before and after. For
    // example, {"0.3", "3"} adds 0.3 s before and 3 s after the speech.
    void makeSpeech(const QString &text, const QString &target, const QStringList &pad)
    {
        QString error;
        const QString raw = target + QStringLiteral(".raw.wav");
        QVERIFY2(run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text}, &error), qPrintable(error));
        // Repeatable (-R): sox seeds its dither anew each run otherwise, and the same words
        // would be heard differently from run to run.
        QStringList args{QStringLiteral("-R"), raw, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                         QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), target};
        if (!pad.isEmpty())
            args << QStringLiteral("pad") << pad;
        QVERIFY2(run(QStringLiteral("sox"), args, &error), qPrintable(error));
    }

    // Both lambdas capture this, so the setup is bound to this test object. A model directory that
    // does not exist gives a recogniser that cannot initialise.
    PocketSphinxRecognition::Setup fileSetup(const QString &modelDir = SpeechDecoder::defaultModelDir())
    {
        return PocketSphinxRecognition::Setup{[this]() -> std::unique_ptr<PcmSource> { return std::make_unique<WavFileSource>(nextFile); },
                                              [this] { return inputPresent; }, modelDir};
    }

    // All three signals land in one list per run id, so statuses, errors and result kinds
    // interleave in the order they arrive.
    void record(SpeechRecognition *r)
    {
        connect(r, &SpeechRecognition::statusChanged, this, [this](quint64 id, const QString &s) { logs[id].events << s; });
        connect(r, &SpeechRecognition::error, this, [this](quint64 id, const QString &m) { logs[id].events << QStringLiteral("error:") + m; });
        connect(r, &SpeechRecognition::result, this, [this](quint64 id, const QString &w, bool isFinal) {
            logs[id].events << (isFinal ? QStringLiteral("final") : QStringLiteral("partial"));
            logs[id].words << w;
        });
    }

    quint64 listenTo(const QString &file, SpeechListenOptions options = {})
    {
        nextFile = file;
        // The callback never runs inside listen(), so the id is known by then.
        auto id = std::make_shared<quint64>(0);
        *id = recognizer->listen(options, [this, id](bool started, const QString &error) {
            logs[*id].events << (started ? QStringLiteral("started") : QStringLiteral("refused:") + error);
        });
        return *id;
    }

    // Processes events for up to 30 s while waiting for the asynchronous answer; a timeout counts
    // as failure.
    bool initialize(SpeechRecognition *r)
    {
        std::optional<bool> answer;
        r->initialize([&answer](bool ok) { answer = ok; });
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 30000))
            return false;
        return *answer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Every recognition test depends on the model, so its absence stops the whole run here.
        QVERIFY2(SpeechDecoder::modelInstalledIn(SpeechDecoder::defaultModelDir()), "the pocketsphinx-en-us package is missing (scripts/setup)");
        speech = path("speech.wav");
        // The 3 s of trailing silence lets the pause rule end a run before the file runs out.
        makeSpeech(QStringLiteral("find the patient named Ramesh Kumar"), speech, {QStringLiteral("0.3"), QStringLiteral("3")});
        longSpeech = path("long.wav");
        // No padding: the file ends while words are still being spoken.
        makeSpeech(QStringLiteral("the patient came back after two weeks with a mild cough and a headache that started on monday"),
                   longSpeech, {});
        silence = path("silence.wav");
        QString error;
        // sox's null input trimmed to 0–3 s gives three seconds of digital silence in the
        // recogniser's format.
        QVERIFY2(run(QStringLiteral("sox"), {"-n", "-r", "16000", "-c", "1", "-b", "16", silence, "trim", "0", "3"}, &error), qPrintable(error));
        narrowBand = path("narrow.wav");
        // The same request resampled to 8 kHz, which a run cannot start from.
        QVERIFY2(run(QStringLiteral("sox"), {speech, "-r", "8000", narrowBand}, &error), qPrintable(error));

        recognizer = std::make_unique<PocketSphinxRecognition>(fileSetup());
        record(recognizer.get());
        // If initTestCase fails, Qt Test runs none of the tests, so later tests can rely on an
        // initialised recogniser.
        QVERIFY(initialize(recognizer.get()));
    }

    void cleanupTestCase() { recognizer.reset(); }

    // Runs before each test, so no test sees the previous one's events or a missing input.
    void init()
    {
        logs.clear();
        inputPresent = true;
    }

    void aRequestEndsByThePauseRule()
    {
        QCOMPARE(recognizer->locales().size(), 1);
        QCOMPARE(recognizer->locales().first().localeId, QStringLiteral("en_US"));

        const quint64 id = listenTo(speech);
        // Zero means no run, which is what currentRun() reports once a run is over.
        QVERIFY(id != 0);
        QCOMPARE(recognizer->currentRun(), id);
        QTRY_VERIFY_WITH_TIMEOUT(logs[id].finished(), 60000);
        const RunLog &log = logs[id];

        // The "listening" status arrives before the listen() callback reports "started".
        QCOMPARE(log.events.first(), QStringLiteral("listening"));
        QCOMPARE(log.events.at(1), QStringLiteral("started"));
        QVERIFY2(log.events.contains("partial"), qPrintable(log.events.join(',')));
        QVERIFY(log.indexOf("partial") < log.indexOf("final"));
        // The final result, then the two closing statuses, and nothing after them.
        QCOMPARE(log.events.mid(log.events.size() - 3), (QStringList{"final", "notListening", "done"}));
        QVERIFY(!log.words.last().isEmpty());
        // The trailing silence, not the end of the file, closed this run.
        QCOMPARE(recognizer->endOf(id), End::Pause);
        QCOMPARE(recognizer->currentRun(), quint64(0));
    }

    // The words of the one run that listens to `file`, ended by the pause rule.
    QString heard(const QString &file, const SpeechListenOptions &options)
    {
        const quint64 id = listenTo(file, options);
        if (!QTest::qWaitFor([&] { return logs[id].finished(); }, 60000) || !logs[id].events.contains("final"))
            return QStringLiteral("<no final result: %1>").arg(logs[id].events.join(','));
        return logs[id].words.last();
    }

    void aVocabularyHearsItsNamesAndNumbersAndHandsOtherSpeechOn()
    {
        auto clinic = std::make_shared<SpeechVocabulary>();
        clinic->phrases = {"Aarav Singh", "Priya Mehta", "Rahul Kulkarni", "Sunita Sharma", "Nikhil Pillai", "Asha Joshi"};
        // The numbers carry separators, yet the expected heard form below is plain digits, e.g.
        // "98-1234-5670" is heard as "9812345670".
        clinic->numbers = {"9876543210", "98-1234-5670"};
        SpeechListenOptions withClinic;
        withClinic.vocabulary = clinic;

        // The heard text drops the words around a name, such as "find patient", and gives spoken
        // digits as digits only.
        const struct {
            const char *said;
            const char *heard;
        } cases[] = {
            {"Sunita Sharma", "Sunita Sharma"},
            {"find patient Rahul Kulkarni", "Rahul Kulkarni"},
            {"nine eight seven six five four three two one zero", "9876543210"},
            {"mobile number nine eight one two three four five six seven zero", "9812345670"},
        };
        for (const auto &c : cases) {
            // One file is overwritten for each case.
            const QString file = path("said.wav");
            makeSpeech(QLatin1String(c.said), file, {QStringLiteral("0.3"), QStringLiteral("2")});
            QCOMPARE(heard(file, withClinic), QLatin1String(c.heard));
        }

        // Speech that is no name and no number is heard with the open model.
        const QString other = heard(speech, withClinic);
        // Accepts any text that is not one of the names and holds three lowercase letters in a
        // row; this checks only that ordinary words came out.
        QVERIFY2(!other.isEmpty() && !clinic->phrases.contains(other), qPrintable(other));
        QVERIFY2(other.contains(QRegularExpression(QStringLiteral("[a-z]{3}"))), qPrintable(other));

        // With no patients held, numbers are still heard as digits.
        SpeechListenOptions empty;
        empty.vocabulary = std::make_shared<SpeechVocabulary>();
        const QString file = path("digits.wav");
        makeSpeech(QStringLiteral("four five six seven"), file, {QStringLiteral("0.3"), QStringLiteral("2")});
        QCOMPARE(heard(file, empty), QStringLiteral("4567"));
    }

    // Each row names a word and one pronunciation that must be among the at most three returned.
    void namesOutsideTheDictionaryGetPronunciations_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("first");
        QTest::newRow("aa and a doubled consonant") << "aarav" << "AA R AH V";
        QTest::newRow("sh and a final a") << "sharma" << "SH AA R M AH";
        QTest::newRow("kh as k") << "nikhil" << "N IH K IH L";
    }

    void namesOutsideTheDictionaryGetPronunciations()
    {
        QFETCH(QString, word);
        QFETCH(QString, first);
        const QStringList all = NamePronunciation::of(word);
        QVERIFY(!all.isEmpty() && all.size() <= 3);
        QVERIFY2(all.contains(first), qPrintable(all.join(" | ")));
        // An empty name has no pronunciations. "Priya" gives the lowercase spoken form, and a name
        // with an accented letter such as "José" gives an empty one.
        QVERIFY(NamePronunciation::of(QString()).isEmpty());
        QCOMPARE(NamePronunciation::spokenForm(QStringLiteral("Priya")), QStringLiteral("priya"));
        QVERIFY(NamePronunciation::spokenForm(QStringLiteral("José")).isEmpty());
    }

    // Each row maps phones to the variant without a syllable-closing R, or to empty when no R
    // qualifies. In "SH AA R M AH", the R follows the vowel AA and precedes the consonant M, so it
    // goes, giving "SH AA M AH". In "V ER R AH N", ER becomes AH, but the R before AH stays.
    void anRClosingASyllableMayGoUnsaid_data()
    {
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("without");
        QTest::newRow("before a consonant") << "SH AA R M AH" << "SH AA M AH";
        QTest::newRow("er at the end") << "AY ER" << "AY AH";
        QTest::newRow("er before a consonant, r before a vowel") << "V ER R AH N" << "V AH R AH N";
        QTest::newRow("r starting a syllable stays") << "K AA R AH N" << "";
        QTest::newRow("r after a consonant stays") << "T R IH V EH D IY" << "";
        QTest::newRow("r first stays") << "R AW" << "";
        QTest::newRow("er before a vowel stays") << "ER IY K AH" << "";
    }

    void anRClosingASyllableMayGoUnsaid()
    {
        QFETCH(QString, phones);
        QFETCH(QString, without);
        QCOMPARE(NamePronunciation::withoutClosingR(phones), without);
    }

    void runsThatEndWithoutWordsReportTheirErrorLast()
    {
        // Three seconds of silence, cut at one second: nothing was said.
        SpeechListenOptions shortRun;
        shortRun.listenForMs = 1000;
        const quint64 quiet = listenTo(silence, shortRun);
        QTRY_VERIFY_WITH_TIMEOUT(logs[quiet].finished(), 30000);
        // With nothing heard there is no "final"; the error arrives after "done", as the last
        // event.
        QCOMPARE(logs[quiet].events, (QStringList{"listening", "started", "notListening", "done", "error:error_speech_timeout"}));
        // The 1000 ms limit was reached before the 3 s file ran out.
        QCOMPARE(recognizer->endOf(quiet), End::Limit);

        // A silent file that ends before the limit ends by its input, with the same error.
        const quint64 ended = listenTo(silence);
        // Waits on the error instead of finished(), because the error comes after "done" and
        // finished() would stop waiting one event early.
        QTRY_VERIFY_WITH_TIMEOUT(logs[ended].events.contains("error:error_speech_timeout"), 30000);
        QCOMPARE(recognizer->endOf(ended), End::Input);
    }

    void theLimitCutsSpeechShort()
    {
        SpeechListenOptions options;
        // 1.5 s falls in the middle of the long sentence, so the limit ends the run while speech
        // is going on.
        options.listenForMs = 1500;
        // With partial results off, no "partial" event may appear.
        options.partialResults = false;
        const quint64 id = listenTo(longSpeech, options);
        QTRY_VERIFY_WITH_TIMEOUT(logs[id].finished(), 30000);
        QCOMPARE(recognizer->endOf(id), End::Limit);
        QVERIFY(!logs[id].events.contains("partial"));
        // Speech was heard: either words came of it or the run says there was no match.
        QVERIFY2(logs[id].events.contains("final") || logs[id].events.last() == "error:error_no_match", qPrintable(logs[id].events.join(',')));
    }

    void stopEndsTheRunAndCompletesAfterItsDone()
    {
        SpeechListenOptions options;
        // Both limits at 60 s, so only stop() can end the run before the file does.
        options.pauseForMs = 60000;
        options.listenForMs = 60000;
        const quint64 id = listenTo(longSpeech, options);
        // Waits for "started" so that stop() hits a running run.
        QTRY_VERIFY_WITH_TIMEOUT(logs[id].events.contains("started"), 30000);
        bool stopped = false;
        recognizer->stop([&] {
            stopped = true;
            logs[id].events << QStringLiteral("stopped");
        });
        QVERIFY(!stopped); // never inside the call
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 30000);
        // The stop completion comes after the run's own "done".
        QVERIFY(logs[id].indexOf("done") < logs[id].indexOf("stopped"));
        // A stopped run reports no error, not even the speech timeout.
        QVERIFY(!logs[id].events.join(',').contains("error"));
        QCOMPARE(recognizer->endOf(id), End::Stopped);

        // With nothing running, stop completes later all the same.
        bool idle = false;
        recognizer->stop([&] { idle = true; });
        QVERIFY(!idle);
        QTRY_VERIFY(idle);
    }

    void aNewListenEndsTheRunningOne()
    {
        SpeechListenOptions options;
        // The 60 s pause keeps the first run open until the second listen() ends it.
        options.pauseForMs = 60000;
        const quint64 first = listenTo(longSpeech, options);
        const quint64 second = listenTo(speech);
        QVERIFY(second != first);
        QCOMPARE(recognizer->currentRun(), second);
        QTRY_VERIFY_WITH_TIMEOUT(logs[second].finished(), 60000);
        // The first run still closes with "done" and ends as Stopped, as if stop() had been
        // called.
        QVERIFY(logs[first].events.contains("done"));
        QCOMPARE(recognizer->endOf(first), End::Stopped);
        QCOMPARE(recognizer->endOf(second), End::Pause);
    }

    void aSourceThatCannotStartRefusesTheRun()
    {
        const quint64 id = listenTo(narrowBand);
        QTRY_VERIFY(logs[id].finished());
        // A refused run reports only the refusal: no "listening" and no "done".
        QCOMPARE(logs[id].events, QStringList{"refused:error_audio"});
        QCOMPARE(recognizer->currentRun(), quint64(0));

        // The recogniser is still usable afterwards.
        const quint64 next = listenTo(speech);
        QTRY_VERIFY_WITH_TIMEOUT(logs[next].events.contains("done"), 60000);
    }

    void withoutModelOrInputItIsUnusable()
    {
        // A setup whose model directory does not exist: initialisation fails, no locales are
        // offered, and listen() is refused through its callback.
        PocketSphinxRecognition noModel(fileSetup(dir.filePath("nowhere")));
        QVERIFY(!initialize(&noModel));
        QVERIFY(!noModel.isAvailable());
        QVERIFY(noModel.locales().isEmpty());
        std::optional<QString> refused;
        // refused holds an empty string if the run started, so the non-empty check below shows a
        // refusal with a reason.
        noModel.listen({}, [&](bool started, const QString &error) { refused = started ? QString() : error; });
        QTRY_VERIFY(refused.has_value());
        QVERIFY(!refused->isEmpty());

        // With the model present but no input reported, initialisation fails as well. Restoring
        // inputPresent and initialising again leaves the shared recogniser usable for later tests.
        inputPresent = false;
        QVERIFY(!initialize(recognizer.get()));
        QVERIFY(!recognizer->isAvailable());
        inputPresent = true;
        QVERIFY(initialize(recognizer.get()));
    }

    void wavHeadersAreChecked_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("dataBytes");
        // Each row gives file bytes, whether readHeader accepts them and the data size it must
        // report; 640 bytes is 320 samples.
        const QByteArray samples(640, '\1');
        QTest::newRow("16 kHz mono 16-bit") << wavHeader(16000, 1, 16, 640) + samples << true << qint64(640);
        // Declared sizes larger than what follows are accepted, and the bytes actually present,
        // 640, are reported.
        QTest::newRow("size left open by a streaming writer") << wavHeader(16000, 1, 16, 0xFFFFFFFF) + samples << true << qint64(640);
        QTest::newRow("size past the end") << wavHeader(16000, 1, 16, 100000) + samples << true << qint64(640);
        // 641 bytes declared and present: 640 is expected, a whole number of 2-byte samples.
        QTest::newRow("odd byte count") << wavHeader(16000, 1, 16, 641) + samples + "x" << true << qint64(640);
        QTest::newRow("8 kHz") << wavHeader(8000, 1, 16, 640) + samples << false << qint64(0);
        QTest::newRow("stereo") << wavHeader(16000, 2, 16, 640) + samples << false << qint64(0);
        QTest::newRow("8-bit") << wavHeader(16000, 1, 8, 640) + samples << false << qint64(0);
        QTest::newRow("not RIFF") << QByteArray("OggS") + samples << false << qint64(0);
        // Keeps the RIFF and fmt chunks but cuts the file before the data chunk header.
        QTest::newRow("no data chunk") << wavHeader(16000, 1, 16, 0).left(36) << false << qint64(0);
    }

    void wavHeadersAreChecked()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, accepted);
        QFETCH(qint64, dataBytes);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        qint64 bytes = 0;
        QString error;
        // On acceptance only the byte count is checked; on refusal only that an error message was
        // given.
        QCOMPARE(WavFileSource::readHeader(buffer, &bytes, &error), accepted);
        if (accepted)
            QCOMPARE(bytes, dataBytes);
        else
            QVERIFY(!error.isEmpty());
    }

    void theSoundLibraryIsLoadedFromBesideThePlatform()
    {
        QObject owner;
        AudioPlayer *player = MediaLibrary::player(&owner);
        QVERIFY(player);
        // The player is parented to owner, so it is freed with owner at the end of the test.
        QCOMPARE(player->parent(), &owner);
        QVERIFY(MediaLibrary::microphone());
    }

    void captureFormatsAreConverted_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("format");
        // Each row differs from the 16 kHz mono 16-bit output in rate, channels or sample format.
        QTest::newRow("48 kHz stereo float") << 48000 << 2 << int(QAudioFormat::Float);
        QTest::newRow("44.1 kHz mono 16-bit") << 44100 << 1 << int(QAudioFormat::Int16);
        QTest::newRow("8 kHz mono 8-bit") << 8000 << 1 << int(QAudioFormat::UInt8);
        QTest::newRow("16 kHz stereo 32-bit") << 16000 << 2 << int(QAudioFormat::Int32);
    }

    void captureFormatsAreConverted()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, format);
        QAudioFormat f;
        f.setSampleRate(rate);
        f.setChannelCount(channels);
        f.setSampleFormat(QAudioFormat::SampleFormat(format));
        PcmConverter converter(f);
        QVERIFY(converter.isSupported());

        // One second of a 200 Hz tone at half scale, the left channel only, handed over
        // in uneven pieces that split frames.
        QByteArray input;
        // rate frames make exactly one second, whatever the rate.
        for (int i = 0; i < rate; ++i) {
            const double v = 0.5 * std::sin(2 * M_PI * 200.0 * i / rate);
            for (int c = 0; c < channels; ++c) {
                const double s = c == 0 ? v : 0.0;
                switch (f.sampleFormat()) {
                case QAudioFormat::Float: { const float x = float(s); input.append(reinterpret_cast<const char *>(&x), 4); break; }
                case QAudioFormat::Int16: { const auto x = qint16(std::lround(s * 32767)); input.append(reinterpret_cast<const char *>(&x), 2); break; }
                case QAudioFormat::Int32: { const auto x = qint32(std::lround(s * 2147483647.0)); input.append(reinterpret_cast<const char *>(&x), 4); break; }
                // 8-bit samples are unsigned, centred on 128.
                default: input.append(char(quint8(std::lround(128 + s * 127)))); break;
                }
            }
        }
        QByteArray output;
        // 1001 is odd, so with every frame size here above one byte (8, 2 and 8 bytes) the pieces
        // end in the middle of frames.
        for (qsizetype at = 0; at < input.size(); at += 1001)
            output += converter.convert(input.mid(at, 1001));

        // Two bytes per output sample; one second at 16 kHz is 16000 samples, give or take 2 at
        // the resampling edges.
        const qsizetype samples = output.size() / 2;
        QVERIFY2(std::abs(samples - 16000) <= 2, qPrintable(QString::number(samples)));
        const auto *s = reinterpret_cast<const qint16 *>(output.constData());
        qint16 peak = 0;
        for (qsizetype i = 0; i < samples; ++i)
            peak = qMax(peak, qint16(std::abs(s[i])));
        // The tone mixed down with a silent channel: half scale over the channel count.
        const double expected = 0.5 / channels * 32767;
        QVERIFY2(std::abs(peak - expected) < expected * 0.05, qPrintable(QStringLiteral("%1 vs %2").arg(peak).arg(expected)));
    }

    void dictationTypesIntoTheFocusedField()
    {
        SpeechListenOptions options;
        // Default options over the shared recogniser, so its pause rule ends each dictation.
        Dictation dictation(recognizer.get(), options);
        QWidget window;
        auto *field = new QLineEdit(&window);
        auto *notes = new QPlainTextEdit(&window);
        auto *button = new QPushButton(QStringLiteral("Save"), &window);
        field->setText(QStringLiteral("Patient"));
        notes->setPlainText(QStringLiteral("Notes: "));
        window.show();

        // Not a text field: left alone.
        DictationEvent toButton(DictationEvent::Action::Start);
        // sendEvent delivers at once; a push button is not a text field, so the event stays
        // unaccepted and no run starts.
        QCoreApplication::sendEvent(button, &toButton);
        QVERIFY(!toButton.isAccepted());
        QVERIFY(!dictation.isActive());

        // Set before Start, because the run opens its source through the factory.
        nextFile = speech;
        DictationEvent start(DictationEvent::Action::Start);
        QCoreApplication::sendEvent(field, &start);
        QVERIFY(start.isAccepted());
        QVERIFY(dictation.isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!dictation.isActive(), 60000);
        // The heard words go after the existing text with a space between, and the cursor ends at
        // the end of the text.
        QVERIFY2(field->text().startsWith(QLatin1String("Patient ")) && field->text().size() > 8, qPrintable(field->text()));
        QCOMPARE(field->cursorPosition(), field->text().size());

        // Into a multi-line field, after what is there.
        nextFile = speech;
        // Moves the cursor to the end, so the words go after "Notes: ".
        notes->moveCursor(QTextCursor::End);
        DictationEvent again(DictationEvent::Action::Start);
        QCoreApplication::sendEvent(notes, &again);
        QTRY_VERIFY_WITH_TIMEOUT(!dictation.isActive(), 60000);
        QVERIFY2(notes->toPlainText().startsWith(QLatin1String("Notes: ")) && notes->toPlainText().size() > 7, qPrintable(notes->toPlainText()));
    }

    void stopDictationEndsTheRun()
    {
        SpeechListenOptions options;
        // Long limits, so the Stop event is what ends the run.
        options.pauseForMs = 60000;
        options.listenForMs = 60000;
        Dictation dictation(recognizer.get(), options);
        QLineEdit field;
        field.show();
        nextFile = longSpeech;
        DictationEvent start(DictationEvent::Action::Start);
        QCoreApplication::sendEvent(&field, &start);
        // Waits until a run exists, so the Stop event has something to end.
        QTRY_VERIFY_WITH_TIMEOUT(recognizer->currentRun() != 0, 30000);
        const quint64 id = recognizer->currentRun();
        DictationEvent stop(DictationEvent::Action::Stop);
        QCoreApplication::sendEvent(&field, &stop);
        QVERIFY(stop.isAccepted());
        QTRY_VERIFY_WITH_TIMEOUT(!dictation.isActive(), 30000);
        QCOMPARE(recognizer->endOf(id), End::Stopped);
    }
};

QTEST_MAIN(SpeechRecognitionTest)
#include "test_speech_recognition.moc"
