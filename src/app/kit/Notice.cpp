/*
 * Turns a Notice into a snack bar request for the window's host. notify fills a SnackBar with the
 * plain text, timing, colour, action and anchor, and hands it a content factory that builds the
 * notice's own row of widgets when the host shows it. noticeColor and noticeIcon map tones to
 * looks: Primary shares Success's, and Normal and Muted fall back to the neutral fill and the info
 * icon. noticeContent puts an icon or spinner beside a column of the title and text, all in white.
 */
#include "kit/Notice.h"

#include "kit/Controls.h"
#include "kit/Text.h"
#include "theme/AppTheme.h"
#include "toolkit/SnackBarHost.h"
#include "toolkit/Spinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Kit {

QColor noticeColor(Tone tone)
{
    switch (tone) {
    case Tone::Primary:
    case Tone::Success: return QColor::fromRgba(AppTheme::noticeSuccess);
    case Tone::Error: return QColor::fromRgba(AppTheme::noticeError);
    case Tone::Warning: return QColor::fromRgba(AppTheme::noticeWarning);
    case Tone::Info: return QColor::fromRgba(AppTheme::noticeInfo);
    case Tone::Normal:
    case Tone::Muted: break;
    }
    // Normal and Muted reach here, as would any tone the switch does not name.
    return QColor::fromRgba(AppTheme::noticeNeutral);
}

QString noticeIcon(Tone tone)
{
    switch (tone) {
    case Tone::Primary:
    case Tone::Success: return QStringLiteral("check_circle");
    case Tone::Error: return QStringLiteral("error");
    case Tone::Warning: return QStringLiteral("warning");
    case Tone::Info:
    case Tone::Normal:
    case Tone::Muted: break;
    }
    return QStringLiteral("info");
}

namespace {

QWidget *noticeContent(QWidget *parent, const Notice &n)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("notice"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (n.busy) {
        auto *spin = new Spinner(Qt::white, 18, 2, w);
        spin->setObjectName(QStringLiteral("noticeSpinner"));
        // With a title the spinner or icon lines up with the title's top; a lone text is centred
        // beside it.
        row->addWidget(spin, 0, n.title.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
    } else {
        auto *icon = new Glyph(noticeIcon(n.tone), Qt::white, 20, w);
        icon->setObjectName(QStringLiteral("noticeIcon"));
        row->addWidget(icon, 0, n.title.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (!n.title.isEmpty()) {
        auto *title = new Text(n.title, AppTheme::strong, w);
        title->setObjectName(QStringLiteral("noticeTitle"));
        title->setColor(Qt::white);
        title->setWordWrap(true);
        texts->addWidget(title);
    }
    // The text label is made when there is text or when there is no title, so each notice has at
    // least one label, even if it is empty.
    if (!n.text.isEmpty() || n.title.isEmpty()) {
        auto *text = new Text(n.text, n.title.isEmpty() ? AppTheme::body : AppTheme::smallBody, w);
        text->setObjectName(QStringLiteral("noticeText"));
        text->setColor(Qt::white);
        // A lone text is body size at weight 600; under a title it is the smaller body size.
        if (n.title.isEmpty())
            text->setWeight(600);
        text->setWordWrap(true);
        texts->addWidget(text);
    }
    row->addLayout(texts, 1);
    return w;
}

} // namespace

void notify(SnackBarHost *host, const Notice &n)
{
    if (!host)
        return;
    SnackBar bar;
    // What tests and screen readers read: the title over the text.
    bar.text = n.title.isEmpty() ? n.text : (n.text.isEmpty() ? n.title : n.title + QLatin1Char('\n') + n.text);
    bar.durationMs = n.durationMs;
    bar.background = n.fill.isValid() ? n.fill : noticeColor(n.tone);
    bar.textColor = Qt::white;
    bar.floating = true;
    bar.radius = 10;
    bar.actionLabel = n.actionLabel;
    bar.onAction = n.onAction;
    bar.actionColor = Qt::white;
    bar.anchor = n.anchor;
    // The lambda holds its own copy of the notice, so the content can be built later, after the
    // caller's Notice is gone.
    bar.content = [n](QWidget *parent) { return noticeContent(parent, n); };
    host->showSnackBar(std::move(bar));
}

void notify(SnackBarHost *host, const QString &text, Tone tone, int durationMs)
{
    Notice n;
    n.text = text;
    n.tone = tone;
    n.durationMs = durationMs;
    // The short form builds a Notice with only text, tone and duration, so it shows the tone's
    // icon and fill with no title or action.
    notify(host, n);
}

} // namespace Kit
