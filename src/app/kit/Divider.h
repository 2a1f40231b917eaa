#pragma once

#include <QWidget>

namespace Kit {

// A thin horizontal rule in the theme's border colour, between the sections of a card.
class Divider : public QWidget
{
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(1, 1); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Kit
