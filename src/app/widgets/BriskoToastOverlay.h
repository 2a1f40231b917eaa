#pragma once

#include "models/NotificationItem.h"

#include <QPointer>
#include <QWidget>

class AppContext;
class QVariantAnimation;

// The clinic state's pop-up notification as a card across the top of its parent: it slides
// down when a pop-up appears after an empty spell, changes its content in place when a newer
// pop-up replaces a shown one, and vanishes at once when the pop-up ends. It places itself
// inside its parent (14 px from the sides, 10 px from the top) and covers only the card, so
// the page under it keeps its clicks; hidden while there is nothing to show.
class BriskoToastOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int entranceMs = 350;
    static constexpr int entranceFrom = -120;
    static constexpr int sideMargin = 14;
    static constexpr int topMargin = 10;

    BriskoToastOverlay(AppContext *ctx, QWidget *parent);

    // The pop-up shown, or none.
    NotificationItemPtr item() const { return shown; }
    bool isEmergencyStyle() const;
    // Where the card and its close icon lie, in this widget's coordinates.
    QRect cardRect() const;
    QRect closeRect() const;
    // The current entrance offset (-120 .. 0, overshooting a little) and opacity.
    qreal offset() const { return slide; }
    qreal opacity() const;
    bool isEntering() const;
    // How many entrances have started; a replacement in place starts none.
    int entrances() const { return entranceCount; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Metrics;
    void sync();
    void startEntrance();
    void place();
    QRect wantedGeometry() const;
    int cardHeightFor(int cardWidth) const;
    void openNotifications();

    AppContext *ctx;
    NotificationItemPtr shown;
    QPointer<QVariantAnimation> entrance;
    qreal slide = 0;
    int entranceCount = 0;
    bool placing = false;
    bool pressedOnCard = false;
};
