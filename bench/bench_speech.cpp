// The recogniser's speed and whether voice search finds the patient:
//   bench_speech [runs] [--tuning=ENTRY,LOOP[,NUMBERS];...]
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
//    often other speech is handed to the open model.
// 3. The grammar's building, for the seed and for 10,000 made-up patients.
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    std::vector<SpeechDecoder::Tuning> tunings;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--tuning="))) {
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

    // 2. Voice search over the seed's patients.
    const QList<SeedPatient> patients = seedPatients();
    if (patients.isEmpty()) {
        std::fprintf(stderr, "no patients in the seed\n");
        return 1;
    }
    auto vocabulary = std::make_shared<SpeechVocabulary>();
    for (const SeedPatient &p : patients) {
        vocabulary->phrases << p.name;
        vocabulary->numbers << p.mobile;
    }
    decoder.setVocabulary(vocabulary);
    const double buildStart = threadSeconds();
    decoder.begin(10000, 1400); // builds the grammar
    decoder.finish();
    const double buildSeconds = threadSeconds() - buildStart;

    struct Voice {
        const char *name;
        int speed;
    };
    const Voice voices[] = {{"en-us", 150}, {"en-gb", 175}, {"en-us+f3", 200}, {"en-gb-scotland", 160}, {"en-029", 185},
                            {"en-gb-x-rp", 140}};
    struct Utterance {
        QString text;
        int patient; // -1: other speech
        QString kind;
    };
    std::vector<Utterance> set;
    for (int i = 0; i < patients.size(); ++i)
        for (int v = 0; v < 3; ++v)
            set.push_back({patients[i].name, i, QStringLiteral("name")});
    for (int i = 0; i < patients.size(); ++i)
        set.push_back({spacedDigits(patients[i].mobile), i, QStringLiteral("mobile")});
    const QStringList others{QStringLiteral("headache and fever since monday"), QStringLiteral("please show me the reports"),
                             QStringLiteral("the medicine was not working"), QStringLiteral("good morning doctor how are you"),
                             QStringLiteral("she has a cough and a cold"), QStringLiteral("book an appointment for tomorrow")};
    for (const QString &o : others)
        set.push_back({o, -1, QStringLiteral("other")});

    // The audio is made once; each tuning given (--tuning=ENTRY,LOOP[,NUMBERS];...) decodes all of it.
    std::vector<QByteArray> speech(set.size());
    for (size_t k = 0; k < set.size(); ++k) {
        const Voice &voice = voices[k % std::size(voices)];
        if (!speak(dir.path(), set[k].text, QLatin1String(voice.name), voice.speed, 2.0, 0, &speech[k]))
            return 1;
    }
    double share = 0, searchFactor = 0;
    for (const SpeechDecoder::Tuning &tuning : tunings) {
        decoder.tuning = tuning;
        int found = 0, searched = 0, namesFound = 0, names = 0, mobilesFound = 0, mobiles = 0, handedOn = 0;
        double cpu = 0, audio = 0;
        QStringList misses;
        for (size_t k = 0; k < set.size(); ++k) {
            const Utterance &u = set[k];
            const Decoded d = decode(decoder, speech[k], 10000, 1400);
            if (u.patient < 0) {
                handedOn += d.fellBack ? 1 : 0;
                continue;
            }
            cpu += d.cpuSeconds;
            audio += d.audioSeconds;
            ++searched;
            const bool hit = topResult(patients, d.words) == u.patient;
            found += hit ? 1 : 0;
            if (u.kind == QLatin1String("name")) {
                ++names;
                namesFound += hit ? 1 : 0;
            } else {
                ++mobiles;
                mobilesFound += hit ? 1 : 0;
            }
            if (!hit)
                misses << QStringLiteral("%1 (%2) -> \"%3\"").arg(u.text, QLatin1String(voices[k % std::size(voices)].name), d.words);
        }
        share = searched ? 100.0 * found / searched : 0;
        searchFactor = audio > 0 ? cpu / audio : 0;
        std::printf("voice search, %d patients, tuning %g,%g,%g (%.3f s CPU to build the grammar):\n", int(patients.size()),
                    tuning.garbageEntry, tuning.garbageLoop, tuning.otherNumbers, buildSeconds);
        std::printf("  found %d of %d (%.1f %%: names %d/%d, mobiles %d/%d), real-time factor %.3f (goals: >= 90 %%, < 0.2)\n",
                    found, searched, share, namesFound, names, mobilesFound, mobiles, searchFactor);
        std::printf("  other speech handed to the open model: %d of %d\n", handedOn, int(others.size()));
        for (const QString &m : misses)
            std::printf("  missed: %s\n", qPrintable(m));
        std::fflush(stdout);
    }

    // 3. The grammar of a large clinic.
    auto large = std::make_shared<SpeechVocabulary>();
    const char *const first[] = {"Aarav", "Aditi", "Akash", "Ananya", "Arjun", "Bhavna", "Chetan", "Deepa", "Farhan",
                                 "Gauri", "Harish", "Indira", "Jatin", "Kiran", "Lalita", "Madhav", "Naina", "Omkar"};
    const char *const last[] = {"Agarwal", "Banerjee", "Chauhan", "Desai", "Gupta", "Hegde", "Iyengar", "Jain",
                                "Kapoor", "Menon", "Nair", "Patel", "Qureshi", "Saxena", "Thakur", "Vyas"};
    for (int i = 0; i < 10000; ++i) {
        large->phrases << QStringLiteral("%1 %2").arg(QLatin1String(first[i % std::size(first)]),
                                                      QLatin1String(last[(i / std::size(first)) % std::size(last)]));
        large->numbers << QStringLiteral("7%1").arg((qint64(i) * 387420489LL) % 1000000000LL, 9, 10, QLatin1Char('0'));
    }
    decoder.setVocabulary(large);
    const double largeStart = threadSeconds();
    decoder.begin(10000, 1400);
    decoder.finish();
    std::printf("grammar of 10000 patients: %.3f s CPU to build\n", threadSeconds() - largeStart);

    return median < 0.3 && share >= 90 && searchFactor < 0.2 ? 0 : 2;
}
