#include "models/ReplyReaders.h"

#include "models/ClinicDefaults.h"
#include "models/JsonRead.h"
#include "models/PatientIndex.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace sj = simdjson::ondemand;
using JsonRead::Error;

namespace ReplyReaders {
namespace {

// The body is not well-formed JSON (as opposed to a value of the wrong type).
class BadJson : public Error
{
public:
    using Error::Error;
};

[[noreturn, gnu::noinline, gnu::cold]] void broken(simdjson::error_code e)
{
    throw BadJson(QString::fromLatin1(simdjson::error_message(e)));
}

// Called for every token: the throw stays out of line so this inlines.
inline void check(simdjson::error_code e)
{
    if (e != simdjson::SUCCESS) [[unlikely]]
        broken(e);
}

// Whether a key is the given text: a length test and, for that length only, a fixed-size
// compare the compiler inlines; a record's reader tries a dozen keys per member.
template <size_t N>
inline bool is(std::string_view key, const char (&text)[N])
{
    return key.size() == N - 1 && std::memcmp(key.data(), text, N - 1) == 0;
}

QString typeName(sj::json_type t)
{
    switch (t) {
    case sj::json_type::null: return QStringLiteral("null");
    case sj::json_type::boolean: return QStringLiteral("a boolean");
    case sj::json_type::number: return QStringLiteral("a number");
    case sj::json_type::string: return QStringLiteral("a string");
    case sj::json_type::array: return QStringLiteral("an array");
    case sj::json_type::object: return QStringLiteral("an object");
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void wrongType(std::string_view key, const char *expected, const QString &got)
{
    throw Error(QStringLiteral("\"%1\": expected %2, got %3")
                    .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1String(expected), got));
}

[[noreturn]] void wrongType(std::string_view key, const char *expected, sj::json_type t)
{
    wrongType(key, expected, typeName(t));
}

[[noreturn]] void missing(std::string_view key, const char *expected)
{
    wrongType(key, expected, QStringLiteral("nothing"));
}

[[gnu::noinline]] std::string_view unescapedKey(sj::field &f)
{
    std::string_view key;
    check(f.unescaped_key().get(key));
    return key;
}

// A member's key. Most keys hold no escape: they are read where they stand in the body, without
// the copy unescaping makes; one with an escape is unescaped (and so checked). The body's padding
// lets a key be looked at 16 bytes at a time past its closing quote.
inline std::string_view keyOf(sj::field &f)
{
    const char *const raw = f.key().raw();
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
    for (size_t at = 0;; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(raw + at));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, quote)));
        const unsigned stops = quotes | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, backslash)));
        if (stops) {
            const unsigned first = unsigned(__builtin_ctz(stops));
            if ((quotes >> first) & 1)
                return std::string_view(raw, at + first);
            return unescapedKey(f);
        }
    }
#else
    const char *c = raw;
    while (*c != '"' && *c != '\\')
        ++c;
    if (*c == '"')
        return std::string_view(raw, size_t(c - raw));
    return unescapedKey(f);
#endif
}

inline sj::json_type typeOf(sj::value &v)
{
    sj::json_type t;
    check(v.type().get(t));
    return t;
}

QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Texts that repeat from entry to entry (a gender, a status, a doctor, a potency) share one
// QString: a refresh would otherwise allocate each of them thousands of times.
class Interned
{
public:
    QString get(std::string_view raw)
    {
        for (int i = 0; i < used; ++i)
            if (raws[i] == raw)
                return values[i];
        QString value = toQString(raw);
        if (used < capacity && raw.size() <= 64) {
            raws[used] = std::string(raw);
            values[used] = value;
            ++used;
        }
        return value;
    }

private:
    static constexpr int capacity = 8;
    std::string raws[capacity];
    QString values[capacity];
    int used = 0;
};

std::string_view stringOf(sj::value &v)
{
    std::string_view s;
    check(v.get_string().get(s));
    return s;
}

bool boolOf(sj::value &v)
{
    bool b = false;
    check(v.get_bool().get(b));
    return b;
}

void consumeNull(sj::value &v)
{
    bool isNull = false;
    check(v.is_null().get(isNull));
    if (!isNull)
        throw BadJson(QStringLiteral("invalid literal"));
}

// A number as Qt's parser keeps it: an integer when it fits in 64 bits signed, else a double.
struct Number {
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
    double toDouble() const { return isInteger ? double(integer) : real; }
};

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, what strtod is given (it takes more).
bool isJsonNumber(std::string_view t)
{
    size_t i = 0;
    auto digitsFrom = [&t, &i] {
        const size_t first = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - first;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i < t.size() && t[i] == '0')
        ++i;
    else if (digitsFrom() == 0)
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (digitsFrom() == 0)
            return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (digitsFrom() == 0)
            return false;
    }
    return i == t.size();
}

Number numberOf(sj::value &v)
{
    std::string_view token = v.raw_json_token();
    // Most numbers are integers that fit (ids, counts): read as one, which consumes nothing when
    // it fails. "-0" is left to the general reading, which keeps its sign.
    if (!(token.size() > 1 && token[0] == '-' && token[1] == '0')) {
        int64_t i = 0;
        if (v.get_int64().get(i) == simdjson::SUCCESS)
            return Number{true, i, 0};
    }
    sj::number n;
    const simdjson::error_code e = v.get_number().get(n);
    if (e == simdjson::SUCCESS) {
        switch (n.get_number_type()) {
        case sj::number_type::signed_integer: return Number{true, n.get_int64(), 0};
        case sj::number_type::unsigned_integer: return Number{false, 0, double(n.get_uint64())};
        case sj::number_type::floating_point_number:
            // An integer beyond 64 bits is not always rounded as Qt (strtod) rounds it.
            if (token.find_first_of(".eE") != std::string_view::npos)
                return Number{false, 0, n.get_double()};
            break;
        }
    }
    // An integer beyond 64 bits (a real or an error to simdjson): a double, rounded as Qt reads
    // it. A token that is no JSON number is a broken body.
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n'
                              || token.back() == '\r'))
        token.remove_suffix(1);
    if (!isJsonNumber(token))
        check(e == simdjson::SUCCESS ? simdjson::NUMBER_ERROR : e);
    const std::string text(token);
    char *end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(d))
        check(simdjson::NUMBER_ERROR);
    return Number{false, 0, d};
}

