#include "SpeechDecoder.h"

#include "NamePronunciation.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/fsg_model.h>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <vector>

namespace {

constexpr int samplesPerMs = 16;
const char *const grammarSearch = "vocabulary";

// The words of a number said digit by digit, and their digits.
const std::pair<const char *, char> digitWords[] = {{"zero", '0'}, {"oh", '0'},  {"one", '1'},   {"two", '2'},
                                                    {"three", '3'}, {"four", '4'}, {"five", '5'},  {"six", '6'},
                                                    {"seven", '7'}, {"eight", '8'}, {"nine", '9'}};
// Said around a name or a number, and left out of the text.
const char *const carrierWords[] = {"find", "search", "for", "patient", "mobile", "number", "phone"};
// A number that is not a known mobile has at least this many digits (a UHID's).
constexpr int minimumDigits = 3;
// The stand-in for speech that fits nothing else: any run of the model's phones. When the
// grammar's best path goes through it, the utterance is heard again with the open model.
const char *const garbagePrefix = "ph-";
const char *const garbagePhones[] = {"AA", "AE", "AH", "AO", "AW", "AY", "B",  "CH", "D",  "DH", "EH", "ER", "EY",
                                     "F",  "G",  "HH", "IH", "IY", "JH", "K",  "L",  "M",  "N",  "NG", "OW", "OY",
                                     "P",  "R",  "S",  "SH", "T",  "TH", "UH", "UW", "V",  "W",  "Y",  "Z",  "ZH"};

// The words the grammar says that are no names: the dictionary knows how they are said.
bool isCommonWord(const QString &w)
{
    return std::any_of(std::begin(digitWords), std::end(digitWords), [&](const auto &d) { return w == QLatin1String(d.first); })
           || std::any_of(std::begin(carrierWords), std::end(carrierWords), [&](const char *c) { return w == QLatin1String(c); });
}

// The spoken words of a phrase: its runs of letters in lower case. None when it holds a
// character the grammar cannot say (a digit, a letter outside ASCII).
QStringList spokenWords(const QString &phrase)
{
    QStringList words;
    QString word;
    for (const QChar c : phrase) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            word += c.toLower();
        } else if (c.isLetterOrNumber()) {
            return {};
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}
// The known number of the same length that differs from the digits heard in the fewest places,
// when it is the only one so near: a long number may be misheard in a digit or two, a short one
// in at most one. Otherwise the digits as heard.
QString nearestNumber(const QList<QString> &known, const QString &heard)
{
    const qsizetype length = heard.size();
    const int allowed = length >= 8 ? 2 : length >= 5 ? 1 : 0;
    const QString *best = nullptr;
    int bestDistance = allowed + 1;
    bool tie = false;
    for (const QString &number : known) {
        int distance = 0;
        for (qsizetype k = 0; k < length && distance <= bestDistance; ++k)
            distance += number[k] != heard[k] ? 1 : 0;
        if (distance < bestDistance) {
            best = &number;
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance) {
            tie = true;
        }
    }
    return best && !tie ? *best : heard;
}

// Frames of silence the voice detector still counts as speech (at 100 frames a second):
// a pause is measured from the true end of speech, so this much is already gone.
constexpr int postSpeechFrames = 50;
constexpr int postSpeechMs = postSpeechFrames * 10;

} // namespace

// The vocabulary as the grammar holds it: the spoken form of each phrase and the phrase as
// given, and the known numbers by their length, for the digits heard to be matched to one.
struct SpeechDecoder::Grammar
{
    quint64 key = 0;
    SpeechDecoder::Tuning tuning;
    QHash<QString, QString> phrases; // "aarav singh" -> "Aarav Singh"
    QHash<int, QList<QString>> numbers;
};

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
    // Narrower beams than the defaults keep a live run well under real time on one core. No
    // dither: the noise it adds is heard as speech sounds at the ends of an utterance (feed()
    // adds its own to digital silence, which would upset the voice detector).
    config = cmd_ln_init(nullptr, ps_args(), TRUE,
                         "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict", dict.constData(),
                         "-logfn", "/dev/null", "-dither", "no", "-vad_postspeech", post.constData(),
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
    openSearch = QString::fromUtf8(ps_get_search(decoder));
    return true;
}

void SpeechDecoder::setVocabulary(std::shared_ptr<const SpeechVocabulary> vocabulary)
{
    wanted = std::move(vocabulary);
}

