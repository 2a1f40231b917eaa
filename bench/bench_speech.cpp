// The recogniser's speed and whether voice search finds the patient:
//   bench_speech [runs] [--tuning=ENTRY,LOOP[,NUMBERS];...] [--grammar=N]
// 1. The real-time factor of decoding a 10 s utterance with the open model (CPU time on one
//    thread over the audio's length; goal under 0.3), the model's loading timed apart.
// 2. Accuracy: the patients of the demo seed (tools/devserver/seed.json) are the clinic's
//    patients, and their names and mobile numbers make the vocabulary, as the voice-search
//    dialog hands it over. Each name is said in several voices and speeds, and each mobile
//    number digit by digit, by espeak-ng (brought to 16 kHz mono by sox; both must be
//    installed, and the audio is made here, never kept). "found" is the share of those
//    utterances whose text, searched as the server searches patients (every word of it in
//    the name, UHID or mobile, the seed's order), has the intended patient first; goal at
//    least 90 %, at a real-time factor under 0.2 (CPU time of the decode over the audio's
//    length, fallbacks included). A few sentences that are no name and no number show how
//    often other speech is handed to the open model. Beside it the same for 20 held-out names
//    that no setting of the grammar and no spelling rule was tuned on.
// 3. The grammar's building, for the seed and for 10,000 made-up patients, from nothing and
//    again after a few of them changed (--grammar=N: only this, for N patients).
// --tuning decodes the accuracy set once for each pair of the grammar's garbage settings
// (SpeechDecoder::Tuning), to choose them; the audio is made once.
//
// Run:  cmake --build build/rel --target bench_speech && taskset -c 2-3 build/rel/bin/bench_speech [runs]
// (use a Release build; on a busy machine CPU time still rises with contention).

#include "platform/PcmSource.h"
#include "platform/SpeechDecoder.h"
#include "platform/SpeechVocabulary.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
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

// `text` said by espeak-ng with `voice` at `speed` words a minute, as 16 kHz samples; with
// `pad` seconds of silence after it (the pause that ends a live run), cut to `exactly`
// seconds when that is set.
bool speak(const QString &dir, const QString &text, const QString &voice, int speed, double pad, double exactly,
           QByteArray *samples)
{
    const QString raw = dir + QStringLiteral("/raw.wav");
    const QString wav = dir + QStringLiteral("/utterance.wav");
    if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), voice, QStringLiteral("-s"), QString::number(speed),
                                           QStringLiteral("-w"), raw, text}))
        return false;
    QStringList sox{raw, "-r", "16000", "-c", "1", "-b", "16", wav, "pad", "0.3", QString::number(pad)};
    if (exactly > 0)
        sox << "trim" << "0" << QString::number(exactly);
    if (!run(QStringLiteral("sox"), sox))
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

struct Decoded {
    QString words;
    double cpuSeconds = 0;
    double audioSeconds = 0;
    bool fellBack = false;
};

// As a live run feeds it: 100 ms pieces, partial words looked at, ended by the pause rule
// or the end of the audio.
Decoded decode(SpeechDecoder &decoder, const QByteArray &pcm, int listenForMs, int pauseForMs)
{
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    constexpr qsizetype piece = PcmSource::sampleRate / 10;
    Decoded d;
    const double start = threadSeconds();
    decoder.begin(listenForMs, pauseForMs);
    for (qsizetype at = 0; at < count; at += piece)
        if (decoder.feed(samples + at, std::min(piece, count - at)).end != SpeechDecoder::End::None)
            break;
    d.words = decoder.finish();
    d.cpuSeconds = threadSeconds() - start;
    d.audioSeconds = double(decoder.samplesFed()) / PcmSource::sampleRate;
    d.fellBack = decoder.fellBack();
    return d;
}

struct SeedPatient {
    QString name, uhid, mobile;
};

QList<SeedPatient> seedPatients()
{
    QFile f(QStringLiteral(HALVENOR_SOURCE_DIR "/tools/devserver/seed.json"));
    QList<SeedPatient> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("patients")).toArray()) {
        const QJsonObject p = v.toObject();
        out.append({p.value(QStringLiteral("name")).toString(), p.value(QStringLiteral("uhid")).toString(),
                    p.value(QStringLiteral("mobile")).toString()});
    }
    return out;
}

