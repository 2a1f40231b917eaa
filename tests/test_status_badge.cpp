// The status pill: its table of labels and colours, and the pill drawn from it.

#include "theme/AppTheme.h"
#include "widgets/StatusBadge.h"

#include <QDir>
#include <QHBoxLayout>
#include <QtTest>

class StatusBadgeTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the three inputs of lookFor and the label and colour pair it must return.
    // Traced through the rows, the emergency flag wins first, then the online flag, then the
    // status word. The word is matched whatever its case. An unmatched word is shown uppercased
    // with the same colours as pending.
    void labelsAndColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("label");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("text");

        // Colours are compared as whole 32-bit ARGB words with the alpha byte written out. The
        // named pairs are reused so that the fallback rows can be checked against the same values
        // as pending.
        const uint amberBg = 0xFFFEF3C7, amber = 0xFFD97706;
        const uint greenBg = 0xFFD1FAE5, green = 0xFF065F46;
        QTest::newRow("pending") << "pending" << false << false << "PENDING" << amberBg << amber;
        QTest::newRow("capitalised pending") << "Pending" << false << false << "PENDING" << amberBg << amber;
        // A known status maps to its own label text, not just its uppercase form: "APPROVED" in
        // capitals gives "IN CABIN", so matching ignores case for this word as well as for
        // pending.
        QTest::newRow("shouted approved") << "APPROVED" << false << false << "IN CABIN" << 0xFFDBEAFEu << 0xFF1D4ED8u;
        QTest::newRow("consulted") << "Consulted" << false << false << "CONSULTED" << greenBg << green;
        // Dispensed and delivered give the same label and the same colour pair.
        QTest::newRow("dispensed") << "dispensed" << false << false << "DELIVERED" << greenBg << green;
        QTest::newRow("delivered") << "delivered" << false << false << "DELIVERED" << greenBg << green;
        // Not trimmed: a padded status falls through and keeps its space.
        QTest::newRow("padded pending") << " pending" << false << false << " PENDING" << amberBg << amber;
        // Like the padded row, a trailing space stops the match: the label is the word uppercased
        // with its space kept, and the colours are the fallback pair.
        QTest::newRow("trailing space") << "approved " << false << false << "APPROVED " << amberBg << amber;
        QTest::newRow("unknown word") << "completed" << false << false << "COMPLETED" << amberBg << amber;
        // An empty status gives an empty label, not a placeholder, and still gets the fallback
        // colours.
        QTest::newRow("empty") << "" << false << false << "" << amberBg << amber;
        QTest::newRow("emergency flag") << "pending" << true << false << "EMERGENCY" << 0xFFFEE2E2u << 0xFF991B1Bu;
        // With both flags set the emergency look is chosen; the online flag is not consulted.
        QTest::newRow("emergency over online") << "pending" << true << true << "EMERGENCY" << 0xFFFEE2E2u << 0xFF991B1Bu;
        // The online flag replaces the look of the status word "consulted". Its text colour
        // differs from the one the IN CABIN row expects, although both rows share one background.
        QTest::newRow("online over status") << "consulted" << false << true << "ONLINE ORDER" << 0xFFDBEAFEu << 0xFF2563EBu;
        // The word alone is no emergency: only the flag is.
        QTest::newRow("emergency word") << "Emergency" << false << false << "EMERGENCY" << amberBg << amber;
    }

    // Checks the table through the static lookFor and then through a constructed badge. The
    // badge's label must match the table, and status() must return the input exactly as given,
    // spaces and case included.
    void labelsAndColours()
    {
        QFETCH(QString, status);
        QFETCH(bool, emergency);
        QFETCH(bool, online);
        QFETCH(QString, label);
        QFETCH(uint, background);
        QFETCH(uint, text);
        const StatusBadge::Look look = StatusBadge::lookFor(status, emergency, online);
        QCOMPARE(look.label, label);
        // QRgb is an unsigned int, so the uint columns compare with no conversion beyond the cast.
        QCOMPARE(look.background, QRgb(background));
        QCOMPARE(look.text, QRgb(text));

        StatusBadge badge(status, emergency, online);
        QCOMPARE(badge.label(), label);
        QCOMPARE(badge.status(), status);
    }

    // Checks that the size hint follows the label text and that painting uses the background from
    // the look.
    void pillFollowsItsLabel()
    {
        AppTheme::registerFonts();
        StatusBadge badge(QStringLiteral("pending"));
        const QSize pending = badge.sizeHint();
        // Only a floor is checked: the hint must be at least 18 pixels tall, with the sum written
        // out.
        QVERIFY(pending.height() >= 4 + 4 + 10);

        // Going online switches the label to "ONLINE ORDER", which is longer than "PENDING". The
        // width must grow while the height stays the same, so the height does not depend on the
        // label.
        badge.setStatus(QStringLiteral("approved"), false, true);
        QCOMPARE(badge.label(), QStringLiteral("ONLINE ORDER"));
        QVERIFY(badge.sizeHint().width() > pending.width());
        QCOMPARE(badge.sizeHint().height(), pending.height());

        // The pill is painted in its colours: the middle of its left end is the background.
        badge.setStatus(QStringLiteral("consulted"));
        // The badge is sized to its own hint before the grab, so the sampled point lies inside the
        // pill.
        badge.resize(badge.sizeHint());
        const QImage img = badge.grab().toImage();
        // The pixel at x 6, half way down, is compared through rgb(), so alpha is ignored. The
        // expected value is the consulted background from the table.
        QCOMPARE(img.pixelColor(6, img.height() / 2).rgb(), QColor::fromRgba(0xFFD1FAE5).rgb());
    }

    // Writes one image of every kind of badge side by side. The slot is skipped unless the
    // environment names a directory.
    void render()
    {
        const QString dir = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("HALVENOR_SCREENSHOT_DIR not set");
        AppTheme::registerFonts();
        QWidget row;
        row.setStyleSheet(QStringLiteral("background: white;"));
        // The layout and every badge are parented to the row widget, so all of them are destroyed
        // with it at the end of the slot.
        auto *layout = new QHBoxLayout(&row);
        // Structured bindings unpack each tuple of text and two flags. The list covers the known
        // words, one unknown word, the online flag and the emergency flag.
        for (const auto &[status, emergency, online] :
             {std::tuple{"pending", false, false}, {"approved", false, false}, {"consulted", false, false},
              {"dispensed", false, false}, {"completed", false, false}, {"pending", false, true},
              {"Emergency", true, false}}) {
            layout->addWidget(new StatusBadge(QString::fromLatin1(status), emergency, online, &row));
        }
        row.resize(row.sizeHint());
        // mkpath creates the directory and any missing parents. save returns false on failure, and
        // that fails the test.
        QDir().mkpath(dir);
        QVERIFY(row.grab().save(QDir(dir).filePath(QStringLiteral("status_badges.png"))));
    }
};

// QTEST_MAIN creates the application object before running the slots, which the widget slots need.
QTEST_MAIN(StatusBadgeTest)
#include "test_status_badge.moc"