std::optional<qint64> exactInteger(double d)
{
    if (!std::isfinite(d) || std::trunc(d) != d)
        return std::nullopt;
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

QString numberText(const Number &n)
{
    if (n.isInteger)
        return QString::number(n.integer);
    if (const auto i = exactInteger(n.real))
        return QString::number(*i);
    return QString::number(n.real, 'g', QLocale::FloatingPointShortest);
}

// Walks a value this reader does not keep, so a broken body is caught wherever it breaks.
void skip(sj::value v)
{
    switch (typeOf(v)) {
    case sj::json_type::object: {
        sj::object o;
        check(v.get_object().get(o));
        for (auto fieldResult : o) {
            sj::field f;
            check(std::move(fieldResult).get(f));
            (void)keyOf(f);
            skip(f.value());
        }
        return;
    }
    case sj::json_type::array: {
        sj::array a;
        check(v.get_array().get(a));
        for (auto element : a) {
            sj::value e;
            check(std::move(element).get(e));
            skip(e);
        }
        return;
    }
    case sj::json_type::string: (void)stringOf(v); return;
    case sj::json_type::number: (void)numberOf(v); return;
    case sj::json_type::boolean: (void)boolOf(v); return;
    case sj::json_type::null: consumeNull(v); return;
    }
}

// An array or object as Qt writes it compactly (keys sorted), so the text forms stay as before.
QJsonDocument qtDocument(sj::value &v)
{
    std::string_view raw;
    check(simdjson::to_json_string(v).get(raw));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(raw.data(), qsizetype(raw.size())), &error);
    if (error.error != QJsonParseError::NoError)
        throw BadJson(error.errorString());
    return doc;
}

// The text form of any value: a string as it is, 12 as "12", true as "true", null as "null",
// arrays and objects as compact JSON.
QString textForm(sj::value &v)
{
    switch (typeOf(v)) {
    case sj::json_type::string: return toQString(stringOf(v));
    case sj::json_type::boolean: return boolOf(v) ? QStringLiteral("true") : QStringLiteral("false");
    case sj::json_type::number: return numberText(numberOf(v));
    case sj::json_type::null: consumeNull(v); return QStringLiteral("null");
    case sj::json_type::array:
    case sj::json_type::object: return QString::fromUtf8(qtDocument(v).toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("null");
}

// Each rule answers nullopt for JSON null, so the caller keeps its default.
std::optional<QString> text(std::string_view key, sj::value &v)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::null) {
        consumeNull(v);
        return std::nullopt;
    }
    if (t != sj::json_type::string)
        wrongType(key, "a string", t);
    return toQString(stringOf(v));
}

QString requiredText(std::string_view key, sj::value &v)
{
    const sj::json_type t = typeOf(v);
    if (t != sj::json_type::string)
        wrongType(key, "a string", t);
    return toQString(stringOf(v));
}

// The "text" rule, through an interned set.
std::optional<QString> text(std::string_view key, sj::value &v, Interned &interned)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::null) {
        consumeNull(v);
        return std::nullopt;
    }
    if (t != sj::json_type::string)
        wrongType(key, "a string", t);
    return interned.get(stringOf(v));
}

QString requiredText(std::string_view key, sj::value &v, Interned &interned)
{
    const sj::json_type t = typeOf(v);
    if (t != sj::json_type::string)
        wrongType(key, "a string", t);
    return interned.get(stringOf(v));
}

std::optional<QString> textOrNull(std::string_view key, sj::value &v)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::null) {
        consumeNull(v);
        return std::nullopt;
    }
    if (t != sj::json_type::string)
        wrongType(key, "a string or null", t);
    return toQString(stringOf(v));
}

std::optional<QString> textFormOrNull(sj::value &v)
{
    if (typeOf(v) == sj::json_type::null) {
        consumeNull(v);
        return std::nullopt;
    }
    return textForm(v);
}

std::optional<int> integer(std::string_view key, sj::value &v)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::null) {
        consumeNull(v);
        return std::nullopt;
    }
    if (t == sj::json_type::number) {
        const Number n = numberOf(v);
        // An integral real such as 7.0 counts as the integer, as it always has.
        const std::optional<qint64> i = n.isInteger ? std::optional<qint64>(n.integer) : exactInteger(n.real);
        if (i && *i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
            return int(*i);
        wrongType(key, "an integer", t);
    }
    wrongType(key, "an integer", t);
}

bool flag(std::string_view key, sj::value &v)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::null) {
        consumeNull(v);
        return false;
    }
    if (t != sj::json_type::boolean)
        wrongType(key, "a boolean", t);
    return boolOf(v);
}

// "decimal from any": nullopt for null; the default when the text form does not parse.
std::optional<double> decimalFromAny(sj::value &v, double def)
{
    switch (typeOf(v)) {
    case sj::json_type::null: consumeNull(v); return std::nullopt;
    case sj::json_type::number: {
        const double d = numberOf(v).toDouble();
        return std::isfinite(d) ? d : def;
    }
    case sj::json_type::string: return JsonRead::parseDecimal(toQString(stringOf(v))).value_or(def);
    case sj::json_type::boolean:
    case sj::json_type::array:
    case sj::json_type::object: skip(v); return def; // their text forms never parse
    }
    return def;
}

int integerFromAny(sj::value &v, int def)
{
    std::optional<qint64> i;
    switch (typeOf(v)) {
    case sj::json_type::null: consumeNull(v); return def;
    case sj::json_type::number: {
        const Number n = numberOf(v);
        i = JsonRead::parseInteger(numberText(n));
        break;
    }
    case sj::json_type::string: i = JsonRead::parseInteger(toQString(stringOf(v))); break;
    default: skip(v); return def;
    }
    if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
        return def;
    return int(*i);
}

