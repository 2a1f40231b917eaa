#pragma once
#include "SpeechVocabulary.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

// One pocketsphinx decoder with the English model, used from one thread at a time.
// It decodes an utterance fed in pieces and decides, from the audio's own time, when
// the utterance is over: after the time limit, or after a pause once speech was heard.
//
// With a vocabulary it listens first for that: a grammar of the phrases, of numbers said
// digit by digit and of the words said around them. When what was said does not fit the
// grammar well enough, the utterance is heard again with the open model.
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

    // What the next utterances listen for; null: the open model alone. The grammar is built
    // when the vocabulary's fingerprint is new, so the same patients cost little the second time.
    void setVocabulary(std::shared_ptr<const SpeechVocabulary> vocabulary);
    // setVocabulary(), and the grammar built now rather than at the next begin(): between runs,
    // so no listening run waits for it. Words already in the decoder's dictionary are not
    // looked up or spelt out again, so a list with a few new names is quick to build.
    void prepare(std::shared_ptr<const SpeechVocabulary> vocabulary);

    bool begin(int listenForMs, int pauseForMs);
    // Samples at 16 kHz. Partial words are looked at every `partialEveryMs` of audio.
    Progress feed(const qint16 *samples, qsizetype count);
    // Ends the utterance and answers its words (empty when none): a phrase of the vocabulary
    // as it was given, a number as its digits, or the open model's words.
    QString finish();

    bool speechHeard() const { return heard; }
    qint64 samplesFed() const { return fed; }
    // The last utterance was heard with the open model after the grammar gave up on it.
    bool fellBack() const { return fallback; }

    static constexpr int partialEveryMs = 200;

    // How readily the grammar gives an utterance up to the open model: the chance of its
    // stand-in for other speech at the start, and of each further phone of it; and the chance
    // of a number that is no patient's mobile (a UHID's digits).
    struct Tuning
    {
        double garbageEntry = 1e-4;
        double garbageLoop = 0.5;
        double otherNumbers = 0.02;
        bool operator==(const Tuning &) const = default;
    };
    Tuning tuning;

    // What the decoder's dictionary was given so far (SpeechDecoder.cpp).
    class Dictionary;

private:
    struct Grammar;
    QString hypothesis() const;
    QString present(const QString &words) const;
    bool grammarIsCurrent();
    bool buildGrammar(const SpeechVocabulary &vocabulary);
    bool grammarFits();
    QString decodeAgainWithOpenModel();


    ps_decoder_s *decoder = nullptr;
    cmd_ln_s *config = nullptr;
    QString openSearch; // the open model's search, as the decoder names it
    std::unique_ptr<Grammar> grammar;
    std::unique_ptr<Dictionary> dictionary; // what the decoder's dictionary was given so far
    std::shared_ptr<const SpeechVocabulary> wanted;
    std::shared_ptr<const SpeechVocabulary> fingerprinted; // whose fingerprint `wantedKey` is
    quint64 wantedKey = 0;
    bool grammarRun = false; // this utterance is decoded with the grammar
    std::vector<qint16> audio; // the utterance so far, for hearing it again
    bool fallback = false;
    bool inUtterance = false;
    bool heard = false;
    qint64 fed = 0;
    qint64 lastSpeechAt = 0;
    qint64 nextPartialAt = 0;
    qint64 limitSamples = 0;
    qint64 pauseSamples = 0;
    QString lastPartial;
};