namespace {

// The word sequences of a grammar, sharing their beginnings: the states of a finite-state
// grammar in which every sequence is equally likely.
class SequenceTree
{
public:
    SequenceTree() { nodes.emplace_back(); }

    void add(const QStringList &words)
    {
        int node = 0;
        ++nodes[0].total;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (i == words.size() - 1) {
                ++nodes[size_t(node)].ends[words[i]];
                break;
            }
            auto it = nodes[size_t(node)].next.constFind(words[i]);
            int child = 0;
            if (it == nodes[size_t(node)].next.constEnd()) {
                child = int(nodes.size());
                nodes[size_t(node)].next.insert(words[i], child);
                nodes.emplace_back();
            } else {
                child = *it;
            }
            ++nodes[size_t(child)].total;
            node = child;
        }
    }

    struct Node {
        QHash<QString, int> next;
        QHash<QString, int> ends;
        int total = 0;
    };
    std::vector<Node> nodes;
};

} // namespace

// The decoder's dictionary as the grammars fill it: every word a grammar says is in it, the
// names with pronunciations of their own where the dictionary has none. Kept with the decoder,
// which keeps the words: each word is looked up and spelt out once, whatever the grammars.
class SpeechDecoder::Dictionary
{
public:
    explicit Dictionary(ps_decoder_t *decoder) : decoder(decoder) {}

    bool ensure(const QString &word)
    {
        const auto found = sayable.constFind(word);
        if (found != sayable.cend())
            return *found;
        const bool said = add(word);
        sayable.insert(word, said);
        return said;
    }

    void addGarbagePhones()
    {
        if (garbageAdded)
            return;
        garbageAdded = true;
        for (const char *phone : garbagePhones)
            ps_add_word(decoder, (QByteArray(garbagePrefix) + phone).toLower().constData(), phone, FALSE);
    }

private:
    bool add(const QString &word)
    {
        const QByteArray utf8 = word.toUtf8();
        // The dictionary's pronunciations stay first; ours follow as alternatives, for a name
        // the dictionary says one way and people another ("Karan", "Sameer").
        QStringList have;
        for (int i = 1;; ++i) {
            const QByteArray name = i == 1 ? utf8 : utf8 + '(' + QByteArray::number(i) + ')';
            char *phones = ps_lookup_word(decoder, name.constData());
            if (!phones)
                break;
            have << QString::fromLatin1(phones).simplified();
            ckd_free(phones);
        }
        const QStringList ours = isCommonWord(word) ? QStringList() : NamePronunciation::of(word);
        for (const QString &phones : ours) {
            if (have.contains(phones))
                continue;
            const QByteArray name = have.isEmpty() ? utf8 : utf8 + '(' + QByteArray::number(have.size() + 1) + ')';
            if (ps_add_word(decoder, name.constData(), phones.toLatin1().constData(), FALSE) >= 0)
                have << phones;
        }
        return !have.isEmpty();
    }

    ps_decoder_t *decoder;
    QHash<QString, bool> sayable;
    bool garbageAdded = false;
};