// Whether a text made before is the text of these UTF-8 bytes.
bool sameText(const QString &made, std::string_view raw)
{
    const qsizetype n = qsizetype(raw.size());
    if (made.size() == n) {
        // ASCII bytes are their own UTF-16 units: Qt's Latin-1 compare, eight bytes checked at once.
        quint64 high = 0;
        size_t k = 0;
        for (; k + 8 <= raw.size(); k += 8) {
            quint64 word;
            std::memcpy(&word, raw.data() + k, 8);
            high |= word;
        }
        for (; k < raw.size(); ++k)
            high |= static_cast<unsigned char>(raw[k]);
        if (!(high & 0x8080808080808080ULL))
            return QStringView(made) == QLatin1StringView(raw.data(), n);
    } else if (made.size() > n) {
        return false; // a text has no more units than bytes
    }
    return QAnyStringView::equal(QStringView(made), QUtf8StringView(raw.data(), n));
}

// The texts of the last list of its kind read on this thread, by entry: a refresh mostly reads
// the same texts at the same places again (an entry or two further on when one came or went
// before), and a text already made is shared instead of made and freed again. Which record it
// was made for does not matter: equal texts are the same value.
class TextRecall
{
public:
    // A patient's texts, and the entry's own id and number (a token, a prescription's).
    enum Field { Id, Uhid, Name, Mobile, EntryId, EntryText, Fields };

    void begin()
    {
        if (complete)
            for (int f = 0; f < Fields; ++f)
                std::swap(previous[f], current[f]);
        for (int f = 0; f < Fields; ++f) {
            current[f].clear();
            current[f].resize(previous[f].size());
        }
        complete = false;
    }

    void finish(qsizetype entries)
    {
        for (int f = 0; f < Fields; ++f)
            current[f].resize(size_t(entries));
        complete = true;
    }

    // An entry taken whole from the last list: its texts are those of entry `from` there.
    void carryOver(qsizetype entry, qsizetype from)
    {
        for (int f = 0; f < Fields; ++f) {
            std::vector<QString> &now = current[f];
            if (size_t(entry) >= now.size())
                now.resize(size_t(entry) + 1);
            if (from >= 0 && size_t(from) < previous[f].size())
                now[size_t(entry)] = previous[f][size_t(from)];
        }
    }

    QString text(Field field, qsizetype entry, std::string_view raw)
    {
        const std::vector<QString> &was = previous[field];
        QString out;
        bool found = false;
        for (const qsizetype at : {entry, entry - 1, entry + 1}) {
            if (at >= 0 && size_t(at) < was.size() && !was[size_t(at)].isNull() && sameText(was[size_t(at)], raw)) {
                out = was[size_t(at)];
                found = true;
                break;
            }
        }
        if (!found)
            out = toQString(raw);
        std::vector<QString> &now = current[field];
        if (size_t(entry) >= now.size())
            now.resize(size_t(entry) + 1);
        now[size_t(entry)] = out;
        return out;
    }

    bool busy = false;

private:
    std::vector<QString> previous[Fields], current[Fields];
    bool complete = false;
};

template <class T>
TextRecall &textRecall()
{
    thread_local TextRecall recall;
    return recall;
}

// What one reply's entries share: one "now" (what a missing or unreadable date reads as, looked
// up only when needed), the repeating texts, and for a refresh's list the texts of the last one.
class ReadState
{
public:
    // The text of `raw` for the field of the entry being read.
    QString made(TextRecall::Field field, std::string_view raw)
    {
        return recall ? recall->text(field, entry, raw) : toQString(raw);
    }
    TextRecall *recall = nullptr;
    qsizetype entry = 0;

    const QDateTime &now()
    {
        if (!current)
            current = QDateTime::currentDateTime();
        return *current;
    }
    Interned gender, address, status, doctor, potency, dose;
    qsizetype medicines = 0; // the last order's, room for the next one's

private:
    std::optional<QDateTime> current;
};

// The date-times read on this thread, by their text. A refresh reads the same dates again and
// again (each record's, every 15 seconds), and making a local QDateTime asks the C library for
// the zone each time; a text read before is that date-time again, as the zone stays as it was
// (see LocalTime::pinSystemZone). Texts that did not read are not kept: they read as "now".
class DateTimeTexts
{
public:
    const QDateTime *find(std::string_view text) const
    {
        const auto found = read.find(text);
        return found == read.end() ? nullptr : &found->second;
    }
    void keep(std::string_view text, const QDateTime &value)
    {
        if (text.size() > longest)
            return;
        if (read.size() >= most) // a few refreshes' worth of distinct dates
            read.clear();
        read.emplace(std::string(text), value);
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    static constexpr size_t longest = 40;
    static constexpr size_t most = 200000;
    std::unordered_map<std::string, QDateTime, Hash, std::equal_to<>> read;
};

DateTimeTexts &dateTimeTexts()
{
    thread_local DateTimeTexts texts;
    return texts;
}

QDateTime dateTime(std::string_view key, sj::value &v, ReadState &state)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::null) {
        consumeNull(v);
        return state.now();
    }
    if (t != sj::json_type::string)
        wrongType(key, "a date-time string", t);
    const std::string_view s = stringOf(v);
    DateTimeTexts &texts = dateTimeTexts();
    if (const QDateTime *known = texts.find(s))
        return *known;
    if (auto parsed = JsonRead::parseIsoDateTime(QByteArrayView(s.data(), qsizetype(s.size())))) {
        texts.keep(s, *parsed);
        return *parsed;
    }
    return state.now();
}

sj::object objectOf(std::string_view key, sj::value &v, const char *expected = "an object")
{
    const sj::json_type t = typeOf(v);
    if (t != sj::json_type::object)
        wrongType(key, expected, t);
    sj::object o;
    check(v.get_object().get(o));
    return o;
}

// Calls visit(key, value) for every member, in document order.
template <class Visit>
void members(sj::object &o, Visit &&visit)
{
    for (auto fieldResult : o) {
        sj::field f;
        check(std::move(fieldResult).get(f));
        visit(keyOf(f), f.value());
    }
}

