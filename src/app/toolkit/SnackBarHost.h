#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;
class QVariantAnimation;
#include "CardFrame.h"

// One message at the bottom of the window. Screens do not build these: the kit's notice
// (Kit::notify, Kit::Page::notify) gives every transient outcome its one look.
struct SnackBar
{
    QString text; // the message; also what tests and screen readers read
    // Builds the content in place of the text label (the kit's notice).
    std::function<QWidget *(QWidget *parent)> content;
    int durationMs = 4000;
    QColor background; // invalid: the theme's dark snack bar colour
    QColor textColor;  // invalid: the light text on it
    // Floating: inset from the edges, rounded; otherwise it spans the bottom edge.
    bool floating = false;
    int radius = -1; // -1: 0 when spanning, 4 when floating
    int width = 0;   // floating only: its width, centred (0: the window's less the margins, at most maxFloatingWidth)
    QString actionLabel;
    std::function<void()> onAction;
    QColor actionColor; // invalid: the theme's action colour
    // The control that raised it, which it never covers (it moves above or below it).
    // Unset: the control the user last pressed in the window.
    QPointer<QWidget> anchor;
};

// The window's snack bars: one at a time at the bottom centre, the others queued in
// order. Each stays for its duration (times the time scale, which tests shorten),
// then leaves and the next one comes. They never take a click meant for what lies
// beneath them (only their action button is clickable), never cover the control that
// raised them, and stand where they cover as few other controls as they can.
class SnackBarHost : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;
    static constexpr QRgb defaultBackground = 0xFF2E3230;
    static constexpr QRgb defaultTextColor = 0xFFEFF1EF;
    static constexpr QRgb defaultActionColor = 0xFF6EDBAF;
    static constexpr int maxFloatingWidth = 560;
    // Below a page's bar: where a bar goes when the bottom holds the controls.
    static constexpr int topGap = 68;

    explicit SnackBarHost(QWidget *window);

    void showSnackBar(SnackBar bar);

    // The current one leaves (with its exit); the next follows.
    void hideCurrent();
    // The current one goes at once and the queue is emptied.
    void clear();

    QWidget *current() const { return currentWidget; }
    // The current bar's action button (it floats above the bar), or null.
    QWidget *currentAction() const { return actionButton; }
    QString currentText() const { return currentWidget ? currentBar.text : QString(); }
    const SnackBar *currentSnackBar() const { return currentWidget ? &currentBar : nullptr; }
    int queued() const { return int(queue.size()); }

    // Display times are multiplied by this (1 in the product).
    void setTimeScale(double scale) { timeScale = scale; }
    double timeScaleValue() const { return timeScale; }

signals:
    void shown(const QString &text);
    void hidden(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNext();
    void place();
    // The top of the card (size `card`, at x) where it covers least: never the control that
    // raised it when it can help it, then as few other controls as it can; the bottom first.
    int chooseTop(int x, const QSize &card) const;
    QList<QRect> controlRects() const;
    void setProgress(qreal p);
    void removeCurrent();
    CardFrame *build(const SnackBar &bar);

    QPointer<QWidget> windowWidget;
    QList<SnackBar> queue;
    SnackBar currentBar;
    QPointer<CardFrame> currentWidget;
    QPointer<QWidget> actionButton;
    QPointer<QWidget> actionSlot;
    QPointer<QWidget> lastPressed;
    QPointer<QVariantAnimation> transition;
    QTimer *timer = nullptr;
    qreal progress = 0;
    int spotTop = -1; // the card's chosen top; -1: to be chosen
    bool leaving = false;
    double timeScale = 1.0;
};