// The dialog's rule (at most five words), then the server's search: every word of the query
// in the patient's name, UHID or mobile, lower-cased. The index of the first match, or -1.
int topResult(const QList<SeedPatient> &patients, const QString &heard)
{
    QStringList words = heard.trimmed().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 5);
    if (words.isEmpty())
        return -1;
    for (int i = 0; i < patients.size(); ++i) {
        const QString hay = (patients[i].name + QLatin1Char(' ') + patients[i].uhid + QLatin1Char(' ') + patients[i].mobile).toLower();
        if (std::all_of(words.begin(), words.end(), [&](const QString &w) { return hay.contains(w); }))
            return i;
    }
    return -1;
}

QString spacedDigits(const QString &number)
{
    QStringList digits;
    for (const QChar c : number)
        digits << QString(c);
    return digits.join(QLatin1Char(' '));
}


// `count` made-up patients: names from a few first and last names, ten-digit mobiles.
std::shared_ptr<SpeechVocabulary> madeUpClinic(int count)
{
    auto large = std::make_shared<SpeechVocabulary>();
    const char *const first[] = {"Aarav", "Aditi", "Akash", "Ananya", "Arjun", "Bhavna", "Chetan", "Deepa", "Farhan",
                                 "Gauri", "Harish", "Indira", "Jatin", "Kiran", "Lalita", "Madhav", "Naina", "Omkar"};
    const char *const last[] = {"Agarwal", "Banerjee", "Chauhan", "Desai", "Gupta", "Hegde", "Iyengar", "Jain",
                                "Kapoor", "Menon", "Nair", "Patel", "Qureshi", "Saxena", "Thakur", "Vyas"};
    for (int i = 0; i < count; ++i) {
        large->phrases << QStringLiteral("%1 %2").arg(QLatin1String(first[i % std::size(first)]),
                                                      QLatin1String(last[(i / std::size(first)) % std::size(last)]));
        large->numbers << QStringLiteral("7%1").arg((qint64(i) * 387420489LL) % 1000000000LL, 9, 10, QLatin1Char('0'));
    }
    return large;
}