// Reads every entry of an array, each of which must be an object, in order.
template <class ReadEntry>
void entries(sj::value &v, const char *what, ReadEntry &&readEntry)
{
    const sj::json_type t = typeOf(v);
    if (t != sj::json_type::array)
        throw Error(QLatin1String(what) + QStringLiteral(": expected an array, got ") + typeName(t));
    sj::array a;
    check(v.get_array().get(a));
    qsizetype i = 0;
    for (auto element : a) {
        sj::value e;
        check(std::move(element).get(e));
        const sj::json_type et = typeOf(e);
        if (et != sj::json_type::object)
            wrongType(std::string(what) + '[' + std::to_string(i) + ']', "an object", et);
        sj::object o;
        check(e.get_object().get(o));
        readEntry(o);
        ++i;
    }
}

// An id's text form; an integer's is its token ("61"), a string's the string.
QString idText(sj::value &v, ReadState &state, TextRecall::Field field)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::string)
        return state.made(field, stringOf(v));
    if (t == sj::json_type::number) {
        std::string_view token = v.raw_json_token();
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
            token.remove_suffix(1);
        int64_t i = 0;
        if (!(token.size() > 1 && token[0] == '-' && token[1] == '0') && v.get_int64().get(i) == simdjson::SUCCESS)
            return state.made(field, token);
    }
    return textForm(v);
}

// A text that must be there, as the entry's own field of the recall.
QString requiredText(std::string_view key, sj::value &v, ReadState &state, TextRecall::Field field)
{
    const sj::json_type t = typeOf(v);
    if (t != sj::json_type::string)
        wrongType(key, "a string", t);
    return state.made(field, stringOf(v));
}

// ---- the records ----

// One patient object as its members come: which keys it carried, and what its checks need after
// the last member. A list's patient must name its uhid, name and mobile; an order's copy never
// carries visits or dues.
class PatientRead
{
public:
    PatientRead(Patient::Context context, ReadState &state)
        : state(state), fromList(context == Patient::Context::PatientList),
          fromOrder(context == Patient::Context::OrderEntry), p(std::make_shared<Patient>())
    {
        p->id = QStringLiteral("null");
        p->address = ClinicDefaults::cityAddress();
    }

    void take(std::string_view key, sj::value &v)
    {
        using namespace PatientKeys;
        if (is(key, "id")) {
            p->id = idText(v);
        } else if (is(key, "uhid")) {
            takeNamingText(key, v, p->uhid, Uhid, TextRecall::Uhid);
        } else if (is(key, "name")) {
            takeNamingText(key, v, p->name, Name, TextRecall::Name);
        } else if (is(key, "age")) {
            if (auto i = integer(key, v)) {
                p->age = *i;
                carried |= Age;
            } else {
                p->age = 30;
            }
        } else if (is(key, "gender")) {
            if (auto t = text(key, v, state.gender)) {
                p->gender = std::move(*t);
                carried |= Gender;
            } else {
                p->gender = QStringLiteral("Female");
            }
        } else if (is(key, "mobile")) {
            takeNamingText(key, v, p->mobile, Mobile, TextRecall::Mobile);
        } else if (is(key, "address")) {
            if (auto t = text(key, v, state.address)) {
                p->address = std::move(*t);
                carried |= Address;
            } else {
                p->address = ClinicDefaults::cityAddress();
            }
        } else if (is(key, "registeredOn")) {
            if (typeOf(v) != sj::json_type::null)
                carried |= RegisteredOn;
            p->registeredOn = dateTime(key, v, state);
            haveDate = true;
        } else if (is(key, "totalVisits")) {
            if (fromOrder) {
                skip(v);
            } else if (auto i = integer(key, v)) {
                p->totalVisits = *i;
                carried |= TotalVisits;
            } else {
                p->totalVisits = 1;
            }
        } else if (is(key, "duesAmount")) {
            takeDues(0, v);
        } else if (is(key, "dues_amount")) {
            takeDues(1, v);
        } else if (is(key, "dues")) {
            takeDues(2, v);
        } else if (is(key, "due_amount")) {
            takeDues(3, v);
        } else {
            skip(v);
        }
    }

    PatientPtr finish(quint16 *carriedOut)
    {
        using namespace PatientKeys;
        if (fromList) {
            if (!(carried & Uhid))
                missing("uhid", "a string");
            if (!(carried & Name))
                missing("name", "a string");
            if (!(carried & Mobile))
                missing("mobile", "a string");
        }
        if (!haveDate)
            p->registeredOn = state.now();
        if (fromOrder) {
            p->totalVisits = 1;
            p->duesAmount = 0;
        } else if (duesRank < 4) {
            p->duesAmount = dues;
            carried |= Dues;
        }
        if (carriedOut)
            *carriedOut = carried;
        return std::move(p);
    }

private:
    // The uhid, name and mobile: required in a list, a text when given elsewhere (null leaves
    // the default).
    void takeNamingText(std::string_view key, sj::value &v, QString &field, quint16 bit, TextRecall::Field recalled)
    {
        const sj::json_type t = typeOf(v);
        if (!fromList && t == sj::json_type::null) {
            consumeNull(v);
            return;
        }
        if (t != sj::json_type::string)
            wrongType(key, "a string", t);
        field = state.made(recalled, stringOf(v));
        carried |= bit;
    }

    QString idText(sj::value &v) { return ReplyReaders::idText(v, state, TextRecall::Id); }

    // The four dues keys, in the order they win (`rank` 0 first) whatever order they come in.
    void takeDues(int rank, sj::value &v)
    {
        if (fromOrder) {
            skip(v);
            return;
        }
        const auto d = decimalFromAny(v, 0);
        if (d && rank < duesRank) {
            duesRank = rank;
            dues = *d;
        }
    }

    ReadState &state;
    const bool fromList;
    const bool fromOrder;
    PatientPtr p;
    quint16 carried = 0;
    bool haveDate = false;
    int duesRank = 4; // which of the four dues keys gave the value; 4: none
    double dues = 0;
};

