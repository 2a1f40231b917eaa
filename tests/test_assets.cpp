// The shipped pictures: every path a screen names loads at its size, with its double-size
// variant, drawn in the theme's colours; the loader picks the variant for the screen's ratio.
#include "TestEnv.h"
#include "theme/AppTheme.h"
#include "toolkit/Pictures.h"

#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The sign-in background: the one named picture checked at 1600x1000 instead of 64x64, and left
// out of the brand-colour test.
const QString background = QStringLiteral("assets/images/loginnew.jpeg");

// Every "assets/image/..." and "assets/images/..." picture named in the app's sources, at 1x.
QStringList picturesNamedBySources()
{
    // Matches a quoted literal, optionally prefixed with :/, under assets/image/ or assets/images/
    // and ending in .png, .jpg or .jpeg; group 1 leaves the prefix out, so
    // ":/assets/images/doctor.png" yields assets/images/doctor.png.
    const QRegularExpression named(QStringLiteral("\"(?::/)?(assets/images?/[^\"]+\\.(?:png|jpe?g))\""));
    QSet<QString> found;
    QDirIterator it(TestEnv::sourceDir() + QStringLiteral("/src/app"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened is skipped and the scan goes on.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = named.globalMatch(text); m.hasNext();) {
            const QString path = m.next().captured(1);
            if (!path.contains(QLatin1String("@2x."))) // a variant, checked with its picture
                found.insert(path);
        }
    }
    // The set drops paths named in several files; sorting gives the data functions a stable row
    // order.
    QStringList out(found.begin(), found.end());
    out.sort();
    return out;
}

QString doubled(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

// The share of pixels within a small distance of a colour.
double shareNear(const QImage &image, QRgb colour, const QRect &area, int distance = 40)
{
    // Converting to ARGB32 gives every source format the same pixel and alpha reading.
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 near = 0, all = 0;
    // Samples every second pixel on both axes, about a quarter of the area, with right and bottom
    // inclusive. A pixel counts when nearly opaque and its summed RGB difference is below
    // distance: (250,250,250) against white differs by 15, inside the default 40.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QRgb p = rgb.pixel(x, y);
            ++all;
            if (qAlpha(p) > 200 && qAbs(qRed(p) - qRed(colour)) + qAbs(qGreen(p) - qGreen(colour))
                                           + qAbs(qBlue(p) - qBlue(colour)) < distance)
                ++near;
        }
    // An empty area gives 0 instead of a division by zero.
    return all ? double(near) / double(all) : 0;
}

} // namespace

class AssetsTest : public QObject
{
    Q_OBJECT

private slots:
    void screensNamePictures()
    {
        // The scan itself works: the screens built so far name at least these.
        const QStringList named = picturesNamedBySources();
        for (const char *path : {"assets/images/doctor.png", "assets/image/medicine.png", "assets/images/loginnew.jpeg",
                                 "assets/images/app+icon.png", "assets/images/reports.jpeg", "assets/images/wallet.png"})
            QVERIFY2(named.contains(QLatin1String(path)), path);
    }

