#pragma once

#include <QWidget>

namespace Kit {

// A 1 px rule in the theme's border colour, across (horizontal) or down (vertical).
class Divider : public QWidget
{
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Kit