PatientPtr readPatient(sj::object &o, Patient::Context context, quint16 *carriedOut, ReadState &state)
{
    PatientRead read(context, state);
    members(o, [&read](std::string_view key, sj::value v) { read.take(key, v); });
    return read.finish(carriedOut);
}

PrescribedMedicine readMedicine(sj::object &o, ReadState &state)
{
    PrescribedMedicine m;
    bool haveName = false;
    members(o, [&](std::string_view key, sj::value v) {
        if (is(key, "name")) {
            m.name = requiredText(key, v);
            haveName = true;
        } else if (is(key, "potency")) {
            m.potency = text(key, v, state.potency).value_or(QString());
        } else if (is(key, "dose")) {
            m.dose = text(key, v, state.dose).value_or(QString());
        } else if (is(key, "days")) {
            m.days = integer(key, v).value_or(5);
        } else if (is(key, "price")) {
            m.price = decimalFromAny(v, 15.0).value_or(15.0);
        } else {
            skip(v);
        }
    });
    if (!haveName)
        missing("name", "a string");
    return m;
}

AppointmentPtr readAppointment(sj::object &o, quint16 *carried, ReadState &state)
{
    auto a = std::make_shared<Appointment>();
    a->id = QStringLiteral("null");
    bool haveToken = false, haveStatus = false, haveTime = false;
    members(o, [&](std::string_view key, sj::value v) {
        if (is(key, "patient")) {
            sj::object po = objectOf(key, v);
            a->patient = readPatient(po, Patient::Context::QueueEntry, carried, state);
        } else if (is(key, "id")) {
            a->id = idText(v, state, TextRecall::EntryId);
        } else if (is(key, "tokenNumber")) {
            a->tokenNumber = requiredText(key, v, state, TextRecall::EntryText);
            haveToken = true;
        } else if (is(key, "appointmentTime")) {
            a->appointmentTime = dateTime(key, v, state);
            haveTime = true;
        } else if (is(key, "status")) {
            a->status = requiredText(key, v, state.status);
            haveStatus = true;
        } else if (is(key, "isEmergency")) {
            a->isEmergency = flag(key, v);
        } else if (is(key, "doctorName")) {
            a->doctorName = text(key, v, state.doctor).value_or(QString());
        } else {
            skip(v); // "branchId" is read and dropped: any value will do
        }
    });
    if (!a->patient)
        missing("patient", "an object");
    if (!haveToken)
        missing("tokenNumber", "a string");
    if (!haveStatus)
        missing("status", "a string");
    if (!haveTime)
        a->appointmentTime = state.now();
    return a;
}

// An order's "medicines": a list whose every entry reads, else the order does not read.
QList<PrescribedMedicine> readMedicines(sj::value &v, ReadState &state)
{
    const sj::json_type t = typeOf(v);
    if (t != sj::json_type::array)
        throw Error(QStringLiteral("medicines: expected an array, got ") + typeName(t));
    QList<PrescribedMedicine> out;
    out.reserve(qMax<qsizetype>(state.medicines, 1));
    entries(v, "medicines", [&](sj::object &mo) { out.append(readMedicine(mo, state)); });
    state.medicines = out.size();
    return out;
}

// An order's "symptoms": each in its text form; null leaves them as they are.
void readSymptoms(sj::value &v, QStringList &symptoms)
{
    const sj::json_type t = typeOf(v);
    if (t == sj::json_type::null) {
        consumeNull(v);
        return;
    }
    if (t != sj::json_type::array)
        wrongType("symptoms", "an array", t);
    sj::array a;
    check(v.get_array().get(a));
    symptoms.clear();
    for (auto element : a) {
        sj::value e;
        check(std::move(element).get(e));
        symptoms.append(textForm(e));
    }
}

PrescriptionPtr readPrescription(sj::object &o, quint16 *carried, ReadState &state)
{
    auto p = std::make_shared<Prescription>();
    p->id = QStringLiteral("null");
    p->doctorName = ClinicDefaults::doctorName();
    bool haveMedicines = false, haveNumber = false, haveDate = false;
    int clinicRank = 2; // "clinic_name" before "clinicName"
    members(o, [&](std::string_view key, sj::value v) {
        if (is(key, "patient")) {
            sj::object po = objectOf(key, v);
            p->patient = readPatient(po, Patient::Context::OrderEntry, carried, state);
        } else if (is(key, "medicines")) {
            p->medicines = readMedicines(v, state);
            haveMedicines = true;
        } else if (is(key, "id")) {
            p->id = idText(v, state, TextRecall::EntryId);
        } else if (is(key, "prescriptionNumber")) {
            p->prescriptionNumber = requiredText(key, v, state, TextRecall::EntryText);
            haveNumber = true;
        } else if (is(key, "doctorName")) {
            p->doctorName = text(key, v, state.doctor).value_or(ClinicDefaults::doctorName());
        } else if (is(key, "doctorDegree")) {
            p->doctorDegree = textOrNull(key, v);
        } else if (is(key, "doctorRegNo")) {
            p->doctorRegNo = textOrNull(key, v);
        } else if (is(key, "clinic_name") || is(key, "clinicName")) {
            const int rank = is(key, "clinic_name") ? 0 : 1;
            auto t = textFormOrNull(v);
            if (t && rank < clinicRank) {
                clinicRank = rank;
                p->clinicName = std::move(t);
            }
        } else if (is(key, "date")) {
            p->date = dateTime(key, v, state);
            haveDate = true;
        } else if (is(key, "symptoms")) {
            readSymptoms(v, p->symptoms);
        } else if (is(key, "notes")) {
            p->notes = text(key, v).value_or(QString());
        } else if (is(key, "advice")) {
            p->advice = text(key, v).value_or(QString());
        } else if (is(key, "totalAmount")) {
            p->totalAmount = decimalFromAny(v, 0).value_or(0);
        } else if (is(key, "status")) {
            p->status = text(key, v, state.status).value_or(QStringLiteral("pending"));
        } else if (is(key, "isOnlineOrder")) {
            p->isOnlineOrder = flag(key, v);
        } else if (is(key, "shippingAddress")) {
            p->shippingAddress = textOrNull(key, v);
        } else if (is(key, "paymentMode")) {
            p->paymentMode = textFormOrNull(v);
        } else if (is(key, "daysDispensed")) {
            // The text form parsed as an integer: "7" and 7 both give 7; null and junk give 0.
            p->daysDispensed = integerFromAny(v, 0);
        } else if (is(key, "proforma")) {
            if (typeOf(v) == sj::json_type::object)
                p->proforma = qtDocument(v).object();
            else
                skip(v);
        } else {
            skip(v); // "amountPaid" and "amountDue" are read and dropped: any value will do
        }
    });
    if (!p->patient)
        missing("patient", "an object");
    if (!haveMedicines)
        throw Error(QStringLiteral("medicines: expected an array, got nothing"));
    if (!haveNumber)
        missing("prescriptionNumber", "a string");
    if (!haveDate)
        p->date = state.now();
    return p;
}

