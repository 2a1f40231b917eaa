#pragma once
// A themed window with the navigator, overlay and snack-bar hosts and a context around one
// page, for the tests that drive a single screen against the real clinic state.

#include "AppContext.h"
#include "engine/PluginRegistry.h"
#include "theme/AppTheme.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QtTest>
#include <QLocale>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include "ApiTestSupport.h"

struct PageWindow
{
    QWidget window;
    Navigator *nav = nullptr;
    OverlayHost *overlays = nullptr;
    SnackBarHost *snacks = nullptr;
    AppContext *ctx = nullptr;
    QStringList snackTexts; // every snack bar shown, in order

    // Called by the owner once the plug-ins exist.
    void build(PluginRegistry *plugins, QSize size)
    {
        AppTheme::registerFonts();
        const AppTheme::Theme theme = AppTheme::lightTheme();
        window.setObjectName(QStringLiteral("appRoot"));
        window.setAttribute(Qt::WA_StyledBackground);
        QApplication::setPalette(theme.palette);
        QApplication::setFont(theme.font);
        window.setPalette(theme.palette);
        window.setFont(theme.font);
        window.setStyleSheet(theme.styleSheet);
        window.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(&window);
        column->addWidget(nav);
        overlays = new OverlayHost(&window, nav);
        snacks = new SnackBarHost(&window);
        snacks->setTimeScale(0.001);
        QObject::connect(snacks, &SnackBarHost::shown, snacks, [this](const QString &text) { snackTexts.append(text); });
        ctx = new AppContext(plugins);
        ctx->setNavigator(nav);
        ctx->setWindow(&window);
        ctx->setOverlays(overlays);
        ctx->setSnackBars(snacks);
        window.resize(size);
        window.show();
    }

    // Renders the window to $HALVENOR_SCREENSHOT_DIR/<name>.png, when set.
    void shot(const QString &name)
    {
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        QVERIFY(!image.isNull());
        const QString dir = qEnvironmentVariable("HALVENOR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
        }
    }

    // Called by the owner's destructor, while the plug-ins and the test server still exist.
    void tearDown()
    {
        delete overlays;
        delete nav;
        delete snacks;
        delete ctx;
        overlays = nullptr;
        nav = nullptr;
        snacks = nullptr;
        ctx = nullptr;
        waitUntil([] { return false; }, 30);
    }
};
