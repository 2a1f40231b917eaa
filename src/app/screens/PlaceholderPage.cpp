#include "screens/PlaceholderPage.h"

#include "AppContext.h"
#include "providers/ClinicProvider.h"
#include "shell/Shell.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The white flat bar of the master screens: a back arrow that closes the page, and the title.
QWidget *plainBar(AppContext *ctx, const QString &title, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("plainBar"));
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("QFrame#plainBar { background: white; border: none; border-bottom: 1px solid %1; }")
                           .arg(AppTheme::css(AppTheme::border)));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("plainBack"));
    back->setCursor(Qt::PointingHandCursor);
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), QColor::fromRgba(AppTheme::textPrimary), 22));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; background: transparent; }"
                                       "QToolButton:hover { background: rgba(15,23,42,0.06); }"));
    QPointer<AppContext> context(ctx);
    QObject::connect(back, &QToolButton::clicked, bar, [context] {
        if (context)
            context->shell()->back();
    });
    row->addWidget(back);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("plainTitle"));
    label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1; background: transparent; border: none;")
                             .arg(AppTheme::css(AppTheme::textPrimary)));
    row->addWidget(label, 1);
    return bar;
}

} // namespace

PlaceholderPage::PlaceholderPage(AppContext *ctx, const QString &name, const TopNavbar::Options &options, QWidget *parent)
    : QWidget(parent), pageTitle(options.title)
{
    setObjectName(name);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    bar = new TopNavbar(ctx, options, this);
    col->addWidget(bar);
    addBody();
}

PlaceholderPage::PlaceholderPage(AppContext *ctx, const QString &name, const QString &plainTitle, QWidget *parent)
    : QWidget(parent), pageTitle(plainTitle)
{
    setObjectName(name);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(plainBar(ctx, plainTitle, this));
    addBody();
}

void PlaceholderPage::addBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("placeholderBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(QStringLiteral("QWidget#placeholderBody { background: %1; }").arg(AppTheme::css(AppTheme::surface)));
    static_cast<QVBoxLayout *>(layout())->addWidget(body, 1);
}