// ---- documents ----

// What each thread keeps from one reply to the next: a parser, whose buffers grow to the
// largest reply it has read, and a padded copy of the body when the body has no room of its
// own. A refresh reads its large replies on one thread, so neither is made again, nor its
// pages touched anew, at every refresh. Past `keepLimit` they are let go after use.
struct ThreadReader
{
    static constexpr size_t keepLimit = 32 * 1024 * 1024;
    sj::parser parser;
    std::vector<char> copy;
    bool busy = false;
};

ThreadReader &threadReader()
{
    thread_local ThreadReader reader;
    return reader;
}

// The body with the padding simdjson reads past its end: the body itself when its buffer has
// room to spare (as ApiService leaves it), else a padded copy in `buffer`.
simdjson::padded_string_view paddedView(const QByteArray &bytes, std::vector<char> &buffer)
{
    // data_ptr() only hands out the pointer; nothing is written.
    if (const_cast<QByteArray &>(bytes).data_ptr().freeSpaceAtEnd() >= qsizetype(simdjson::SIMDJSON_PADDING))
        return simdjson::padded_string_view(bytes.constData(), size_t(bytes.size()),
                                            size_t(bytes.size()) + simdjson::SIMDJSON_PADDING);
    const size_t size = size_t(bytes.size());
    if (buffer.size() < size + simdjson::SIMDJSON_PADDING)
        buffer.resize(size + simdjson::SIMDJSON_PADDING);
    std::copy_n(bytes.constData(), size, buffer.data());
    std::fill_n(buffer.data() + size, simdjson::SIMDJSON_PADDING, '\0');
    return simdjson::padded_string_view(buffer.data(), size, buffer.size());
}

// Invalid UTF-8 is read as Qt reads it, with replacement characters.
QByteArray repairedUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8();
}

// The bytes a document was parsed from: where they start as the parser saw them (a copy, at
// times) and the array that holds them, which an entry's mark keeps.
struct ParsedBytes {
    const char *base = nullptr;
    QByteArray held;
};

template <class Run>
auto withDocument(const QByteArray &bytes, Run &&run)
{
    // The thread's parser, unless a read on this thread is using it already.
    ThreadReader &kept = threadReader();
    std::optional<ThreadReader> own;
    ThreadReader &reader = kept.busy ? own.emplace() : kept;
    reader.busy = true;
    struct Release {
        ThreadReader &reader;
        ~Release()
        {
            reader.busy = false;
            if (reader.parser.capacity() > ThreadReader::keepLimit)
                reader.parser = sj::parser();
            if (reader.copy.capacity() > ThreadReader::keepLimit)
                std::vector<char>().swap(reader.copy);
        }
    } release{reader};

    sj::document doc;
    simdjson::padded_string_view view = paddedView(bytes, reader.copy);
    simdjson::error_code e = reader.parser.iterate(view).get(doc);
    if (e == simdjson::UTF8_ERROR) {
        const QByteArray repaired = repairedUtf8(bytes);
        view = paddedView(repaired, reader.copy);
        check(reader.parser.iterate(view).get(doc));
        return run(doc, ParsedBytes{view.data(), repaired});
    }
    check(e);
    return run(doc, ParsedBytes{view.data(), bytes});
}

void requireEnd(sj::document &doc)
{
    // Past the root value there is no token left: asking where it stands is out of bounds.
    const char *where = nullptr;
    if (doc.current_location().get(where) == simdjson::SUCCESS)
        throw BadJson(QStringLiteral("garbage at the end of the document"));
}

// One list entry appended: its record and, for the queue and the orders, the keys its patient carried.
void appendEntry(sj::object &o, Entries<PatientPtr> &list, ReadState &state)
{
    list.records.append(readPatient(o, Patient::Context::PatientList, nullptr, state));
}

void appendEntry(sj::object &o, Entries<AppointmentPtr> &list, ReadState &state)
{
    quint16 carried = 0;
    list.records.append(readAppointment(o, &carried, state));
    list.carried.append(carried);
}

void appendEntry(sj::object &o, Entries<PrescriptionPtr> &list, ReadState &state)
{
    quint16 carried = 0;
    list.records.append(readPrescription(o, &carried, state));
    list.carried.append(carried);
}

template <class T>
qsizetype &lastCount()
{
    thread_local qsizetype count = 0;
    return count;
}

// Room for a list as long as the last one this thread read of its kind (the next refresh's
// is about as long): the records are not copied again and again as the list grows.
template <class T>
void reserveAsLast(Entries<T> &list)
{
    list.records.reserve(lastCount<T>());
    if constexpr (!std::is_same_v<T, PatientPtr>)
        list.carried.reserve(lastCount<T>());
}

template <class T>
void rememberCount(const Entries<T> &list)
{
    lastCount<T>() = list.records.size() + list.records.size() / 16;
}

// An entry's fingerprint: its bytes hashed with this process's own seed, and their length.
quint64 entryHash(std::string_view raw)
{
    static const size_t seed = QHashSeed::globalSeed();
    return quint64(qHash(QByteArrayView(raw.data(), qsizetype(raw.size())), seed)) ^ (quint64(raw.size()) << 48);
}

