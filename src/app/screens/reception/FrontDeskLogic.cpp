/*
 * Widget-free helpers for the reception screens: filtering the day's appointments by date and
 * search, formatting tokens, statuses and reminder texts, picking and totalling patients who owe,
 * and validating a typed collection amount. The screens pass in lists from the clinic state and
 * show what comes back.
 */
#include "screens/reception/FrontDeskLogic.h"

#include "models/DisplayText.h"
#include "models/Format.h"

#include <QRegularExpression>

#include <cmath>

namespace FrontDesk {

bool onDay(const QDateTime &when, const QDateTime &day)
{
    return when.isValid() && day.isValid() && when.date() == day.date();
}

bool appointmentMatches(const Appointment &a, const QString &query)
{
    const QString q = query.toLower().trimmed();
    if (q.isEmpty())
        return true;
    const Patient *p = a.patient.get();
    // A null patient leaves only the token to match; the token test runs either way.
    return (p && (p->name.toLower().contains(q) || p->uhid.toLower().contains(q) || p->mobile.contains(q)))
        || a.tokenNumber.toLower().contains(q);
}

QList<AppointmentPtr> dayAppointments(const QList<AppointmentPtr> &all, const QDateTime &day, const QString &query)
{
    QList<AppointmentPtr> out;
    for (const AppointmentPtr &a : all)
        if (a && onDay(a->appointmentTime, day) && appointmentMatches(*a, query))
            out << a;
    return out;
}

QString tokenText(const QString &token)
{
    // A visit booked here has no token until the server's queue gives it one.
    if (token.isEmpty())
        return {};
    // A token already starting with "#" is only isolated, so "#105" does not become "##105".
    return token.startsWith(QLatin1Char('#')) ? DisplayText::isolated(token) : QStringLiteral("#") + DisplayText::isolated(token);
}

Kit::PillFace statusPill(const QString &status)
{
    // Compared lower-cased, so "Consulted" and "DONE" both give Done; an unknown status keeps its
    // original casing in the grey pill.
    const QString s = status.toLower();
    if (s == QLatin1String("consulted") || s == QLatin1String("done"))
        return Kit::PillFace::ofTone(QStringLiteral("Done"), Kit::Tone::Success);
    if (s == QLatin1String("approved") || s == QLatin1String("confirmed"))
        return Kit::PillFace::ofTone(QStringLiteral("Confirmed"), Kit::Tone::Info);
    if (s == QLatin1String("pending") || s == QLatin1String("waiting"))
        return Kit::PillFace::ofTone(QStringLiteral("Waiting"), Kit::Tone::Warning);
    if (s == QLatin1String("no show"))
        return Kit::PillFace::ofTone(QStringLiteral("No Show"), Kit::Tone::Error);
    return Kit::PillFace::ofTone(status, Kit::Tone::Muted);
}

QString doctorText(const QString &doctorName)
{
    return doctorName.isEmpty() ? QStringLiteral("Dr. Not Assigned") : doctorName;
}

QString appointmentReminder(const Appointment &a)
{
    // A missing patient gives an empty name, and an empty token leaves out the "(token ...)" part.
    const QString name = DisplayText::isolated(a.patient ? a.patient->name : QString());
    const QString token = tokenText(a.tokenNumber);
    return QStringLiteral("Hello ") + name + QStringLiteral(", this is a reminder of your appointment")
        + (token.isEmpty() ? QString() : QStringLiteral(" (token ") + token + QLatin1Char(')')) + QStringLiteral(" on ")
        + Format::formatDateText(a.appointmentTime)
        + QStringLiteral(" at ") + Format::time12h(a.appointmentTime) + QStringLiteral(" at Halvenor Clinic.");
}

QList<PatientPtr> withDues(const QList<PatientPtr> &patients)
{
    QList<PatientPtr> out;
    for (const PatientPtr &p : patients)
        if (p && std::isfinite(p->duesAmount) && p->duesAmount > 0)
            out << p;
    return out;
}

bool duesMatch(const Patient &p, const QString &query)
{
    const QString q = query.trimmed().toLower();
    return q.isEmpty() || p.name.toLower().contains(q) || p.uhid.toLower().contains(q) || p.mobile.toLower().contains(q);
}

QList<PatientPtr> duesMatching(const QList<PatientPtr> &owing, const QString &query)
{
    QList<PatientPtr> out;
    // duesMatching and totalDues dereference every entry, so they rely on the non-null list that
    // withDues returns.
    for (const PatientPtr &p : owing)
        if (duesMatch(*p, query))
            out << p;
    return out;
}

double totalDues(const QList<PatientPtr> &owing)
{
    double sum = 0;
    for (const PatientPtr &p : owing)
        sum += p->duesAmount;
    return sum;
}

QString duesReminder(const Patient &p)
{
    return QStringLiteral("Hello ") + DisplayText::isolated(p.name) + QStringLiteral(", this is a reminder regarding your outstanding due of ")
        + Format::rupees(p.duesAmount) + QStringLiteral(" at Velmora Homeopathy.");
}

Amount parseAmount(const QString &text, double due)
{
    QString t = text.trimmed();
    // Grouping commas and spaces are dropped first: "1,250.50" becomes "1250.50".
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return {std::nullopt, QStringLiteral("Enter the amount being paid.")};
    // Rupees and paise: digits with at most two decimals, nothing finer and no exponent.
    static const QRegularExpression money(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!money.match(t).hasMatch() || !ok || !std::isfinite(v))
        return {std::nullopt, QStringLiteral("Enter the amount as a number, such as 500 or 1250.50.")};
    // Counts the digits after the dot: "12.345" has 3 and is refused, "12.30" has 2 and goes on.
    if (const qsizetype dot = t.indexOf(QLatin1Char('.')); dot >= 0 && t.size() - dot - 1 > 2)
        return {std::nullopt, QStringLiteral("Enter the amount with at most two decimals (paise), such as 1250.50.")};
    // Only zero values such as "0" or "0.00" reach this, since a minus sign already failed the
    // pattern.
    if (v <= 0)
        return {std::nullopt, QStringLiteral("The amount must be more than ₹0.")};
    // Half a paisa of slack: the prefilled due is written back from a double.
    if (v > due + 0.005)
        return {std::nullopt, QStringLiteral("The amount cannot be more than the outstanding ") + Format::rupees(due)
                                  + QStringLiteral(".")};
    // Within the slack the value is clipped to the due: with a due held as 299.9999999 and "300"
    // typed, 300 is not above 300.0049999, so 299.9999999 is collected.
    return {std::min(v, due), {}};
}

} // namespace FrontDesk