namespace {

// What the grammar says: the phrases' spoken sequences, each once, with the phrase as given for
// each spoken form; and the numbers, each once, by their length.
struct GrammarWords
{
    SequenceTree tree;
    QHash<QString, QString> phrases;
    QHash<int, QList<QString>> numbers;
    qsizetype numberCount = 0;
};

GrammarWords collectWords(const SpeechVocabulary &vocabulary, SpeechDecoder::Dictionary &dictionary)
{
    GrammarWords collected;
    collected.phrases.reserve(vocabulary.phrases.size());
    auto ensure = [&](const QString &word) { return dictionary.ensure(word); };
    for (const QString &given : vocabulary.phrases) {
        const QString phrase = given.simplified();
        const QStringList words = spokenWords(phrase);
        if (words.isEmpty() || !std::all_of(words.begin(), words.end(), ensure))
            continue;
        const QString spoken = words.join(QLatin1Char(' '));
        if (collected.phrases.contains(spoken))
            continue;
        collected.phrases.insert(spoken, phrase);
        collected.tree.add(words);
    }
    for (const auto &[w, digit] : digitWords)
        dictionary.ensure(QLatin1String(w));
    QSet<QString> seen;
    seen.reserve(vocabulary.numbers.size());
    for (const QString &given : vocabulary.numbers) {
        QString digits;
        for (const QChar c : given)
            if (c >= u'0' && c <= u'9')
                digits += c;
        if (digits.size() < minimumDigits || seen.contains(digits))
            continue;
        seen.insert(digits);
        collected.numbers[int(digits.size())].append(digits);
        ++collected.numberCount;
    }
    for (const char *w : carrierWords)
        dictionary.ensure(QLatin1String(w));
    dictionary.addGarbagePhones();
    return collected;
}

// The finite-state grammar as arcs between numbered states, each with its chance and word.
// States: 0 the start (the words said around the query loop there), 1 the end, 2 the
// stand-in for speech that fits nothing, 3 to 5 the digits of another number, then the inner
// nodes of the phrases' tree, then for each length of the known numbers the states of their
// tree and of the digits that follow it.
struct GrammarText
{
    enum { start = 0, end = 1, garbage = 2, digit1 = 3, digit2 = 4, digits3 = 5, firstInner = 6 };
    struct Arc
    {
        int from;
        int to;
        double chance;
        QByteArray word;
    };
    int states = firstInner;
    std::vector<Arc> arcs;
};

// How many states the known numbers' tree may take. A tree of every digit of 10,000 mobiles
// has some 60,000 states, and the search pocketsphinx builds from it took seconds; past this
// budget the tree holds only the numbers' first digits and any digits follow to their length,
// and the digits heard are matched to the nearest known number afterwards.
constexpr int numberTreeStates = 4000;

// The deepest tree of `numbers` (all of one length) within the budget: how many of their
// first digits it holds.
int numberTreeDepth(const QList<QString> &numbers, int length)
{
    int states = 0;
    for (int depth = 1; depth <= length; ++depth) {
        QSet<QStringView> prefixes;
        prefixes.reserve(numbers.size());
        for (const QString &n : numbers)
            prefixes.insert(QStringView(n).left(depth));
        states += int(prefixes.size());
        if (states > numberTreeStates)
            return std::max(1, depth - 1);
    }
    return length;
}

GrammarText grammarText(const GrammarWords &words, const SpeechDecoder::Tuning &tuning)
{
    using G = GrammarText;
    GrammarText g;
    const SequenceTree &tree = words.tree;
    int next = G::firstInner;
    const int firstNode = next;
    next += int(tree.nodes.size()) - 1;
    g.arcs.reserve(size_t(tree.nodes.size()) * 2 + 400);
    auto arc = [&](int from, int to, double chance, const QByteArray &word) { g.arcs.push_back({from, to, chance, word}); };
    auto stateOf = [firstNode](int node) { return node == 0 ? int(G::start) : firstNode + node - 1; };

    // Out of the start: the known sequences, other numbers, the words around, and the stand-in.
    const double otherNumbers = tuning.otherNumbers, around = 0.01, nothing = tuning.garbageEntry;
    const double sequences = 1.0 - otherNumbers - around - nothing;
    const double known = double(tree.nodes[0].total) + double(words.numberCount);
    const double phraseShare = known > 0 ? sequences * tree.nodes[0].total / known : 0;
    for (size_t n = 0; n < tree.nodes.size(); ++n) {
        const SequenceTree::Node &node = tree.nodes[n];
        if (node.total == 0)
            continue;
        const double share = n == 0 ? phraseShare : 1.0;
        for (auto it = node.next.constBegin(); it != node.next.constEnd(); ++it)
            arc(stateOf(int(n)), stateOf(*it), share * tree.nodes[size_t(*it)].total / node.total, it.key().toUtf8());
        for (auto it = node.ends.constBegin(); it != node.ends.constEnd(); ++it)
            arc(stateOf(int(n)), G::end, share * it.value() / node.total, it.key().toUtf8());
    }

    // The known numbers, by length: a tree of their first digits (all of them while the tree
    // is small), each as likely as the numbers it leads to, then any digits to the length.
    auto digitWord = [](QChar digit) { return QByteArray(digitWords[digit == u'0' ? 0 : digit.unicode() - u'0' + 1].first); };
    auto anyDigit = [&](int from, int to, double chance) {
        for (const auto &[w, d] : digitWords)
            arc(from, to, d == '0' ? chance / 20 : chance / 10, QByteArray(w));
    };
    QList<int> lengths = words.numbers.keys();
    std::sort(lengths.begin(), lengths.end());
    for (const int length : std::as_const(lengths)) {
        const QList<QString> &numbers = words.numbers[length];
        const int depth = numberTreeDepth(numbers, length);
        // After the tree, the states that still need r = length - depth .. 1 digits.
        const int free = length - depth;
        const int needing = next; // needing + r - 1: r digits to go
        next += free;
        for (int r = free; r >= 1; --r)
            anyDigit(needing + r - 1, r == 1 ? int(G::end) : needing + r - 2, 1.0);
        QHash<QStringView, int> counts, states;
        for (const QString &n : numbers)
            for (int k = 1; k <= depth; ++k)
                ++counts[QStringView(n).left(k)];
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.key().size() < depth)
                states.insert(it.key(), next++);
        const double share = sequences * double(numbers.size()) / known;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const QStringView prefix = it.key();
            const qsizetype k = prefix.size();
            const QStringView parent = prefix.left(k - 1);
            const int from = k == 1 ? int(G::start) : states.value(parent);
            const double chance = k == 1 ? share * it.value() / double(numbers.size()) : double(it.value()) / counts.value(parent);
            const int to = k < depth ? states.value(prefix) : free > 0 ? needing + free - 1 : int(G::end);
            arc(from, to, chance, digitWord(prefix.back()));
        }
    }
    g.states = next;
    const double perDigit = 1.0 / double(std::size(digitWords));
    for (const auto &[w, d] : digitWords) {
        const QByteArray word(w);
        arc(G::start, G::digit1, otherNumbers * perDigit, word);
        arc(G::digit1, G::digit2, perDigit, word);
        arc(G::digit2, G::digits3, perDigit / 2, word);
        arc(G::digit2, G::end, perDigit / 2, word);
        arc(G::digits3, G::digits3, perDigit / 2, word);
        arc(G::digits3, G::end, perDigit / 2, word);
    }
    for (const char *w : carrierWords)
        arc(G::start, G::start, around / double(std::size(carrierWords)), QByteArray(w));
    if (nothing > 0) {
        const double perPhone = 1.0 / double(std::size(garbagePhones));
        for (const char *phone : garbagePhones) {
            const QByteArray word = (QByteArray(garbagePrefix) + phone).toLower();
            arc(G::start, G::garbage, nothing * perPhone, word);
            arc(G::garbage, G::garbage, tuning.garbageLoop * perPhone, word);
            arc(G::garbage, G::end, (1 - tuning.garbageLoop) * perPhone, word);
        }
    }
    return g;
}

