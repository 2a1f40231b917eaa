// The real-time factor of decoding a 10 s utterance with the recogniser's model and
// settings: the decoding thread's CPU time divided by the audio's length, on one thread
// (the goal is under 0.3). The utterance is spoken by espeak-ng and brought to 16 kHz mono
// by sox, so both must be installed (scripts/setup does). The model's loading is timed apart.
//
// Run:  cmake --build build/rel --target bench_speech && build/rel/bin/bench_speech [runs]
// (use a Release build; on a busy machine CPU time still rises with contention).

#include "platform/PcmSource.h"
#include "platform/SpeechDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Ten seconds of continuous speech, cut or padded to exactly that length.
bool makeUtterance(const QString &dir, QByteArray *samples)
{
    const QString raw = dir + QStringLiteral("/raw.wav");
    const QString wav = dir + QStringLiteral("/utterance.wav");
    const QString text = QStringLiteral(
        "Please find the patient named Ramesh Kumar from the main branch. His mobile number ends in four five six, "
        "he came in last Tuesday with a headache and a mild cough that lasted two weeks, and the doctor asked him "
        "to return after ten days for a follow up visit.");
    if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text}))
        return false;
    if (!run(QStringLiteral("sox"), {raw, "-r", "16000", "-c", "1", "-b", "16", wav, "pad", "0", "10", "trim", "0", "10"}))
        return false;
    QFile file(wav);
    qint64 bytes = 0;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !WavFileSource::readHeader(file, &bytes, &error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(wav), qPrintable(error));
        return false;
    }
    *samples = file.read(bytes);
    return samples->size() == bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    QByteArray pcm;
    if (!dir.isValid() || !makeUtterance(dir.path(), &pcm))
        return 1;
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    const double audioSeconds = double(count) / PcmSource::sampleRate;

    SpeechDecoder decoder;
    QString error;
    const double loadStart = threadSeconds();
    if (!decoder.load(SpeechDecoder::defaultModelDir(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double loadSeconds = threadSeconds() - loadStart;

    // In the pieces a live run gets (100 ms), partial words looked at as a live run does;
    // neither the limit nor a pause may end it early.
    constexpr qsizetype piece = PcmSource::sampleRate / 10;
    std::vector<double> factors;
    QString words;
    for (int r = 0; r < runs; ++r) {
        const double start = threadSeconds();
        decoder.begin(int(audioSeconds * 1000) + 1000, 60000);
        for (qsizetype at = 0; at < count; at += piece)
            decoder.feed(samples + at, std::min(piece, count - at));
        words = decoder.finish();
        factors.push_back((threadSeconds() - start) / audioSeconds);
    }
    std::sort(factors.begin(), factors.end());
    const double median = factors[factors.size() / 2];

    std::printf("model load: %.2f s CPU\n", loadSeconds);
    std::printf("utterance: %.1f s of audio, %zu runs\n", audioSeconds, factors.size());
    std::printf("real-time factor (CPU, one thread): median %.3f, best %.3f, worst %.3f (goal < 0.3)\n", median, factors.front(),
                factors.back());
    std::printf("words: %zu\n", size_t(words.split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));
    return median < 0.3 ? 0 : 2;
}
