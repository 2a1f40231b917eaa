#include "SorvaneHubApp.h"

#include "AppContext.h"
#include "kit/HouseRules.h"
#include "kit/Notice.h"
#include "providers/ClinicProvider.h"
#include "root/AppPageHost.h"
#include "root/AppShell.h"
#include "theme/AppTheme.h"
#include "toolkit/Navigator.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/SnackBarHost.h"
#include "widgets/VoiceSearchDialog.h"

#include <QApplication>
#include <QLocale>
#include <QVBoxLayout>

SorvaneHubApp::SorvaneHubApp(PluginRegistry *plugins, QWidget *parent, bool openSignIn) : QWidget(parent)
{
    setObjectName(QStringLiteral("appRoot"));
    setWindowTitle(title);
    setAttribute(Qt::WA_StyledBackground);

    // Light in every system mode: the palette is set here, never taken from the system.
    AppTheme::registerFonts();
    const AppTheme::Theme theme = AppTheme::lightTheme();
    // Set for the whole application too, so pages and top-level dialogs never pick up
    // a dark system palette.
    QApplication::setPalette(theme.palette);
    QApplication::setFont(theme.font);
    setPalette(theme.palette);
    setFont(theme.font);
    setStyleSheet(theme.styleSheet);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    Kit::installHouseRules();

    ctx = new AppContext(plugins, this);
    // Before the first page: pages ask the host for their bar and the shell for their roads.
    ctx->setShell(new AppShell(ctx, ctx));
    ctx->setPageHost(new AppPageHost(ctx, ctx));
    nav = new Navigator(this);
    ctx->setNavigator(nav);
    ctx->setWindow(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav);

    // Over the pages: overlays, and above them the snack bars, so a message stays
    // readable while a dialog or sheet is open.
    overlayHost = new OverlayHost(this, nav);
    snackBarHost = new SnackBarHost(this);
    ctx->setOverlays(overlayHost);
    ctx->setSnackBars(snackBarHost);
    // Whichever screen sent it, the user reads at once that the outcome of a write is being
    // checked; the outcome the screen says next takes its place.
    // The recogniser makes ready for the patients' names whenever they change.
    connect(ctx, &AppContext::clinicCreated, this, [this](ClinicProvider *clinic) { VoiceSearchDialog::followPatients(ctx, clinic); });
    connect(ctx, &AppContext::clinicCreated, snackBarHost, [bars = snackBarHost](ClinicProvider *clinic) {
        connect(clinic, &ClinicProvider::checkingWrite, bars, [bars] { Kit::notify(bars, ApiText::checking, Kit::Tone::Info); });
        connect(clinic, &ClinicProvider::checkedWrite, bars, [bars] {
            if (bars->currentText() == ApiText::checking)
                bars->hideCurrent();
        });
    });

    // The first thing the application does is try to restore the saved session.
    if (openSignIn)
        ctx->shell()->showSignIn(/*restoreSession=*/true);
}

SorvaneHubApp::~SorvaneHubApp()
{
    // Whoever awaits an overlay hears "dismissed" while pages and context are whole;
    // then the pages go, before the state they observe.
    delete overlayHost;
    overlayHost = nullptr;
    delete nav;
    nav = nullptr;
    delete snackBarHost;
    snackBarHost = nullptr;
}
