/*
 * Builds one header row: a column with an elided title and a hidden, word-wrapped subtitle takes
 * the stretch, and the close button sits at the right end of the same horizontal layout. Later
 * calls only edit that row: setIcon puts a single glyph at index 0, addAction slots widgets in
 * just before the close button, and setSubtitle shows or hides the subtitle by whether its text is
 * empty. Pressing close calls the overlay host's closeDialog with this header, then emits
 * closeRequested.
 */
#include "kit/SheetHeader.h"

#include "kit/Controls.h"
#include "kit/Text.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace Kit {

SheetHeader::SheetHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheetHeader"));
    row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titleText = new ElidedLabel(title, AppTheme::cardTitle, Tone::Normal, this);
    titleText->setObjectName(QStringLiteral("sheetTitle"));
    titles->addWidget(titleText);
    subtitleText = new Text(QString(), AppTheme::smallBody, Tone::Muted, this);
    subtitleText->setObjectName(QStringLiteral("sheetSubtitle"));
    subtitleText->setWordWrap(true);
    subtitleText->hide();
    titles->addWidget(subtitleText);
    // Stretch 1 gives the titles all spare width, which pins the close button at the right edge.
    row->addLayout(titles, 1);

    close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeIcon"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor::fromRgba(AppTheme::textMuted), 22));
    close->setIconSize(QSize(22, 22));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    row->addWidget(close, 0, Qt::AlignVCenter);
    // closeDialog runs before the signal is emitted, so closeRequested handlers run after the host
    // has been asked to close.
    connect(close, &QToolButton::clicked, this, [this] {
        OverlayHost::closeDialog(this);
        emit closeRequested();
    });
}

void SheetHeader::setTitle(const QString &title) { titleText->setText(title); }

QString SheetHeader::title() const { return titleText->text(); }

void SheetHeader::setTitleStyle(const AppTheme::TextStyle &style) { titleText->setTextStyle(style); }

void SheetHeader::setIcon(const QString &name, const QColor &color, int size)
{
    // The glyph is created once and inserted at index 0, before the titles; later calls pass only
    // name and colour to setGlyph.
    if (!glyph) {
        glyph = new Glyph(name, color, size, this);
        glyph->setObjectName(QStringLiteral("sheetIcon"));
        row->insertWidget(0, glyph, 0, Qt::AlignVCenter);
    } else {
        glyph->setGlyph(name, color);
    }
}

void SheetHeader::setSubtitle(const QString &text)
{
    subtitleText->setText(text);
    subtitleText->setVisible(!text.isEmpty());
}

QString SheetHeader::subtitle() const { return subtitleText->text(); }

void SheetHeader::addAction(QWidget *action)
{
    action->setParent(this);
    // Inserting at the close button's current index puts each new action left of close and right
    // of the actions added before it.
    row->insertWidget(row->indexOf(close), action, 0, Qt::AlignVCenter);
}

} // namespace Kit
