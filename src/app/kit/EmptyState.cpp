/*
 * Builds a centred column of icon circle, title, body text and an optional action button, in which
 * each part hides itself when it has nothing to show. The setters write into the child widgets and
 * set their visibility from emptiness, so the constructor calls them last to apply the initial
 * hiding. The button's click runs whatever callback setAction last stored, and failure() is a
 * preset assembled from the same setters.
 */
#include "kit/EmptyState.h"

#include "kit/Button.h"
#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"

#include <QPainter>
#include <QVBoxLayout>

namespace Kit {

namespace {
// The icon on its soft round background.
class IconCircle : public QWidget
{
public:
    // The circle is fixed at 72 px, and paintEvent draws the icon in the centre 36 px square, 18
    // px from each edge (18 + 36 + 18 = 72).
    explicit IconCircle(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }
    QString icon;
    QColor color = QColor::fromRgba(AppTheme::textMuted);

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppTheme::neutralSoft));
        p.drawEllipse(rect());
        Icons::paint(&p, icon, QRectF(18, 18, 36, 36), color);
    }
};
} // namespace

EmptyState::EmptyState(const QString &icon, const QString &title, const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);
    // Equal stretches above and below keep the content centred vertically.
    column->addStretch(1);
    auto *circle = new IconCircle(this);
    iconCircle = circle;
    column->addWidget(circle, 0, Qt::AlignHCenter);
    titleText = new Text(title, AppTheme::cardTitle, Tone::Normal, this);
    titleText->setObjectName(QStringLiteral("emptyTitle"));
    titleText->setAlignment(Qt::AlignCenter);
    titleText->setWordWrap(true);
    column->addWidget(titleText);
    bodyText = new Text(text, AppTheme::smallBody, Tone::Muted, this);
    bodyText->setObjectName(QStringLiteral("emptyText"));
    bodyText->setAlignment(Qt::AlignCenter);
    bodyText->setWordWrap(true);
    column->addWidget(bodyText);
    action = new Button(QString(), Button::Variant::Outlined, this);
    action->setObjectName(QStringLiteral("emptyAction"));
    action->hide();
    // The callback is read at click time, so a later setAction replaces it without reconnecting;
    // an empty one does nothing.
    connect(action, &QPushButton::clicked, this, [this] {
        if (onAction)
            onAction();
    });
    column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // These run after every child exists: an empty icon name hides the circle, and empty title or
    // text hides its label.
    setIcon(icon);
    setTitle(title);
    setText(text);
}

EmptyState *EmptyState::failure(std::function<void()> onRetry, QWidget *parent)
{
    auto *view = new EmptyState(QString(), QString(), QString(), parent);
    view->setIcon(QStringLiteral("cloud_off"), QColor::fromRgba(AppTheme::danger));
    view->setAction(QStringLiteral("Retry"), std::move(onRetry));
    return view;
}

void EmptyState::setIcon(const QString &icon, const QColor &color)
{
    // The cast holds because the constructor stores an IconCircle here; an invalid colour falls
    // back to the muted text colour.
    auto *circle = static_cast<IconCircle *>(iconCircle);
    circle->icon = icon;
    circle->color = color.isValid() ? color : QColor::fromRgba(AppTheme::textMuted);
    circle->setVisible(!icon.isEmpty());
    circle->update();
}

void EmptyState::setTitle(const QString &title)
{
    titleText->setText(title);
    titleText->setVisible(!title.isEmpty());
}

void EmptyState::setText(const QString &text)
{
    bodyText->setText(text);
    bodyText->setVisible(!text.isEmpty());
}

QString EmptyState::title() const { return titleText->text(); }
QString EmptyState::text() const { return bodyText->text(); }

void EmptyState::setAction(const QString &label, std::function<void()> onClick)
{
    onAction = std::move(onClick);
    action->setLabel(label);
    // An empty label hides the button; the callback is still stored but cannot be clicked.
    action->setVisible(!label.isEmpty());
}

} // namespace Kit
