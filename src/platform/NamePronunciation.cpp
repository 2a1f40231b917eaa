#include "NamePronunciation.h"

#include <initializer_list>
#include <vector>

namespace NamePronunciation {
namespace {

bool isVowel(QChar c) { return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u'; }

// One spelling's sound: its choices, the likeliest first; each choice is a run of phones.
using Choices = std::vector<QStringList>;

Choices one(std::initializer_list<const char *> phones)
{
    QStringList run;
    for (const char *p : phones)
        run << QLatin1String(p);
    return {run};
}

Choices either(std::initializer_list<std::initializer_list<const char *>> choices)
{
    Choices out;
    for (const auto &choice : choices)
        out.push_back(one(choice).front());
    return out;
}

struct Reader
{
    const QString &w;
    qsizetype i = 0;
    std::vector<Choices> sounds;

    QChar at(qsizetype k) const { return k < w.size() ? w.at(k) : QChar(); }
    bool vowelAt(qsizetype k) const { return k < w.size() && isVowel(w.at(k)); }
    bool startsHere(const char *spelling) const { return QStringView(w).mid(i).startsWith(QLatin1String(spelling)); }
    void take(qsizetype letters, Choices choices)
    {
        sounds.push_back(std::move(choices));
        i += letters;
    }

    // Spellings of two or three letters that make one sound.
    bool group()
    {
        // "eer" at the end of a syllable, said with the r or, as an English reader does, with
        // a vowel in its place ("Sameer").
        if (startsHere("eer") && !vowelAt(i + 3)) {
            take(3, either({{"IY", "R"}, {"IY", "ER"}, {"IH", "R"}}));
            return true;
        }
        struct Spelling {
            const char *letters;
            Choices sound;
        };
        static const std::vector<Spelling> groups = {
            {"ksh", one({"K", "SH"})},        {"chh", one({"CH"})},
            {"aa", one({"AA"})},              {"ai", either({{"AY"}, {"EY"}})},
            {"au", either({{"AW"}, {"AO"}})}, {"ee", one({"IY"})},
            {"ei", either({{"EY"}, {"IY"}})}, {"oo", one({"UW"})},
            {"ou", either({{"UW"}, {"AW"}})}, {"oi", one({"OY"})},
            {"oy", one({"OY"})},              {"bh", one({"B"})},
            {"ch", one({"CH"})},              {"dh", one({"D"})},
            {"gh", one({"G"})},               {"jh", one({"JH"})},
            {"kh", either({{"K"}, {"K", "HH"}})}, {"ph", one({"F"})},
            {"sh", one({"SH"})},              {"th", either({{"T"}, {"TH"}})},
            {"ck", one({"K"})},               {"qu", one({"K", "W"})},
        };
        for (const Spelling &s : groups) {
            if (startsHere(s.letters)) {
                take(qsizetype(qstrlen(s.letters)), s.sound);
                return true;
            }
        }
        // "ay" before a consonant or at the end is one vowel ("Jay"); before a vowel the y starts
        // the next syllable ("Jayant").
        if (startsHere("ay") && !vowelAt(i + 2)) {
            take(2, either({{"EY"}, {"AY"}}));
            return true;
        }
        if (startsHere("ng") && !vowelAt(i + 2)) {
            take(2, one({"NG"}));
            return true;
        }
        return false;
    }

    void vowel(QChar c)
    {
        const bool last = i == w.size() - 1;
        // An "a" before an "r" and a vowel: the open "a" of "Varun".
        if (c == u'a' && at(i + 1) == u'r' && vowelAt(i + 2)) {
            take(1, either({{"AH"}, {"AA"}, {"AE"}}));
            return;
        }
        // A vowel and an "r" that closes the syllable.
        if (at(i + 1) == u'r' && !vowelAt(i + 2)) {
            switch (c.unicode()) {
            case u'a': take(2, one({"AA", "R"})); return;
            case u'e': take(2, either({{"ER"}, {"EH", "R"}})); return;
            case u'i': take(2, either({{"ER"}, {"IY", "ER"}, {"IH", "R"}})); return;
            case u'o': take(2, one({"AO", "R"})); return;
            default: take(2, either({{"ER"}, {"UH", "R"}})); return;
            }
        }
        // The first choice is how the name is said in India, the second how an English reader
        // would say it, the third another reading.
        switch (c.unicode()) {
        case u'a': take(1, last ? one({"AH"}) : either({{"AH"}, {"AE"}, {"AA"}})); return;
        case u'e': take(1, last ? either({{"EY"}, {"IY"}}) : either({{"EH"}, {"EY"}})); return;
        case u'i': take(1, last ? one({"IY"}) : either({{"IH"}, {"IY"}})); return;
        case u'o': take(1, either({{"OW"}, {"AA"}})); return;
        default:
            if (last)
                take(1, one({"UW"}));
            else
                take(1, i == 0 ? either({{"UW"}, {"AH"}, {"UH"}}) : either({{"UH"}, {"AH"}, {"UW"}}));
            return;
        }
    }

    void consonant(QChar c)
    {
        switch (c.unicode()) {
        case u'y':
            if (i == 0 || (vowelAt(i + 1) && (i == 0 || vowelAt(i - 1))))
                take(1, one({"Y"}));
            else if (vowelAt(i + 1)) // after a consonant: a glide, or a vowel of its own ("Kavya")
                take(1, either({{"Y"}, {"IY"}}));
            else
                take(1, either({{"IY"}, {"AY"}}));
            return;
        case u'g':
            take(1, at(i + 1) == u'e' || at(i + 1) == u'i' ? either({{"G"}, {"JH"}}) : one({"G"}));
            return;
        case u'h':
            // Sounded before a vowel ("Rahul"); otherwise it only marks the vowel ("Singh").
            if (vowelAt(i + 1))
                take(1, one({"HH"}));
            else
                ++i;
            return;
        case u'c':
            take(1, at(i + 1) == u'e' || at(i + 1) == u'i' || at(i + 1) == u'y' ? one({"S"}) : one({"K"}));
            return;
        case u'x': take(1, one({"K", "S"})); return;
        case u'q': take(1, one({"K"})); return;
        case u'j': take(1, one({"JH"})); return;
        case u'w': take(1, either({{"W"}, {"V"}})); return;
        default: break;
        }
        static const char plain[][2] = {{'b', 'B'}, {'d', 'D'}, {'f', 'F'}, {'k', 'K'}, {'l', 'L'}, {'m', 'M'},
                                        {'n', 'N'}, {'p', 'P'}, {'r', 'R'}, {'s', 'S'}, {'t', 'T'}, {'v', 'V'}, {'z', 'Z'}};
        for (const auto &[letter, phone] : plain) {
            if (c == QLatin1Char(letter)) {
                take(1, {QStringList{QString(QLatin1Char(phone))}});
                return;
            }
        }
        ++i;
    }

    void read()
    {
        while (i < w.size()) {
            if (group())
                continue;
            const QChar c = w.at(i);
            // A doubled consonant sounds once ("Pallavi").
            if (!isVowel(c) && at(i + 1) == c) {
                ++i;
                continue;
            }
            if (isVowel(c))
                vowel(c);
            else
                consonant(c);
        }
    }
};

} // namespace

QString spokenForm(const QString &word)
{
    QString out;
    out.reserve(word.size());
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            out += c;
        else if (u >= u'A' && u <= u'Z')
            out += QChar(char16_t(u - u'A' + u'a'));
        else
            return {};
    }
    return out;
}

QStringList of(const QString &spoken, int most)
{
    Reader reader{spoken};
    reader.read();
    // The n-th pronunciation takes every spelling's n-th choice (or its last): the choices
    // are ordered alike, so the variants stay few and each is of one kind.
    QStringList out;
    for (int n = 0; n < most; ++n) {
        QStringList phones;
        for (const Choices &sound : reader.sounds)
            phones += sound[std::min(size_t(n), sound.size() - 1)];
        const QString text = phones.join(QLatin1Char(' '));
        if (!text.isEmpty() && !out.contains(text))
            out << text;
    }
    return out;
}

QString withoutClosingR(const QString &phones)
{
    static const QStringList vowels = {"AA", "AE", "AH", "AO", "AW", "AY", "EH", "ER",
                                       "EY", "IH", "IY", "OW", "OY", "UH", "UW"};
    const QStringList in = phones.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList out;
    bool changed = false;
    for (qsizetype k = 0; k < in.size(); ++k) {
        const bool vowelNext = k + 1 < in.size() && vowels.contains(in[k + 1]);
        if (in[k] == u"R" && !vowelNext && k > 0 && vowels.contains(in[k - 1])) {
            changed = true;
            continue;
        }
        if (in[k] == u"ER" && !vowelNext) {
            changed = true;
            out << QStringLiteral("AH");
            continue;
        }
        out << in[k];
    }
    return changed ? out.join(QLatin1Char(' ')) : QString();
}

} // namespace NamePronunciation
