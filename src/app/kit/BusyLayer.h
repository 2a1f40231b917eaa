#pragma once

#include <QPointer>
#include <QWidget>

class Spinner;

namespace Kit {

// A translucent white layer with a spinner over a widget while work runs. The widget
// beneath is disabled meanwhile, so neither clicks nor keys reach it; the keyboard focus
// it had comes back when the work is done.
class BusyLayer : public QWidget
{
    Q_OBJECT
public:
    // Lies over covered (a child of its parent) and follows its geometry.
    explicit BusyLayer(QWidget *covered);

    void setBusy(bool busy);
    bool isBusy() const { return busy; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    QPointer<QWidget> target;
    QPointer<QWidget> focused;
    Spinner *spinner;
    bool busy = false;
};

} // namespace Kit
