/*
 * Checks the app's root window and its logging setup. A SorvaneHubApp built on a PluginRegistry
 * must open on a splash screen and keep one clinic state for every screen. It must also keep its
 * light theme colours under a dark system palette, draw something over the primary fill once
 * shown, resolve AppTheme's font to Inter and bundle its assets. The logging test collects every
 * registered halvenor category through a temporary Qt category filter. It requires each one to
 * write only warnings and errors unless HALVENOR_DEBUG_LOG or an explicit filter rule asks for
 * more.
 */
#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "engine/PluginRegistry.h"
#include "providers/ClinicProvider.h"
#include "services/Logging.h"
#include "screens/auth/SplashScreen.h"
#include "theme/AppTheme.h"
#include "toolkit/Navigator.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QtTest>

namespace {
// Categories recorded by collectCategory, emptied at the start of each programCategories call;
// only halvenor ones are kept, each once.
QList<QLoggingCategory *> seenCategories;
// The filter that was installed before collectCategory, kept so categories can be handed on to it
// and so it can be put back.
QLoggingCategory::CategoryFilter qtFilter = nullptr;

// Runs as a Qt category filter, once per registered category. When a previous filter is stored,
// the category goes to it first so its enabled flags follow that filter; then a name starting with
// halvenor is recorded unless the same pointer is already in the list.
void collectCategory(QLoggingCategory *category)
{
    if (qtFilter)
        qtFilter(category);
    if (QByteArray(category->categoryName()).startsWith("halvenor") && !seenCategories.contains(category))
        seenCategories.append(category);
}

// Every log category of the program: each library makes its own as it is loaded.
QList<QLoggingCategory *> programCategories()
{
    seenCategories.clear();
    // Installing a filter makes Qt run it over every category already registered, so this one call
    // fills seenCategories; the previous filter goes back in on the next line so rules apply
    // through it again.
    qtFilter = QLoggingCategory::installFilter(collectCategory);
    QLoggingCategory::installFilter(qtFilter);
    return seenCategories;
}

// Names of the program's categories that break the quiet default, that is with debug or info
// enabled or warnings disabled; an empty list means all of them write warnings and errors only.
QStringList loudCategories()
{
    QStringList loud;
    for (QLoggingCategory *c : programCategories())
        if (c->isDebugEnabled() || c->isInfoEnabled() || !c->isWarningEnabled())
            loud.append(QString::fromLatin1(c->categoryName()));
    return loud;
}
}

class AppRootTest : public QObject
{
    Q_OBJECT
private slots:
    void homeIsSplashAndStateIsShared()
    {
        PluginRegistry plugins;
        SorvaneHubApp root(&plugins);
        // The cast gives null unless the first screen on the navigator is a SplashScreen.
        auto *splash = qobject_cast<SplashScreen *>(root.navigator()->top());
        QVERIFY(splash);
        QVERIFY(!splash->skipAutoLogin());
        QCOMPARE(root.windowTitle(), QStringLiteral("Sorvane Hub"));
        QCOMPARE(root.locale().name(), QStringLiteral("en_US"));
        // The splash asked for the state as it opened; any later screen gets the same one.
        QVERIFY(root.context()->hasClinic());
        ClinicProvider *first = root.context()->clinic();
        // Replacing the whole stack with a new splash builds a fresh screen on the same context,
        // so the clinic pointer must not change.
        root.navigator()->pushAndRemoveAll(new SplashScreen(root.context(), true));
        QCOMPARE(root.context()->clinic(), first);
    }

    void theSignInPictureFillsTheWindowOnceDecoded()
    {
        PluginRegistry plugins;
        SorvaneHubApp root(&plugins);
        root.resize(1280, 800);
        root.show();
        auto *splash = root.navigator()->top();
        // Polls for up to 30 seconds until the pixel at (4, 4) differs from the plain primary
        // colour, so a slow first paint of the picture still passes.
        QTRY_VERIFY_WITH_TIMEOUT(splash->grab().toImage().pixel(4, 4) != QColor::fromRgba(AppTheme::primary).rgb(), 30000);
    }