// The grammar of `count` patients built from nothing, then again after a few of them changed
// (a refresh that brought new patients and an edited name): the second build is the one a
// running clinic pays, in the background, whenever its list changes.
void reportLargeGrammar(SpeechDecoder &decoder, int count)
{
    auto large = madeUpClinic(count);
    decoder.setVocabulary(large);
    const double firstStart = threadSeconds();
    decoder.begin(10000, 1400);
    decoder.finish();
    const double first = threadSeconds() - firstStart;
    auto changed = std::make_shared<SpeechVocabulary>(*large);
    const char *const renamed[] = {"Zubin Kothari", "Tara Bhandari", "Imran Sheikh", "Leela Naidu", "Parth Trivedi"};
    for (int i = 0; i < int(std::size(renamed)) && i * 7 < changed->phrases.size(); ++i) {
        changed->phrases[i * 7] = QLatin1String(renamed[i]);
        changed->numbers[i * 7] = QStringLiteral("81234567%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    changed->phrases << QStringLiteral("Tanvi Deshpande") << QStringLiteral("Rustom Wadia");
    changed->numbers << QStringLiteral("9123400001") << QStringLiteral("9123400002");
    decoder.setVocabulary(changed);
    const double againStart = threadSeconds();
    decoder.begin(10000, 1400);
    decoder.finish();
    const double again = threadSeconds() - againStart;
    std::printf("grammar of %d patients: %.3f s CPU to build, %.3f s again after 7 of them changed\n", count, first,
                again);
    std::fflush(stdout);
}

struct Voice {
    const char *name;
    int speed;
};
const Voice voices[] = {{"en-us", 150}, {"en-gb", 175}, {"en-us+f3", 200}, {"en-gb-scotland", 160}, {"en-029", 185},
                        {"en-gb-x-rp", 140}};

struct Utterance {
    QString text;
    int patient; // -1: other speech
    bool isName;
    const Voice *voice;
};

// What a clinic's patients are asked by: each name in three voices and speeds, each mobile
// digit by digit, and a few sentences that are neither; the audio made once.
struct SpokenSet {
    std::vector<Utterance> set;
    std::vector<QByteArray> speech;
};

bool speakSet(const QString &dir, const QList<SeedPatient> &patients, const QStringList &others, SpokenSet *out)
{
    for (int i = 0; i < patients.size(); ++i)
        for (int v = 0; v < 3; ++v)
            out->set.push_back({patients[i].name, i, true, nullptr});
    for (int i = 0; i < patients.size(); ++i)
        out->set.push_back({spacedDigits(patients[i].mobile), i, false, nullptr});
    for (const QString &o : others)
        out->set.push_back({o, -1, false, nullptr});
    out->speech.resize(out->set.size());
    for (size_t k = 0; k < out->set.size(); ++k) {
        out->set[k].voice = &voices[k % std::size(voices)];
        if (!speak(dir, out->set[k].text, QLatin1String(out->set[k].voice->name), out->set[k].voice->speed, 2.0, 0,
                   &out->speech[k]))
            return false;
    }
    return true;
}

struct Score {
    int found = 0, searched = 0, namesFound = 0, names = 0, mobilesFound = 0, mobiles = 0, handedOn = 0;
    double cpu = 0, audio = 0, buildSeconds = 0;
    QStringList misses;
    double share() const { return searched ? 100.0 * found / searched : 0; }
    double factor() const { return audio > 0 ? cpu / audio : 0; }
    void print(const char *which, int patients) const
    {
        std::printf("  %s %d patients: found %d of %d (%.1f %%: names %d/%d, mobiles %d/%d), real-time factor %.3f"
                    " (goals: >= 90 %%, < 0.2)\n",
                    which, patients, found, searched, share(), namesFound, names, mobilesFound, mobiles, factor());
    }
};

// The set decoded with the clinic's vocabulary, as the voice-search dialog hands it over.
Score decodeSet(SpeechDecoder &decoder, const QList<SeedPatient> &patients, const SpokenSet &spoken)
{
    auto vocabulary = std::make_shared<SpeechVocabulary>();
    for (const SeedPatient &p : patients) {
        vocabulary->phrases << p.name;
        vocabulary->numbers << p.mobile;
    }
    Score score;
    const double buildStart = threadSeconds();
    decoder.prepare(vocabulary);
    score.buildSeconds = threadSeconds() - buildStart;
    for (size_t k = 0; k < spoken.set.size(); ++k) {
        const Utterance &u = spoken.set[k];
        const Decoded d = decode(decoder, spoken.speech[k], 10000, 1400);
        if (u.patient < 0) {
            score.handedOn += d.fellBack ? 1 : 0;
            continue;
        }
        score.cpu += d.cpuSeconds;
        score.audio += d.audioSeconds;
        ++score.searched;
        const bool hit = topResult(patients, d.words) == u.patient;
        score.found += hit ? 1 : 0;
        (u.isName ? score.names : score.mobiles) += 1;
        (u.isName ? score.namesFound : score.mobilesFound) += hit ? 1 : 0;
        if (!hit)
            score.misses << QStringLiteral("%1 (%2) -> \"%3\"").arg(u.text, QLatin1String(u.voice->name), d.words);
    }
    return score;
}

// Patients whose names no setting of the grammar or spelling rule was tuned on.
const QList<SeedPatient> &heldOutPatients()
{
    static const QList<SeedPatient> held = [] {
        const char *const names[] = {"Tanvi Deshpande", "Rustom Wadia", "Zubin Kothari", "Tara Bhandari", "Imran Sheikh",
                                     "Leela Naidu", "Parth Trivedi", "Gurpreet Sandhu", "Fatima Ansari", "Vikram Chatterjee",
                                     "Sanjana Iyengar", "Hemant Patil", "Nandini Ghosh", "Omar Siddiqui", "Ritika Saxena",
                                     "Bhavesh Shah", "Jyoti Mishra", "Aniket Pawar", "Swati Kamath", "Devendra Yadav"};
        QList<SeedPatient> out;
        qint64 mobile = 9012345671;
        for (const char *n : names) {
            out.append({QLatin1String(n), QStringLiteral("HLD-%1").arg(out.size() + 1), QString::number(mobile)});
            mobile = 9000000000 + (mobile * 7919 + 104729) % 1000000000;
        }
        return out;
    }();
    return held;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    std::vector<SpeechDecoder::Tuning> tunings;
    int grammarOnly = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--grammar="))) {
            grammarOnly = std::max(1, arg.mid(10).toInt());
        } else if (arg.startsWith(QLatin1String("--tuning="))) {
            for (const QString &pair : arg.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QStringList v = pair.split(QLatin1Char(','));
                SpeechDecoder::Tuning t;
                if (v.size() >= 2) {
                    t.garbageEntry = v[0].toDouble();
                    t.garbageLoop = v[1].toDouble();
                }
                if (v.size() >= 3)
                    t.otherNumbers = v[2].toDouble();
                if (v.size() >= 2)
                    tunings.push_back(t);
            }
        } else {
            runs = std::max(1, arg.toInt());
        }
    }
    if (tunings.empty())
        tunings.push_back({});

    if (grammarOnly) {
        SpeechDecoder decoder;
        QString error;
        if (!decoder.load(SpeechDecoder::defaultModelDir(), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        reportLargeGrammar(decoder, grammarOnly);
        return 0;
    }

    QTemporaryDir dir;
    QByteArray pcm;
    const QString longText = QStringLiteral(
        "Please find the patient named Ramesh Kumar from the main branch. His mobile number ends in four five six, "
        "he came in last Tuesday with a headache and a mild cough that lasted two weeks, and the doctor asked him "
        "to return after ten days for a follow up visit.");
    if (!dir.isValid() || !speak(dir.path(), longText, QStringLiteral("en-us"), 175, 10, 10, &pcm))
        return 1;

    SpeechDecoder decoder;
    QString error;
    const double loadStart = threadSeconds();
    if (!decoder.load(SpeechDecoder::defaultModelDir(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double loadSeconds = threadSeconds() - loadStart;

    // 1. The open model on continuous speech: neither the limit nor a pause may end it early.
    std::vector<double> factors;
    for (int r = 0; r < runs; ++r) {
        const Decoded d = decode(decoder, pcm, 11000, 60000);
        factors.push_back(d.cpuSeconds / d.audioSeconds);
    }
    std::sort(factors.begin(), factors.end());
    const double median = factors[factors.size() / 2];
    std::printf("model load: %.2f s CPU\n", loadSeconds);
    std::printf("open model, 10.0 s of speech: real-time factor median %.3f, best %.3f, worst %.3f (goal < 0.3)\n", median,
                factors.front(), factors.back());

    // 2. Voice search over the seed's patients, and over a clinic of names no tuning saw.
    const QList<SeedPatient> patients = seedPatients();
    if (patients.isEmpty()) {
        std::fprintf(stderr, "no patients in the seed\n");
        return 1;
    }
    const QStringList others{QStringLiteral("headache and fever since monday"), QStringLiteral("please show me the reports"),
                             QStringLiteral("the medicine was not working"), QStringLiteral("good morning doctor how are you"),
                             QStringLiteral("she has a cough and a cold"), QStringLiteral("book an appointment for tomorrow")};
    SpokenSet seedSet, heldOutSet;
    if (!speakSet(dir.path(), patients, others, &seedSet) || !speakSet(dir.path(), heldOutPatients(), {}, &heldOutSet))
        return 1;
    double share = 0, searchFactor = 0;
    for (const SpeechDecoder::Tuning &tuning : tunings) {
        decoder.tuning = tuning;
        const Score seed = decodeSet(decoder, patients, seedSet);
        const Score heldOut = decodeSet(decoder, heldOutPatients(), heldOutSet);
        share = seed.share();
        searchFactor = seed.factor();
        std::printf("voice search, tuning %g,%g,%g (%.3f s CPU to build the seed's grammar):\n", tuning.garbageEntry,
                    tuning.garbageLoop, tuning.otherNumbers, seed.buildSeconds);
        seed.print("the seed's", int(patients.size()));
        heldOut.print("held-out", int(heldOutPatients().size()));
        std::printf("  other speech handed to the open model: %d of %d\n", seed.handedOn, int(others.size()));
        for (const QString &m : seed.misses)
            std::printf("  missed (seed): %s\n", qPrintable(m));
        for (const QString &m : heldOut.misses)
            std::printf("  missed (held-out): %s\n", qPrintable(m));
        std::fflush(stdout);
    }

    // 3. The grammar of a large clinic.
    reportLargeGrammar(decoder, 10000);

    return median < 0.3 && share >= 90 && searchFactor < 0.2 ? 0 : 2;
}
