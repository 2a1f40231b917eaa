#include "SpeechDecoder.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>

#include <vector>

namespace {

constexpr int samplesPerMs = 16;
// Frames of silence the voice detector still counts as speech (at 100 frames a second):
// a pause is measured from the true end of speech, so this much is already gone.
constexpr int postSpeechFrames = 50;
constexpr int postSpeechMs = postSpeechFrames * 10;

} // namespace

SpeechDecoder::SpeechDecoder() = default;

SpeechDecoder::~SpeechDecoder()
{
    if (decoder) {
        if (inUtterance)
            ps_end_utt(decoder);
        ps_free(decoder);
    }
    if (config)
        cmd_ln_free_r(config);
}

QString SpeechDecoder::defaultModelDir()
{
    const QString fromEnv = qEnvironmentVariable("HALVENOR_SPEECH_MODEL_DIR");
    return fromEnv.isEmpty() ? QStringLiteral("/usr/share/pocketsphinx/model/en-us") : fromEnv;
}

bool SpeechDecoder::modelInstalledIn(const QString &dir)
{
    const QDir model(dir);
    return QFileInfo(model.filePath(QStringLiteral("en-us/mdef"))).isFile()
        && QFileInfo(model.filePath(QStringLiteral("en-us.lm.bin"))).isFile()
        && QFileInfo(model.filePath(QStringLiteral("cmudict-en-us.dict"))).isFile();
}

bool SpeechDecoder::load(const QString &modelDir, QString *error)
{
    if (decoder)
        return true;
    if (!modelInstalledIn(modelDir)) {
        *error = QStringLiteral("no speech model in %1").arg(modelDir);
        return false;
    }
    const QDir model(modelDir);
    const QByteArray hmm = QFile::encodeName(model.filePath(QStringLiteral("en-us")));
    const QByteArray lm = QFile::encodeName(model.filePath(QStringLiteral("en-us.lm.bin")));
    const QByteArray dict = QFile::encodeName(model.filePath(QStringLiteral("cmudict-en-us.dict")));
    const QByteArray post = QByteArray::number(postSpeechFrames);
    // Narrower beams than the defaults keep a live run well under real time on one core;
    // the dither keeps digital silence (a file's padding) from upsetting the voice detector.
    config = cmd_ln_init(nullptr, ps_args(), TRUE,
                         "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict", dict.constData(),
                         "-logfn", "/dev/null", "-dither", "yes", "-vad_postspeech", post.constData(),
                         "-maxhmmpf", "3000", "-maxwpf", "10", "-pl_window", "5", "-topn", "2",
                         "-bestpath", "no", nullptr);
    if (!config) {
        *error = QStringLiteral("the speech model's settings were refused");
        return false;
    }
    decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        config = nullptr;
        *error = QStringLiteral("the speech model could not be loaded from %1").arg(modelDir);
        return false;
    }
    return true;
}

bool SpeechDecoder::begin(int listenForMs, int pauseForMs)
{
    if (!decoder)
        return false;
    if (inUtterance)
        ps_end_utt(decoder);
    inUtterance = ps_start_utt(decoder) == 0;
    heard = false;
    fed = 0;
    lastSpeechAt = 0;
    nextPartialAt = qint64(partialEveryMs) * samplesPerMs;
    limitSamples = qint64(qMax(1, listenForMs)) * samplesPerMs;
    pauseSamples = qint64(qMax(0, pauseForMs - postSpeechMs)) * samplesPerMs;
    lastPartial.clear();
    return inUtterance;
}

QString SpeechDecoder::hypothesis() const
{
    int32 score = 0;
    const char *hyp = ps_get_hyp(decoder, &score);
    return hyp ? QString::fromUtf8(hyp).simplified() : QString();
}

SpeechDecoder::Progress SpeechDecoder::feed(const qint16 *samples, qsizetype count)
{
    Progress progress;
    if (!inUtterance)
        return progress;
    if (count > 0) {
        if (ps_process_raw(decoder, samples, size_t(count), FALSE, FALSE) < 0) {
            progress.end = End::Failed;
            return progress;
        }
        fed += count;
        if (ps_get_in_speech(decoder)) {
            heard = true;
            lastSpeechAt = fed;
        }
    }
    if (fed >= nextPartialAt) {
        nextPartialAt = fed + qint64(partialEveryMs) * samplesPerMs;
        const QString words = hypothesis();
        if (words != lastPartial) {
            lastPartial = words;
            progress.partialChanged = true;
            progress.partial = words;
        }
    }
    if (fed >= limitSamples)
        progress.end = End::Limit;
    else if (heard && fed - lastSpeechAt >= pauseSamples && !ps_get_in_speech(decoder))
        progress.end = End::Pause;
    return progress;
}

QString SpeechDecoder::finish()
{
    if (!inUtterance)
        return {};
    ps_end_utt(decoder);
    inUtterance = false;
    return hypothesis();
}