    void everyNamedPictureLoadsAtItsSizes_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : picturesNamedBySources())
            QTest::newRow(qPrintable(path)) << path;
    }

    void everyNamedPictureLoadsAtItsSizes()
    {
        QFETCH(QString, path);
        // The 1x file must have exactly these pixels and the @2x file twice them, for example
        // 64x64 and 128x128.
        const QSize size = path == background ? QSize(1600, 1000) : QSize(64, 64);
        const QByteArray format = path.endsWith(QLatin1String(".png")) ? "png" : "jpeg";
        for (const auto &[file, expected] : {std::pair{path, size}, std::pair{doubled(path), size * 2}}) {
            QImageReader reader(QStringLiteral(":/") + file);
            // The format the reader detects must be png for a .png path and jpeg for any other.
            QCOMPARE(reader.format(), format);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(file + ": " + reader.errorString()));
            QCOMPARE(image.size(), expected);
        }
    }

    void picturesAreDrawnInTheBrandColour_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : picturesNamedBySources())
            if (path != background)
                QTest::newRow(qPrintable(path)) << path;
    }

    void picturesAreDrawnInTheBrandColour()
    {
        // A tile without its glyph, or in another colour, has next to no brand pixels.
        QFETCH(QString, path);
        // The @2x variant is measured.
        const QImage image(QStringLiteral(":/") + doubled(path));
        const bool onBrand = path.endsWith(QLatin1String("app+icon.png")); // white glyph on the brand
        const double share = shareNear(image, onBrand ? AppTheme::white : AppTheme::primary, image.rect());
        // At least 3% of the sampled pixels must lie within the default distance 40 of the chosen
        // colour.
        QVERIFY2(share > 0.03, qPrintable(QStringLiteral("%1: %2").arg(path).arg(share)));
    }

    void signInBackgroundLeavesTheCardSideQuiet()
    {
        // The glyphs are near-white on the gradient: plenty on the left, none where the card stands.
        const QImage image(QStringLiteral(":/") + background);
        const int w = image.width(), h = image.height();
        // Compares the left 45% with the right 45% starting at 55%, leaving the middle tenth
        // unchecked; at 1600 wide that is x 0 to 719 against 880 to 1599. The looser distance 60
        // still counts near-white glyphs.
        const double left = shareNear(image, AppTheme::white, QRect(0, 0, w * 45 / 100, h), 60);
        const double right = shareNear(image, AppTheme::white, QRect(w * 55 / 100, 0, w * 45 / 100, h), 60);
        QVERIFY2(left > 0.01, qPrintable(QString::number(left)));
        // Exactly zero: no sampled pixel on the card side may be near white.
        QCOMPARE(right, 0.0);
    }

    void loaderPicksTheVariantForTheRatio_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QString>("read");

        const QString tile = QStringLiteral(":/assets/image/total patients.png");
        // The rows expect the 1x path at ratio 1, the @2x path at 1.5 and above, and the path
        // unchanged where no variant is expected, including a path whose only dot is in a folder
        // name.
        QTest::newRow("ratio 1") << tile << 1.0 << tile;
        QTest::newRow("ratio 1.5") << tile << 1.5 << QStringLiteral(":/assets/image/total patients@2x.png");
        QTest::newRow("ratio 2") << tile << 2.0 << QStringLiteral(":/assets/image/total patients@2x.png");
        QTest::newRow("plus in the name") << QStringLiteral(":/assets/images/app+icon.png") << 2.0
                                          << QStringLiteral(":/assets/images/app+icon@2x.png");
        QTest::newRow("jpeg") << ":/" + background << 2.0 << QStringLiteral(":/assets/images/loginnew@2x.jpeg");
        QTest::newRow("no variant") << QStringLiteral(":/assets/sounds/alarm.mp3") << 2.0
                                    << QStringLiteral(":/assets/sounds/alarm.mp3");
        QTest::newRow("dot in a folder name") << QStringLiteral("/tmp/a.b/picture") << 2.0 << QStringLiteral("/tmp/a.b/picture");
    }

    void loaderPicksTheVariantForTheRatio()
    {
        QFETCH(QString, path);
        QFETCH(qreal, dpr);
        QFETCH(QString, read);
        QCOMPARE(Pictures::variant(path, dpr), read);
    }

    void loaderScalesToTheLogicalSizeAtTheRatio()
    {
        const QString tile = QStringLiteral(":/assets/images/doctor.png");
        for (const qreal dpr : {1.0, 2.0}) {
            const QPixmap pm = Pictures::pixmap(tile, QSize(38, 38), dpr);
            // The pixel size is the logical size times the ratio, and the ratio is stored on the
            // pixmap, so its device-independent size stays 38x38.
            QCOMPARE(pm.size(), QSize(38, 38) * dpr);
            QCOMPARE(pm.devicePixelRatio(), dpr);
            QCOMPARE(pm.deviceIndependentSize(), QSizeF(38, 38));
        }
        // Covering crops the centre to the exact size.
        const QPixmap cover = Pictures::pixmap(":/" + background, QSize(420, 800), 2, Qt::KeepAspectRatioByExpanding);
        QCOMPARE(cover.size(), QSize(840, 1600));
        // A missing file and an empty size each give a null pixmap.
        QVERIFY(Pictures::pixmap(":/assets/images/nothing.png", QSize(20, 20), 1).isNull());
        QVERIFY(Pictures::pixmap(tile, QSize(), 1).isNull());

        // A picture without a variant still loads at a ratio of 2, from its only file.
        QTemporaryDir dir;
        QImage one(16, 16, QImage::Format_ARGB32);
        one.fill(Qt::red);
        QVERIFY(one.save(dir.filePath("single.png")));
        // 8x8 at ratio 2 needs 16x16 pixels, supplied here by the single 16x16 file.
        const QPixmap single = Pictures::pixmap(dir.filePath("single.png"), QSize(8, 8), 2);
        QCOMPARE(single.size(), QSize(16, 16));
    }
};

QTEST_MAIN(AssetsTest)
#include "test_assets.moc"
