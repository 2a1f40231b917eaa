#include "AppContext.h"
#include "SorvaneHubApp.h"
#include "engine/PluginRegistry.h"
#include "providers/ClinicProvider.h"
#include "screens/auth/SplashScreen.h"
#include "theme/AppTheme.h"
#include "toolkit/Navigator.h"

#include <QApplication>
#include <QtTest>

class AppRootTest : public QObject
{
    Q_OBJECT
private slots:
    void homeIsSplashAndStateIsShared()
    {
        PluginRegistry plugins;
        SorvaneHubApp root(&plugins);
        auto *splash = qobject_cast<SplashScreen *>(root.navigator()->top());
        QVERIFY(splash);
        QVERIFY(!splash->skipAutoLogin());
        QCOMPARE(root.windowTitle(), QStringLiteral("Sorvane Hub"));
        QCOMPARE(root.locale().name(), QStringLiteral("en_US"));
        // The splash asked for the state as it opened; any later screen gets the same one.
        QVERIFY(root.context()->hasClinic());
        ClinicProvider *first = root.context()->clinic();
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
        QTRY_VERIFY_WITH_TIMEOUT(splash->grab().toImage().pixel(4, 4) != QColor::fromRgba(AppTheme::primary).rgb(), 30000);
    }

    void themeIsLightWhenSystemIsDark()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(20, 20, 20));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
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
        QFontInfo info(AppTheme::font(14));
        QVERIFY2(info.family().startsWith("Inter"), qPrintable(info.family()));
    }

    void assetsAreBundled()
    {
        for (const char *path : {":/assets/images/loginnew.jpeg", ":/assets/image/medicine.png",
                                 ":/assets/images/app+icon.png", ":/assets/sounds/alarm.mp3"})
            QVERIFY2(QFile::exists(QString::fromLatin1(path)), path);
    }
};

QTEST_MAIN(AppRootTest)
#include "test_app_root.moc"
