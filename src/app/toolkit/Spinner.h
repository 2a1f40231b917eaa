#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The indeterminate circular progress ring: an arc that turns and breathes.
// It turns only while shown; with instant animations it stands still.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(const QColor &color, int size = 20, qreal lineWidth = 2.5, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return ringColor; }
    bool isSpinning() const;

    QSize sizeHint() const override { return QSize(edge, edge); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor ringColor;
    int edge;
    qreal line;
    qreal phase = 0.25; // 0..1 over one cycle
    QVariantAnimation *cycle = nullptr;
};
