#pragma once
#include <QString>

#include <memory>

struct ps_decoder_s;
struct cmd_ln_s;

// One pocketsphinx decoder with the English model, used from one thread at a time.
// It decodes an utterance fed in pieces and decides, from the audio's own time, when
// the utterance is over: after the time limit, or after a pause once speech was heard.
class SpeechDecoder
{
public:
    enum class End { None, Pause, Limit, Input, Stopped, Failed };

    struct Progress
    {
        bool partialChanged = false;
        QString partial;
        End end = End::None;
    };

    SpeechDecoder();
    ~SpeechDecoder();
    SpeechDecoder(const SpeechDecoder &) = delete;
    SpeechDecoder &operator=(const SpeechDecoder &) = delete;

    // HALVENOR_SPEECH_MODEL_DIR, else the Debian package's folder.
    static QString defaultModelDir();
    // The acoustic model, the language model and the dictionary are all there.
    static bool modelInstalledIn(const QString &dir);

    bool load(const QString &modelDir, QString *error);
    bool isLoaded() const { return decoder != nullptr; }

    bool begin(int listenForMs, int pauseForMs);
    // Samples at 16 kHz. Partial words are looked at every `partialEveryMs` of audio.
    Progress feed(const qint16 *samples, qsizetype count);
    // Ends the utterance and answers its words (empty when none).
    QString finish();

    bool speechHeard() const { return heard; }
    qint64 samplesFed() const { return fed; }

    static constexpr int partialEveryMs = 200;

private:
    QString hypothesis() const;

    ps_decoder_s *decoder = nullptr;
    cmd_ln_s *config = nullptr;
    bool inUtterance = false;
    bool heard = false;
    qint64 fed = 0;
    qint64 lastSpeechAt = 0;
    qint64 nextPartialAt = 0;
    qint64 limitSamples = 0;
    qint64 pauseSamples = 0;
    QString lastPartial;
};
