#pragma once

#include "kit/Tone.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>

class SnackBarHost;
class QWidget;

namespace Kit {

// The one look of a transient outcome ("Saved", "Upload failed.", "Generating PDF..."):
// a rounded card at the bottom of the window in the tone's colour, with the tone's icon
// (or a small spinner for a step under way) and the text, optionally under a bold title.
// The window's host queues them, lets clicks through them and keeps them clear of the
// controls, first of all of the one the user pressed.
struct Notice
{
    static constexpr int defaultDurationMs = 4000;
    static constexpr int shortDurationMs = 2000; // the dashboards' result notices

    QString text;
    QString title; // a bold line over the text (the dashboards' result notices)
    Tone tone = Tone::Normal;
    int durationMs = defaultDurationMs;
    bool busy = false;   // a spinner in place of the icon
    QString actionLabel; // a button at its end ("RETRY")
    std::function<void()> onAction;
    QPointer<QWidget> anchor; // the control it keeps clear of; unset: the one last pressed
    QColor fill;              // a fill of its own in place of the tone's (white text reads on it)
};

// The card's fill for a tone (white text reads on each).
QColor noticeColor(Tone tone);
// The icon a tone's notice shows.
QString noticeIcon(Tone tone);

// Shows it on the window's host (nothing without one).
void notify(SnackBarHost *host, const Notice &notice);
void notify(SnackBarHost *host, const QString &text, Tone tone = Tone::Normal, int durationMs = Notice::defaultDurationMs);

} // namespace Kit
