#pragma once

#include "kit/PageBar.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

class Navigator;
class SnackBarHost;
class QWidget;

namespace Kit {

// What a page asks of the window it lives in. The kit knows nothing above it: the app's
// composition root implements this and hands it to every page.
class PageHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The page stack (null: none). A page's first-shown hook follows its top; a plain bar
    // shows its back arrow when it can pop.
    virtual Navigator *navigator() const = 0;
    // The window's notices (null: none is shown).
    virtual SnackBarHost *snackBars() const = 0;
    // The page's bar; null leaves it to the kit (its plain bar).
    virtual QWidget *makeBar(const PageBarOptions &options, QWidget *parent) = 0;
    // A bar's back arrow.
    virtual void back() = 0;

    // What a page that shows the window's shared data says over its top while that data
    // could not be refreshed (since when it is held); empty while it is current.
    virtual QString staleNotice() const { return {}; }
    // The notice's Retry: read the shared data again.
    virtual QCoro::Task<> retryStale() { co_return; }

signals:
    // staleNotice() says something else now.
    void staleNoticeChanged();
};

} // namespace Kit
