#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QWidget>

namespace Kit {

// Tabs sharing a row equally: the current one's label (bold) and a 2.5 px line under it in
// its accent, the others' labels muted; a hairline under the whole row. Tinted, the current
// tab also stands on its accent at 8 %. Tab focus shows the ring; a click or Space picks.
class TabBar : public QWidget
{
    Q_OBJECT
public:
    explicit TabBar(QWidget *parent = nullptr);

    // A tab with its accent; answers its button (its text is the tab's label).
    QAbstractButton *addTab(const QString &label, const QColor &accent);
    QAbstractButton *tab(int index) const { return tabs.value(index); }
    int count() const { return int(tabs.size()); }
    void setTabText(int index, const QString &label);

    void setCurrent(int index);
    int current() const { return currentIndex; }
    void setTinted(bool tinted);

signals:
    // A user picked another tab (not said for setCurrent).
    void currentChanged(int index);

private:
    QList<QAbstractButton *> tabs;
    int currentIndex = 0;
    bool tint = false;
};

} // namespace Kit
