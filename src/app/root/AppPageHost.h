#pragma once

#include "kit/PageHost.h"

class AppContext;
class ClinicProvider;

// The window as the kit's pages see it: the context's navigator and notices, the top bar
// (TopNavbar) for PageBarOptions::top, back through the shell, so a page shown alone goes
// home, and the clinic state's age: while a refresh could not read everything, the pages
// that show that state say since when it is held, with Retry.
class AppPageHost : public Kit::PageHost
{
    Q_OBJECT
public:
    explicit AppPageHost(AppContext *ctx, QObject *parent = nullptr);

    Navigator *navigator() const override;
    SnackBarHost *snackBars() const override;
    QWidget *makeBar(const PageBarOptions &options, QWidget *parent) override;
    void back() override;
    QString staleNotice() const override;
    QCoro::Task<> retryStale() override;

    // What the pages say while the clinic state could not be refreshed; empty while it is current.
    static QString staleWords(const ClinicProvider *clinic);

private:
    void follow(ClinicProvider *clinic);

    AppContext *ctx;
    QString said;
};