// The memo entry with this fingerprint at or about where the last one was found (`drift`
// places on from the entry's own place, which follows it); -1 when none.
template <class T>
qint32 findInMemo(const ListMemo<T> &memo, qsizetype entry, qsizetype &drift, quint64 hash)
{
    const qsizetype n = qsizetype(memo.entries.size());
    for (const qsizetype step : {0, 1, -1, 2}) {
        const qsizetype at = entry + drift + step;
        if (at >= 0 && at < n && memo.entries[size_t(at)].hash == hash) {
            drift = at - entry;
            return qint32(at);
        }
    }
    return -1;
}

// The list's entries, each marked; an entry whose bytes the memo holds takes its record. Where
// the last read took most of its entries from its memo, each entry is fingerprinted before it
// is read, and read only when it is new; otherwise read first and fingerprinted after.
template <class T>
void markedEntries(sj::value &v, const char *what, Entries<T> &list, ReadState &state, const ReadMemo<T> &memo,
                   const ParsedBytes &parsed)
{
    const ListMemo<T> *last = memo.last.get();
    const bool hashFirst = last && !last->entries.empty() && last->hits * 4 >= qsizetype(last->entries.size());
    list.body = parsed.held;
    list.marks.reserve(size_t(list.records.capacity()));
    const sj::json_type t = typeOf(v);
    if (t != sj::json_type::array)
        throw Error(QLatin1String(what) + QStringLiteral(": expected an array, got ") + typeName(t));
    sj::array a;
    check(v.get_array().get(a));
    qsizetype drift = 0;
    for (auto element : a) {
        sj::value e;
        check(std::move(element).get(e));
        const qsizetype i = list.records.size();
        const sj::json_type et = typeOf(e);
        if (et != sj::json_type::object)
            wrongType(std::string(what) + '[' + std::to_string(i) + ']', "an object", et);
        const char *const start = e.raw_json_token().data();
        sj::object o;
        check(e.get_object().get(o));
        state.entry = i;
        EntryMark mark;
        mark.offset = qint32(start - parsed.base);
        if (hashFirst) {
            std::string_view raw;
            check(o.raw_json().get(raw));
            mark.length = qint32(raw.size());
            mark.hash = entryHash(raw);
            mark.memo = findInMemo(*last, i, drift, mark.hash);
            if (mark.memo >= 0) {
                list.records.append(last->entries[size_t(mark.memo)].record);
                if constexpr (!std::is_same_v<T, PatientPtr>)
                    list.carried.append(0);
                if (state.recall)
                    state.recall->carryOver(i, mark.memo);
                list.marks.push_back(mark);
                continue;
            }
            bool any = false;
            check(o.reset().get(any));
            appendEntry(o, list, state);
        } else {
            appendEntry(o, list, state);
            const char *end = nullptr;
            check(e.current_location().get(end));
            mark.length = qint32(end - start);
            mark.hash = entryHash(std::string_view(start, size_t(end - start)));
            if (last)
                mark.memo = findInMemo(*last, i, drift, mark.hash);
            if (mark.memo >= 0)
                list.records.last() = last->entries[size_t(mark.memo)].record;
        }
        list.marks.push_back(mark);
    }
}

template <class T>
Reply<T> readEnvelope(const QByteArray &bytes, std::string_view listKey, const ReadMemo<T> &memo)
{
    Reply<T> reply;
    reply.status = QStringLiteral("null");
    try {
        withDocument(bytes, [&](sj::document &doc, const ParsedBytes &parsed) {
            sj::json_type t;
            check(doc.type().get(t));
            if (t != sj::json_type::object)
                return;
            sj::object top;
            check(doc.get_object().get(top));
            bool listSeen = false, ruleBroken = false;
            auto readStatus = [&](sj::value &v) {
                const bool isString = typeOf(v) == sj::json_type::string;
                reply.status = textForm(v);
                reply.success = isString && reply.status == QLatin1String("success");
            };
            for (auto fieldResult : top) {
                sj::field f;
                check(std::move(fieldResult).get(f));
                const std::string_view key = keyOf(f);
                sj::value v = f.value();
                if (is(key, "status")) {
                    readStatus(v);
                } else if (key == listKey && !listSeen) {
                    listSeen = true;
                    try {
                        Entries<T> list;
                        reserveAsLast(list);
                        ReadState state;
                        TextRecall &recall = textRecall<T>();
                        if (!recall.busy) {
                            recall.busy = true;
                            recall.begin();
                            state.recall = &recall;
                        }
                        struct Release {
                            TextRecall *recall;
                            ~Release()
                            {
                                if (recall)
                                    recall->busy = false;
                            }
                        } release{state.recall};
                        if (memo.fingerprint)
                            markedEntries(v, listKey.data(), list, state, memo, parsed);
                        else
                            entries(v, listKey.data(), [&](sj::object &o) {
                                state.entry = list.records.size();
                                appendEntry(o, list, state);
                            });
                        if (state.recall)
                            state.recall->finish(list.records.size());
                        rememberCount(list);
                        reply.list = std::move(list);
                    } catch (const BadJson &) {
                        throw;
                    } catch (const Error &e) {
                        reply.error = e.message();
                        ruleBroken = true;
                        break;
                    }
                } else {
                    skip(v);
                }
            }
            if (ruleBroken) {
                // The rest must still be well-formed, and "status" may come after the list.
                doc.rewind();
                check(doc.get_object().get(top));
                members(top, [&](std::string_view key, sj::value v) {
                    if (is(key, "status"))
                        readStatus(v);
                    else
                        skip(v);
                });
            }
            requireEnd(doc);
            reply.isObject = true;
            if (!listSeen)
                reply.error = QString::fromUtf8(listKey.data(), qsizetype(listKey.size()))
                              + QStringLiteral(": expected an array, got nothing");
        });
    } catch (const Error &e) {
        // BadJson, or a failure of the parser itself.
        Reply<T> broken;
        broken.status = QStringLiteral("null");
        broken.error = e.message();
        return broken;
    } catch (const std::exception &e) {
        Reply<T> broken;
        broken.status = QStringLiteral("null");
        broken.error = QString::fromUtf8(e.what());
        return broken;
    }
    return reply;
}

