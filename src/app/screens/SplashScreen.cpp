/*
 * Builds the splash view: it stores the context and the skip flag, names the widget, calls the
 * context's clinic(), and shows one centred heading in the theme's large style.
 */
#include "SplashScreen.h"

#include "AppContext.h"
#include "theme/AppTheme.h"

#include <QLabel>
#include <QVBoxLayout>

SplashScreen::SplashScreen(AppContext *ctx_, bool skipAutoLogin, QWidget *parent)
    : QWidget(parent), ctx(ctx_), skip(skipAutoLogin)
{
    setObjectName(QStringLiteral("SplashScreen"));
    ctx->clinic();
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Sorvane Hub"), this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(AppTheme::largeHeading.css());
    layout->addWidget(label);
}
