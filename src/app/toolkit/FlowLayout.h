#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows and starts a new row when the next item does not fit.
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    // How a row shares the width that its items leave free.
    enum class RowAlignment { Start, Center, End, SpaceBetween };

    explicit FlowLayout(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~FlowLayout() override;

    void setHorizontalSpacing(int px);
    void setVerticalSpacing(int px);
    int horizontalSpacing() const { return hSpace; }
    int verticalSpacing() const { return vSpace; }
    void setRowAlignment(RowAlignment a);
    RowAlignment rowAlignment() const { return rowAlign; }
    // Items lower than their row are centred in it instead of standing at its top.
    void setCenterItemsVertically(bool on);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> items;
    int hSpace;
    int vSpace;
    RowAlignment rowAlign = RowAlignment::Start;
    bool centerVertically = false;
};