// Hands the grammar to the decoder as its search; every word of it is in the dictionary.
bool writeGrammar(ps_decoder_t *decoder, cmd_ln_t *config, const GrammarText &g)
{
    logmath_t *lmath = ps_get_logmath(decoder);
    const float32 lw = cmd_ln_float32_r(config, "-lw");
    fsg_model_t *fsg = fsg_model_init(grammarSearch, lmath, lw, g.states);
    fsg->start_state = GrammarText::start;
    fsg->final_state = GrammarText::end;
    // Scaled by the language weight, as a grammar read from a file is. The model finds a word's
    // id by a walk over its words, so each word is added once and its id kept here.
    QHash<QByteArray, int32> ids;
    for (const GrammarText::Arc &a : g.arcs) {
        auto id = ids.constFind(a.word);
        if (id == ids.cend())
            id = ids.insert(a.word, fsg_model_word_add(fsg, a.word.constData()));
        fsg_model_trans_add(fsg, a.from, a.to, int32(logmath_log(lmath, a.chance) * lw), *id);
    }
    // The grammar's search gets much wider beams than the open model's: its paths are few and
    // cheap to follow, and a long number must not lose to a short name pruned in its favour
    // half-way. The search reads them when it is made; the open model's are put back.
    struct Beam {
        const char *name;
        double wide;
        double before = 0;
    } beams[] = {{"-beam", 1e-80}, {"-pbeam", 1e-80}, {"-wbeam", 1e-60}};
    for (Beam &b : beams) {
        b.before = cmd_ln_float_r(config, b.name);
        cmd_ln_set_float_r(config, b.name, b.wide);
    }
    const bool ok = ps_set_fsg(decoder, grammarSearch, fsg) == 0;
    for (const Beam &b : beams)
        cmd_ln_set_float_r(config, b.name, b.before);
    fsg_model_free(fsg);
    return ok;
}

} // namespace

bool SpeechDecoder::grammarIsCurrent()
{
    if (!wanted)
        return false;
    if (fingerprinted != wanted) {
        wantedKey = wanted->fingerprint();
        fingerprinted = wanted;
    }
    return grammar && grammar->key == wantedKey && grammar->tuning == tuning;
}

