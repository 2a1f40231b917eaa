#pragma once

#include "kit/Card.h"

#include <QPointer>

namespace Kit {

class Button;
class PageHost;
class Text;

// The line of a page whose data could not be refreshed: the host's words (since when what
// is shown was read) and Retry, which asks the host to read again. A Page lays it over the
// top of its body, so it takes no room from what is there: nothing moves when it comes or
// goes. It takes the clicks that land on it; only Retry does anything with them.
class StaleNotice : public Card
{
    Q_OBJECT
public:
    // The widest it gets; narrower pages give it their width less a margin.
    static constexpr int maxWidth = 760;

    // Lies over the top of area, a widget beside it in parent (a page's body).
    StaleNotice(PageHost *host, QWidget *area, QWidget *parent);

    void setText(const QString &text);
    QString text() const;
    Button *retryButton() const { return retry; }
    // Over the area's top again (it follows the area's moves and resizes by itself).
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPointer<PageHost> pageHost;
    QPointer<QWidget> area;
    Text *words;
    Button *retry;
};

} // namespace Kit
