/*
 * Data-driven Qt Test cases pin the exact text that Format and DisplayText give for rupee amounts,
 * decimals, dates and times, JSON ids, mobile numbers, search queries and display text with
 * right-to-left content. Each slot named with a _data suffix fills a table: addColumn fixes the
 * column names and order, and each newRow gives one value per column in that order. The slot of
 * the same name without the suffix reads the current row's values by column name with QFETCH and
 * compares them with the function's result. To add a case, add a newRow line whose values match
 * the columns.
 */
#include "models/DisplayText.h"
#include "models/Format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

class FormatTest : public QObject
{
    Q_OBJECT
private slots:
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("plain");     // rupees()
        QTest::addColumn<QString>("spaced");    // rupees(x, "₹ ")
        QTest::addColumn<QString>("grouped");   // rupeesGrouped()
        QTest::addColumn<QString>("groupedSp"); // rupeesGrouped(x, "₹ ")
        // In each row, the grouped columns differ from the plain ones only by their commas. The
        // 999.999 row shows that rounding to paise happens before grouping: the value becomes
        // 1000.00, and only then does it get the comma in 1,000.00.
        QTest::newRow("0") << 0.0 << "₹0.00" << "₹ 0.00" << "₹0.00" << "₹ 0.00";
        QTest::newRow("99.5") << 99.5 << "₹99.50" << "₹ 99.50" << "₹99.50" << "₹ 99.50";
        QTest::newRow("999.999") << 999.999 << "₹1000.00" << "₹ 1000.00" << "₹1,000.00" << "₹ 1,000.00";
        QTest::newRow("1234.5") << 1234.5 << "₹1234.50" << "₹ 1234.50" << "₹1,234.50" << "₹ 1,234.50";
        // Indian grouping keeps the last three digits together and splits the rest into pairs, so
        // 100000 becomes 1,00,000 and 12345678 becomes 1,23,45,678.
        QTest::newRow("100000") << 100000.0 << "₹100000.00" << "₹ 100000.00" << "₹1,00,000.00" << "₹ 1,00,000.00";
        QTest::newRow("123456.5") << 123456.5 << "₹123456.50" << "₹ 123456.50" << "₹1,23,456.50" << "₹ 1,23,456.50";
        QTest::newRow("1234567.5") << 1234567.5 << "₹1234567.50" << "₹ 1234567.50" << "₹12,34,567.50" << "₹ 12,34,567.50";
        QTest::newRow("12345678") << 12345678.0 << "₹12345678.00" << "₹ 12345678.00" << "₹1,23,45,678.00" << "₹ 1,23,45,678.00";
        // The minus sign comes first, before the rupee sign and before any space the prefix
        // carries.
        QTest::newRow("negative") << -1234.5 << "-₹1234.50" << "-₹ 1234.50" << "-₹1,234.50" << "-₹ 1,234.50";
        // A value that rounds to zero loses its sign, and NaN prints as zero instead of as a NaN
        // text.
        QTest::newRow("negative below a paisa") << -0.001 << "₹0.00" << "₹ 0.00" << "₹0.00" << "₹ 0.00";
        QTest::newRow("NaN") << qQNaN() << "₹0.00" << "₹ 0.00" << "₹0.00" << "₹ 0.00";
    }

    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, plain);
        QFETCH(QString, spaced);
        QFETCH(QString, grouped);
        QFETCH(QString, groupedSp);
        // Each amount goes through both functions, once with the default prefix and once with the
        // spaced one.
        QCOMPARE(Format::rupees(amount), plain);
        QCOMPARE(Format::rupees(amount, QStringLiteral("₹ ")), spaced);
        QCOMPARE(Format::rupeesGrouped(amount), grouped);
        QCOMPARE(Format::rupeesGrouped(amount, QStringLiteral("₹ ")), groupedSp);
    }

    void twoDecimalsAndGrouping()
    {
        // twoDecimals has no grouping and no currency sign. indianGrouped keeps the sign, and puts
        // no comma in values below a thousand, such as 123.
        QCOMPARE(Format::twoDecimals(1250), QStringLiteral("1250.00"));
        QCOMPARE(Format::twoDecimals(-5), QStringLiteral("-5.00"));
        QCOMPARE(Format::indianGrouped(-123456.5), QStringLiteral("-1,23,456.50"));
        QCOMPARE(Format::indianGrouped(123), QStringLiteral("123.00"));
    }

    void shortestDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // A whole number still shows one decimal place, as in "20.0". Any other value prints the
        // shortest digits that read back to the same double, so 0.1 + 0.2 shows its binary
        // rounding error in full.
        QTest::newRow("20") << 20.0 << "20.0";
        QTest::newRow("12.5") << 12.5 << "12.5";
        QTest::newRow("1250") << 1250.0 << "1250.0";
        QTest::newRow("0") << 0.0 << "0.0";
        QTest::newRow("0.1") << 0.1 << "0.1";
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -3.0 << "-3.0";
        QTest::newRow("large") << 123456789.0 << "123456789.0";
    }

    void shortestDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Format::shortestDecimal(value), text);
    }

    void dates_data()
    {
        QTest::addColumn<QDateTime>("dt");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        // The time named midnight is 00:05, so the 12:05 AM row checks that the zero hour prints
        // as 12 AM, and the noon row checks 12 PM. Local times are used so that the formatter has
        // no zone to convert from.
        const QDateTime midnight(QDate(2025, 3, 5), QTime(0, 5), Qt::LocalTime);
        const QDateTime afternoon(QDate(2025, 9, 15), QTime(14, 30), Qt::LocalTime);
        const QDateTime noon(QDate(2026, 1, 1), QTime(12, 0), Qt::LocalTime);
        QTest::newRow("dd MMM yyyy") << midnight << "dMY" << "05 Mar 2025";
        QTest::newRow("d MMM yyyy") << midnight << "dMYshort" << "5 Mar 2025";
        QTest::newRow("dd MMM") << afternoon << "dM" << "15 Sep";
        QTest::newRow("dd-MM-yyyy") << midnight << "dash" << "05-03-2025";
        QTest::newRow("dd/MM/yyyy") << midnight << "slash" << "05/03/2025";
        QTest::newRow("long") << midnight << "long" << "Wednesday, 5 March 2025";
        QTest::newRow("12:05 AM") << midnight << "time" << "12:05 AM";
        QTest::newRow("02:30 PM") << afternoon << "time" << "02:30 PM";
        QTest::newRow("12:00 PM") << noon << "time" << "12:00 PM";
        QTest::newRow("date and time") << afternoon << "dateTime" << "15 Sep 2025, 02:30 PM";
        QTest::newRow("request") << midnight << "request" << "2025-03-05";
        // A UTC input keeps its own wall-clock time, 23:30, and is not moved into the local zone.
        QTest::newRow("UTC stays UTC") << QDateTime(QDate(2025, 3, 5), QTime(23, 30), Qt::UTC) << "dateTime"
                                       << "05 Mar 2025, 11:30 PM";
    }

    void dates()
    {
        QFETCH(QDateTime, dt);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QString out;
        // The pattern key picks the function under test. An unknown key leaves out empty, so the
        // comparison fails instead of passing silently.
        if (pattern == "dMY") out = Format::dateDdMmmYyyy(dt);
        else if (pattern == "dMYshort") out = Format::dateDMmmYyyy(dt);
        else if (pattern == "dM") out = Format::dateDdMmm(dt);
        else if (pattern == "dash") out = Format::dateDdMmYyyy(dt);
        else if (pattern == "slash") out = Format::dateSlashed(dt);
        else if (pattern == "long") out = Format::dateLong(dt);
        else if (pattern == "time") out = Format::time12h(dt);
        else if (pattern == "dateTime") out = Format::dateTime12h(dt);
        else if (pattern == "request") out = Format::requestDate(dt);
        QCOMPARE(out, text);
    }

    void dateOverloads()
    {
        // The QDate overloads give the same text as the QDateTime ones. The 9th of November checks
        // zero padding of day and month in the numeric forms, and no padding of the day in the
        // long form.
        const QDate d(2024, 11, 9);
        QCOMPARE(Format::dateDdMmmYyyy(d), QStringLiteral("09 Nov 2024"));
        QCOMPARE(Format::dateDdMmYyyy(d), QStringLiteral("09-11-2024"));
        QCOMPARE(Format::dateSlashed(d), QStringLiteral("09/11/2024"));
        QCOMPARE(Format::dateLong(d), QStringLiteral("Saturday, 9 November 2024"));
        QCOMPARE(Format::requestDate(d), QStringLiteral("2024-11-09"));
    }

    // The system locale must not leak into the English forms.
    void englishWhateverTheLocale()
    {
        // The current default locale is copied first, because setDefault changes it for the whole
        // process. Under a German default, Qt's own locale formatting would give German month
        // names and a decimal comma.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QDateTime dt(QDate(2025, 3, 5), QTime(15, 5), Qt::LocalTime);
        QCOMPARE(Format::dateTime12h(dt), QStringLiteral("05 Mar 2025, 03:05 PM"));
        QCOMPARE(Format::rupeesGrouped(1234.5), QStringLiteral("₹1,234.50"));
        QCOMPARE(Format::shortestDecimal(12.5), QStringLiteral("12.5"));
        QLocale::setDefault(saved);
    }

    // An id whose text is a whole number travels as a JSON number, anything else as text.
    void jsonId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("json");
        // A text made only of digits, with an optional leading minus, becomes a number. Fractions,
        // spaces, an empty text and the word null all stay strings.
        QTest::newRow("integer") << "15" << QByteArray("15");
        QTest::newRow("negative") << "-3" << QByteArray("-3");
        QTest::newRow("local patient") << "p_1718000000000" << QByteArray("\"p_1718000000000\"");
        QTest::newRow("empty") << "" << QByteArray("\"\"");
        QTest::newRow("fraction") << "12.5" << QByteArray("\"12.5\"");
        QTest::newRow("padded") << " 15" << QByteArray("\" 15\"");
        QTest::newRow("null text") << "null" << QByteArray("\"null\"");
        // 2^53 is still held exactly by a double, so it stays a number. 2^53 + 1 is not, so it and
        // anything larger travel as text to keep every digit.
        QTest::newRow("2^53") << "9007199254740992" << QByteArray("9007199254740992");
        QTest::newRow("beyond 2^53") << "9007199254740993" << QByteArray("\"9007199254740993\"");
        QTest::newRow("beyond int64") << "99999999999999999999" << QByteArray("\"99999999999999999999\"");
    }

    void jsonId()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, json);
        // The id is wrapped in an array because a QJsonDocument needs an array or an object at its
        // top level. Compact output then reads [15] or ["15"], which shows whether a number or a
        // string was made.
        const QByteArray wrapped = QJsonDocument(QJsonArray{Format::jsonId(id)}).toJson(QJsonDocument::Compact);
        QCOMPARE(wrapped, "[" + json + "]");
    }

    void mobiles()
    {
        // displayMobile puts "+91 " in front of whatever it is given, even a number that already
        // starts with +91.
        QCOMPARE(Format::displayMobile(QStringLiteral("9876543210")), QStringLiteral("+91 9876543210"));
        QCOMPARE(Format::displayMobile(QStringLiteral("+919876543210")), QStringLiteral("+91 +919876543210"));
        // mobileDigits keeps every digit, including the 1 after the number, which gives eleven
        // digits. whatsAppNumber puts 91 before the ten digits, with no plus sign.
        QCOMPARE(Format::mobileDigits(QStringLiteral(" 98765-43210&x=1")), QStringLiteral("98765432101"));
        QCOMPARE(Format::whatsAppNumber(QStringLiteral("98765 43210")), QStringLiteral("919876543210"));
    }

    void cleanSearchQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("cleaned");
        // Symbols are dropped and the digits on either side are joined. Spaces are trimmed at the
        // ends. ASCII letters, digits and underscores are kept, while a non-ASCII letter such as Á
        // is removed. Input made only of symbols becomes empty.
        QTest::newRow("plain") << "asha rao" << "asha rao";
        QTest::newRow("punctuation") << "  Asha, Rao! " << "Asha Rao";
        QTest::newRow("mobile") << "+91-98765" << "9198765";
        QTest::newRow("underscore") << "p_17" << "p_17";
        QTest::newRow("non-ASCII letters") << "Ásha" << "sha";
        QTest::newRow("only symbols") << "%&?" << "";
    }

    void cleanSearchQuery()
    {
        QFETCH(QString, query);
        QFETCH(QString, cleaned);
        QCOMPARE(Format::cleanSearchQuery(query), cleaned);
    }

    void displayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("isolated");
        // The constants are the Unicode bidi controls FSI, PDI, RLO, PDF and RLI.
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069)), rlo(QChar(0x202E)), pdf(QChar(0x202C)), rli(QChar(0x2067));
        const QString arabic = QStringLiteral("محمد علي");
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("plain") << u"Asha Verma"_s << u"Asha Verma"_s << u"Asha Verma"_s;
        QTest::newRow("emoji") << u"Ravi 😀👨‍👩‍👧"_s << u"Ravi 😀👨‍👩‍👧"_s << u"Ravi 😀👨‍👩‍👧"_s;
        QTest::newRow("line breaks kept") << u"12 MG Road\nPune"_s << u"12 MG Road\nPune"_s << u"12 MG Road\nPune"_s;
        // cleaned removes C0 and C1 control characters, including NEL. A tab becomes a space, and
        // both CRLF and a lone CR become one newline.
        QTest::newRow("C0 and C1 controls") << u"A\u0001B\u007F\u0085C\tD\r\nE\rF\u009F\u001B"_s
                                            << u"AB\nC D\nE\nF"_s << u"AB\nC D\nE\nF"_s;
        // isolated wraps a line in FSI…PDI only when it holds right-to-left letters or
        // Arabic-Indic digits. Left-to-right text, emoji and line breaks pass through unchanged.
        QTest::newRow("right-to-left letters") << arabic << arabic << fsi + arabic + pdi;
        QTest::newRow("Arabic-Indic digits") << u"١٢٣"_s << u"١٢٣"_s << fsi + u"١٢٣"_s + pdi;
        QTest::newRow("letters beyond the BMP") << u"𞤀𞤁"_s << u"𞤀𞤁"_s << fsi + u"𞤀𞤁"_s + pdi;
        const QString name = u"Zara "_s + rlo + u"roop kumar"_s + pdf + u" "_s + arabic + u" "_s + rlo + u"drop"_s;
        // Override characters inside a name are kept. Isolation only encloses them, so their
        // effect ends at the closing PDI.
        QTest::newRow("override inside") << name << name << fsi + name + pdi;
        QTest::newRow("control and override") << u"Zara\u0007 "_s + rlo + u"x"_s << u"Zara "_s + rlo + u"x"_s
                                              << fsi + u"Zara "_s + rlo + u"x"_s + pdi;
        // Text that is already isolated is wrapped once more, not left as it was.
        QTest::newRow("already isolated") << fsi + arabic + pdi << fsi + arabic + pdi << fsi + fsi + arabic + pdi + pdi;
        // A PDI with no open isolate before it is dropped from the isolated output, although
        // cleaned keeps it.
        QTest::newRow("stray pop dropped") << pdi + rlo + u"ab"_s << pdi + rlo + u"ab"_s << fsi + rlo + u"ab"_s + pdi;
        // An RLI left open is closed with its own PDI before the outer PDI.
        QTest::newRow("open isolate closed") << rli + u"ab"_s << rli + u"ab"_s << fsi + rli + u"ab"_s + pdi + pdi;
        // Each non-empty line is isolated on its own, and the empty line between them stays bare.
        QTest::newRow("each line on its own") << rlo + u"ab\n\ncd"_s << rlo + u"ab\n\ncd"_s
                                              << fsi + rlo + u"ab"_s + pdi + u"\n\n"_s + fsi + u"cd"_s + pdi;
        // The 5000-character name checks that neither function cuts long text.
        const QString longName = rlo + QString(5000, QLatin1Char('x'));
        QTest::newRow("long") << longName << longName << fsi + longName + pdi;
    }

    void displayText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QFETCH(QString, isolated);
        QCOMPARE(DisplayText::cleaned(text), cleaned);
        QCOMPARE(DisplayText::isolated(text), isolated);
        // Isolating what is already shown changes nothing for left-to-right text.
        if (isolated == cleaned)
            QCOMPARE(DisplayText::isolated(isolated), isolated);
    }
};

// QTEST_GUILESS_MAIN runs the cases under a QCoreApplication, since no widget is created.
QTEST_GUILESS_MAIN(FormatTest)
#include "test_format.moc"