// Three steps: the words (and their pronunciations), the grammar's arcs, the decoder's search.
// Called for `wanted`, once grammarIsCurrent() has its fingerprint.
bool SpeechDecoder::buildGrammar(const SpeechVocabulary &vocabulary)
{
    auto built = std::make_unique<Grammar>();
    built->key = wantedKey;
    built->tuning = tuning;
    if (!dictionary)
        dictionary = std::make_unique<Dictionary>(decoder);
    GrammarWords words = collectWords(vocabulary, *dictionary);
    // The grammar's search is replaced below: the decoder must not be left pointing at it.
    if (ps_set_search(decoder, openSearch.toUtf8().constData()) < 0)
        return false;
    if (!writeGrammar(decoder, config, grammarText(words, tuning)))
        return false;
    built->phrases = std::move(words.phrases);
    built->numbers = std::move(words.numbers);
    grammar = std::move(built);
    return true;
}

void SpeechDecoder::prepare(std::shared_ptr<const SpeechVocabulary> vocabulary)
{
    setVocabulary(std::move(vocabulary));
    if (decoder && !inUtterance && wanted && !grammarIsCurrent() && !buildGrammar(*wanted))
        wanted.reset();
}

bool SpeechDecoder::grammarFits()
{
    const QString words = hypothesis();
    return !words.isEmpty() && !words.contains(QLatin1String(garbagePrefix));
}

bool SpeechDecoder::begin(int listenForMs, int pauseForMs)
{
    if (!decoder)
        return false;
    if (inUtterance)
        ps_end_utt(decoder);
    inUtterance = false;
    grammarRun = false;
    if (wanted && !grammarIsCurrent() && !buildGrammar(*wanted))
        wanted.reset(); // a vocabulary the decoder refused: the open model alone
    grammarRun = wanted && grammar;
    if (ps_set_search(decoder, grammarRun ? grammarSearch : openSearch.toUtf8().constData()) < 0)
        return false;
    audio.clear();
    fallback = false;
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

// The grammar's words as the user reads them: the phrase as given, a number as its digits,
// without the words said around them.
QString SpeechDecoder::present(const QString &words) const
{
    if (!grammarRun || !grammar)
        return words;
    QStringList kept;
    QString digits;
    for (const QString &w : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (w.startsWith(QLatin1String(garbagePrefix))
            || std::any_of(std::begin(carrierWords), std::end(carrierWords), [&](const char *c) { return w == QLatin1String(c); }))
            continue;
        const auto digit = std::find_if(std::begin(digitWords), std::end(digitWords),
                                        [&](const auto &d) { return w == QLatin1String(d.first); });
        if (digit != std::end(digitWords))
            digits += QLatin1Char(digit->second);
        else
            kept << w;
    }
    if (!digits.isEmpty() && kept.isEmpty())
        return nearestNumber(grammar->numbers.value(int(digits.size())), digits);
    const QString spoken = kept.join(QLatin1Char(' '));
    return grammar->phrases.value(spoken, spoken);
}

SpeechDecoder::Progress SpeechDecoder::feed(const qint16 *samples, qsizetype count)
{
    Progress progress;
    if (!inUtterance)
        return progress;
    if (count > 0) {
        // Digital silence (a file's padding, a muted input) gets the least noise there is.
        std::vector<qint16> hiss;
        if (std::all_of(samples, samples + count, [](qint16 s) { return s == 0; })) {
            hiss.resize(size_t(count));
            for (qsizetype k = 0; k < count; ++k)
                hiss[size_t(k)] = qint16(((quint64(fed + k) * 2654435761u) >> 13) & 1 ? 1 : -1);
            samples = hiss.data();
        }
        if (ps_process_raw(decoder, samples, size_t(count), FALSE, FALSE) < 0) {
            progress.end = End::Failed;
            return progress;
        }
        if (grammarRun)
            audio.insert(audio.end(), samples, samples + count);
        fed += count;
        if (ps_get_in_speech(decoder)) {
            heard = true;
            lastSpeechAt = fed;
        }
    }
    if (fed >= nextPartialAt) {
        nextPartialAt = fed + qint64(partialEveryMs) * samplesPerMs;
        const QString words = present(hypothesis());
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
    if (!grammarRun)
        return hypothesis();
    if (grammarFits())
        return present(hypothesis());
    fallback = true;
    return decodeAgainWithOpenModel();
}

QString SpeechDecoder::decodeAgainWithOpenModel()
{
    grammarRun = false;
    if (ps_set_search(decoder, openSearch.toUtf8().constData()) < 0 || ps_start_utt(decoder) < 0)
        return {};
    ps_process_raw(decoder, audio.data(), audio.size(), FALSE, TRUE);
    ps_end_utt(decoder);
    return hypothesis();
}