// A document whose root is the value itself (a list or one entry).
template <class R, class Read>
std::optional<R> readRoot(const QByteArray &json, QString *error, Read &&read)
{
    try {
        return withDocument(json, [&](sj::document &doc, const ParsedBytes &) -> std::optional<R> {
            sj::value root;
            // A scalar root cannot be handed over as a value; the adapters pass only arrays
            // and objects, and a scalar is no list and no entry.
            sj::json_type t;
            check(doc.type().get(t));
            if (t != sj::json_type::array && t != sj::json_type::object)
                throw Error(QStringLiteral("expected an array or an object, got ") + typeName(t));
            check(doc.get_value().get(root));
            R out = read(root);
            requireEnd(doc);
            return out;
        });
    } catch (const Error &e) {
        if (error)
            *error = e.message();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// A document whose root is a list of entries.
template <class T>
std::optional<Entries<T>> entryList(const QByteArray &json, QString *error, const char *key)
{
    return readRoot<Entries<T>>(json, error, [key](sj::value &v) {
        Entries<T> out;
        ReadState state;
        entries(v, key, [&](sj::object &o) { appendEntry(o, out, state); });
        return out;
    });
}

} // namespace

quint64 bodyHash(const QByteArray &utf8)
{
    // Qt's seeded byte hash runs at memory speed; the size keeps two lengths apart besides.
    constexpr size_t seed = 0x9e3779b97f4a7c15ULL;
    return quint64(qHash(QByteArrayView(utf8), seed)) ^ (quint64(utf8.size()) << 40);
}

Reply<PatientPtr> patients(const QByteArray &utf8, const ReadMemo<PatientPtr> &memo)
{
    return readEnvelope<PatientPtr>(utf8, "patients", memo);
}

Reply<AppointmentPtr> queue(const QByteArray &utf8, const ReadMemo<AppointmentPtr> &memo)
{
    return readEnvelope<AppointmentPtr>(utf8, "appointments", memo);
}

Reply<PrescriptionPtr> orders(const QByteArray &utf8, const ReadMemo<PrescriptionPtr> &memo)
{
    return readEnvelope<PrescriptionPtr>(utf8, "orders", memo);
}

namespace {

// The bytes of entry `i` of a marked list, as a document of their own.
template <class T>
QByteArray entryBytes(const Entries<T> &list, qsizetype i)
{
    const EntryMark &mark = list.marks.at(size_t(i));
    if (mark.offset < 0 || qsizetype(mark.offset) + mark.length > list.body.size())
        throw Error(QStringLiteral("the entry's bytes are not held"));
    return QByteArray::fromRawData(list.body.constData() + mark.offset, mark.length);
}

template <class T, class Read>
std::optional<std::pair<T, quint16>> rereadWith(const Entries<T> &list, qsizetype i, QString *error, Read &&read)
{
    if (i < 0 || size_t(i) >= list.marks.size()) {
        if (error)
            *error = QStringLiteral("no such entry");
        return std::nullopt;
    }
    try {
        return readRoot<std::pair<T, quint16>>(entryBytes(list, i), error, [&read](sj::value &v) {
            sj::object o = objectOf("entry", v);
            ReadState state;
            quint16 carried = 0;
            T record = read(o, &carried, state);
            return std::pair<T, quint16>{std::move(record), carried};
        });
    } catch (const Error &e) {
        if (error)
            *error = e.message();
    }
    return std::nullopt;
}

} // namespace

std::optional<std::pair<PatientPtr, quint16>> reread(const Entries<PatientPtr> &list, qsizetype i, QString *error)
{
    return rereadWith(list, i, error, [](sj::object &o, quint16 *carried, ReadState &state) {
        return readPatient(o, Patient::Context::PatientList, carried, state);
    });
}

std::optional<std::pair<AppointmentPtr, quint16>> reread(const Entries<AppointmentPtr> &list, qsizetype i, QString *error)
{
    return rereadWith(list, i, error, &readAppointment);
}

std::optional<std::pair<PrescriptionPtr, quint16>> reread(const Entries<PrescriptionPtr> &list, qsizetype i,
                                                          QString *error)
{
    return rereadWith(list, i, error, &readPrescription);
}

std::optional<QList<PatientPtr>> patientList(const QByteArray &json, QString *error)
{
    auto list = entryList<PatientPtr>(json, error, "patients");
    if (!list)
        return std::nullopt;
    return std::move(list->records);
}

std::optional<Entries<AppointmentPtr>> appointmentList(const QByteArray &json, QString *error)
{
    return entryList<AppointmentPtr>(json, error, "appointments");
}

std::optional<Entries<PrescriptionPtr>> prescriptionList(const QByteArray &json, QString *error)
{
    return entryList<PrescriptionPtr>(json, error, "orders");
}

std::optional<PatientPtr> patientEntry(const QByteArray &json, Patient::Context context, QString *error)
{
    return readRoot<PatientPtr>(json, error, [context](sj::value &v) {
        sj::object o = objectOf("patient", v);
        ReadState state;
        return readPatient(o, context, nullptr, state);
    });
}

std::optional<AppointmentPtr> appointmentEntry(const QByteArray &json, QString *error)
{
    return readRoot<AppointmentPtr>(json, error, [](sj::value &v) {
        sj::object o = objectOf("appointment", v);
        ReadState state;
        return readAppointment(o, nullptr, state);
    });
}

std::optional<PrescriptionPtr> prescriptionEntry(const QByteArray &json, QString *error)
{
    return readRoot<PrescriptionPtr>(json, error, [](sj::value &v) {
        sj::object o = objectOf("order", v);
        ReadState state;
        return readPrescription(o, nullptr, state);
    });
}

std::optional<PrescribedMedicine> medicineEntry(const QByteArray &json, QString *error)
{
    return readRoot<PrescribedMedicine>(json, error, [](sj::value &v) {
        sj::object o = objectOf("medicine", v);
        ReadState state;
        return readMedicine(o, state);
    });
}

} // namespace ReplyReaders