    void themeIsLightWhenSystemIsDark()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(20, 20, 20));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        // The dark palette is set before the root is built, so the comparisons below show that the
        // root uses the theme's colours instead of inheriting these.
        QApplication::setPalette(dark);

        PluginRegistry plugins;
        SorvaneHubApp root(&plugins);
        QCOMPARE(root.palette().color(QPalette::Window).rgba(), AppTheme::surface);
        QCOMPARE(root.palette().color(QPalette::WindowText).rgba(), AppTheme::textPrimary);
        QCOMPARE(root.palette().color(QPalette::Base).rgba(), AppTheme::white);
        auto *splash = root.navigator()->top();
        QCOMPARE(splash->palette().color(QPalette::Window).rgba(), AppTheme::surface);
    }

    void interIsAvailable()
    {
        AppTheme::registerFonts();
        // QFontInfo reports the font actually matched, so a fallback family fails here and its
        // name is printed.
        QFontInfo info(AppTheme::font(14));
        QVERIFY2(info.family().startsWith("Inter"), qPrintable(info.family()));
    }

    // A plain start writes warnings and errors only: debug and info lines carry patient data.
    void logCategoriesAreQuietUnlessAsked()
    {
        // Qt reads QT_LOGGING_RULES as the libraries load: the categories are checked in a run
        // of this test without the test script's rule, as a clinic's start has them.
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("HALVENOR_DEBUG_LOG")) {
            // The child runs with both variables removed and only this test function named, so it
            // takes the branch below and does not start another process.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(QStringLiteral("QT_LOGGING_RULES"));
            env.remove(QStringLiteral("HALVENOR_DEBUG_LOG"));
            QProcess plain;
            plain.setProcessEnvironment(env);
            plain.setProcessChannelMode(QProcess::MergedChannels);
            plain.start(QCoreApplication::applicationFilePath(), {QStringLiteral("logCategoriesAreQuietUnlessAsked")});
            // Waits up to five minutes; a pass needs both a zero exit code and this function's
            // PASS line in the merged output, which is printed on failure.
            QVERIFY(plain.waitForFinished(300000));
            const QString out = QString::fromLocal8Bit(plain.readAll());
            QVERIFY2(plain.exitCode() == 0 && out.contains(QStringLiteral("PASS   : AppRootTest::logCategoriesAreQuietUnlessAsked()")),
                     qPrintable(out));
            return;
        }
        const QList<QLoggingCategory *> categories = programCategories();
        // Requiring at least 15 categories keeps an empty collection from passing the checks
        // below.
        QVERIFY2(categories.size() >= 15, qPrintable(QString::number(categories.size())));
        // Each name is halvenor, one of the listed areas, then one lowercase word, for example
        // halvenor.services.api.
        static const QRegularExpression form(QStringLiteral(
            "^halvenor\\.(engine|platform|models|services|providers|root|context|navigation|screens|widgets|documents|pageflow|kit|toolkit|theme)\\.[a-z0-9]+$"));
        for (QLoggingCategory *c : categories)
            QVERIFY2(form.match(QLatin1String(c->categoryName())).hasMatch(), c->categoryName());
        QCOMPARE(loudCategories(), QStringList());

        // Without HALVENOR_DEBUG_LOG set, the switch leaves every category quiet.
        AppLogging::applyDebugSwitch();
        QCOMPARE(loudCategories(), QStringList());

        qputenv("HALVENOR_DEBUG_LOG", "1");
        AppLogging::applyDebugSwitch();
        // The variable is unset right after the switch has read it, so the steps below run with it
        // absent.
        qunsetenv("HALVENOR_DEBUG_LOG");
        for (QLoggingCategory *c : programCategories())
            QVERIFY2(c->isDebugEnabled() && c->isInfoEnabled(), c->categoryName());

        // A rule set after the switch decides alone: only the named category is loud, and empty
        // rules bring every category back to quiet.
        QLoggingCategory::setFilterRules(QStringLiteral("halvenor.services.api.debug=true"));
        QCOMPARE(loudCategories(), QStringList{QStringLiteral("halvenor.services.api")});
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(loudCategories(), QStringList());
    }

    void assetsAreBundled()
    {
        // Paths starting with :/ are looked up in the compiled-in Qt resources, so each file must
        // be bundled into the executable.
        for (const char *path : {":/assets/images/loginnew.jpeg", ":/assets/image/medicine.png",
                                 ":/assets/images/app+icon.png", ":/assets/sounds/alarm.mp3"})
            QVERIFY2(QFile::exists(QString::fromLatin1(path)), path);
    }
};

QTEST_MAIN(AppRootTest)
#include "test_app_root.moc"
