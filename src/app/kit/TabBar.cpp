/*
 * A row of custom-painted checkable buttons that share the width equally, above a divider. TabBar
 * holds the current index and checks the matching button itself, since the buttons are not
 * auto-exclusive; a click goes through setCurrent and emits currentChanged only when the index
 * actually moved. Each button paints its own wash, indicator, elided label and focus ring from its
 * accent and the tinted flag TabBar copies into it.
 */
#include "kit/TabBar.h"

#include "kit/Divider.h"
#include "theme/AppTheme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Kit {

namespace {

constexpr int tabBarHeight = 46;
constexpr qreal tabIndicatorHeight = 2.5;

class TabBarButton : public QAbstractButton
{
public:
    TabBarButton(const QColor &accent, QWidget *parent) : QAbstractButton(parent), accent(accent)
    {
        setCheckable(true);
        // Exclusivity comes from TabBar::setCurrent, which also re-checks the current tab after a
        // click toggles it off.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(tabBarHeight);
        // An Ignored horizontal policy with stretch 1 in addTab makes the row split its width by
        // stretch alone, so long labels elide instead of widening their tab.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, tabBarHeight}; }

    bool tinted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (isChecked()) {
            if (tinted) {
                QColor wash = accent;
                wash.setAlphaF(0.08);
                p.fillRect(r, wash);
            }
            // The indicator covers the bottom 2.5 px; rect().bottom() is height minus 1, hence the
            // +1.
            p.fillRect(QRectF(r.left(), r.bottom() + 1 - tabIndicatorHeight, r.width(), tabIndicatorHeight), accent);
        }
        const QFont f = (isChecked() ? AppTheme::labelStrong : AppTheme::label).font();
        p.setFont(f);
        p.setPen(isChecked() ? accent : AppTheme::color(AppTheme::textMuted));
        // 8 px are kept free on each side; an elided label puts its full text in the tooltip,
        // which is cleared once the label fits again.
        const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 16);
        p.drawText(r, Qt::AlignCenter, shown);
        setToolTip(shown == text() ? QString() : text());
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::color(AppTheme::focusRing), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 6, 6);
        }
    }

private:
    QColor accent;
};

} // namespace

TabBar::TabBar(QWidget *parent) : QWidget(parent)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    v->addLayout(row);
    v->addWidget(new Divider(Qt::Horizontal, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QAbstractButton *TabBar::addTab(const QString &label, const QColor &accent)
{
    auto *button = new TabBarButton(accent, this);
    button->setText(label);
    button->tinted = tint;
    const int index = int(tabs.size());
    tabs << button;
    // The tab added at the current index, 0 unless setCurrent moved it, starts checked, so the
    // first tab is checked without a setCurrent call.
    button->setChecked(index == currentIndex);
    // The row of tabs is item 0 of the vertical layout, above the divider.
    static_cast<QHBoxLayout *>(layout()->itemAt(0)->layout())->addWidget(button, 1);
    // The index is captured by value; tabs are only appended here, so it stays that tab's
    // position.
    connect(button, &QAbstractButton::clicked, this, [this, index] {
        const bool changed = index != currentIndex;
        setCurrent(index);
        if (changed)
            emit currentChanged(index);
    });
    return button;
}

void TabBar::setTabText(int index, const QString &label)
{
    if (QAbstractButton *b = tabs.value(index))
        b->setText(label);
}

void TabBar::setCurrent(int index)
{
    // An out-of-range index is ignored and the current tab stays as it was; no signal is emitted
    // from here.
    if (index < 0 || index >= tabs.size())
        return;
    currentIndex = index;
    for (int i = 0; i < tabs.size(); ++i)
        tabs.at(i)->setChecked(i == index);
}

void TabBar::setTinted(bool tinted)
{
    tint = tinted;
    for (QAbstractButton *b : tabs) {
        // The cast holds because addTab only ever stores TabBarButton instances.
        static_cast<TabBarButton *>(b)->tinted = tinted;
        b->update();
    }
}

} // namespace Kit
