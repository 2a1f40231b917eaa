/*
 * Turns loosely typed request values into ids, numbers, texts and flags, and formats dates and
 * money into the fixed text forms the client reads. The readers return nullopt or an empty value
 * instead of failing, so each route chooses its own error. Times are written by iso without a zone
 * and read back by parse, so stored "time" and "date" fields round-trip through the same format.
 */
#include "Json.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace Json {

std::optional<qint64> id(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Only whole, finite numbers below 9e15 in size are ids, so 3.0 gives 3 and 3.5 gives
        // none; the bound keeps the cast to qint64 exact.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<qint64>(d);
        return std::nullopt;
    }
    if (v.isString()) {
        bool ok = false;
        // A text must hold a whole number after trimming: " 42 " gives 42, while "3.0" gives none.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return {};
}

std::optional<double> number(const QJsonValue &v)
{
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // NaN or infinity, whether sent as text or as a number, gives no value.
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

bool flag(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    // Any other value, undefined included, is read as text, and only "1" or "true" in any case
    // counts as set.
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true");
}

QString iso(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString isoNow()
{
    return iso(QDateTime::currentDateTime());
}

QDateTime parse(const QString &isoText)
{
    QString s = isoText.trimmed();
    // A space between date and time, as in "yyyy-MM-dd HH:mm:ss", becomes T so the ISO parser
    // accepts it; a bare date falls back to the start of that day.
    if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime t = QDateTime::fromString(s, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            t = d.startOfDay();
    }
    return t;
}

QDate day(const QString &isoText)
{
    return parse(isoText).date();
}

QDate parseDay(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

static const QLocale &english()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

QString dayMonthYear(const QDateTime &t)
{
    return english().toString(t, QStringLiteral("dd MMM yyyy"));
}

QString dayMonthYearTime(const QDateTime &t)
{
    return english().toString(t, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QString clock(const QDateTime &t)
{
    return english().toString(t, QStringLiteral("hh:mm AP"));
}

QString rupees(double amount)
{
    const bool negative = amount < 0;
    const QString fixed = QString::number(std::fabs(amount), 'f', 2);
    const QString whole = fixed.left(fixed.size() - 3);
    QString grouped = whole.right(3);
    // Indian grouping puts the last three digits together and then pairs. For 123456.5, whole is
    // "123456", grouped starts as "456", then gains "23," and "1,", giving ₹1,23,456.50.
    for (qsizetype end = whole.size() - 3; end > 0; end -= 2)
        grouped.prepend(whole.mid(std::max<qsizetype>(0, end - 2), std::min<qsizetype>(2, end)) + QLatin1Char(','));
    return QStringLiteral("₹") + (negative ? QStringLiteral("-") : QString()) + grouped + fixed.right(3);
}

QJsonValue resolveRelativeDates(const QJsonValue &v, const QDate &today)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(resolveRelativeDates(e, today));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), resolveRelativeDates(it.value(), today));
        return out;
    }
    // Strings that start with @day but do not fit the form come back unchanged, as do all
    // non-string leaves; arrays and objects are rebuilt recursively.
    if (!v.isString() || !v.toString().startsWith(QLatin1String("@day")))
        return v;
    static const QRegularExpression form(QStringLiteral("^@day([+-]\\d+)?(?: (\\d{1,2}):(\\d{2}))?$"));
    const auto m = form.match(v.toString());
    if (!m.hasMatch())
        return v;
    const QDate d = today.addDays(m.captured(1).isEmpty() ? 0 : m.captured(1).toInt());
    if (m.captured(2).isEmpty())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    return iso(QDateTime(d, QTime(m.captured(2).toInt(), m.captured(3).toInt())));
}

}  // namespace Json
