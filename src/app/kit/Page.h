#pragma once

#include "kit/Notice.h"
#include "kit/PageBar.h"
#include "kit/PageHost.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QScrollArea;
class QStackedWidget;
#include <QVBoxLayout>

namespace Kit {

class EmptyState;
class StaleNotice;
class Text;

// The frame of every screen: its bar (from the host, or the kit's plain bar),
// then the body: a centred column at most maxContentWidth wide, in a vertical scroll area
// (Body::Scroll) or filling the height for pages that scroll by themselves (Body::Fixed).
//
// The body is one of four states: content, loading (a spinner), failed (the message and
// a Retry button) or empty (an EmptyState). A page starts its reads in onFirstShown(),
// called once, the first time the page is on top and visible.
//
//   class BranchesPage : public Kit::Page {
//   public:
//       explicit BranchesPage(Kit::PageHost *host) : Page(host, PageBarOptions::plain(tr("Manage Branches"))) {
//           contentLayout()->addWidget(list = new Kit::RowList(Kit::RowList::Mode::Table, content()));
//       }
//   protected:
//       void onFirstShown() override { load(); }
//       void onRetry() override { load(); }
//   private:
//       QCoro::Task<> load();   // showLoading(); await the store; showFailed(text) or showContent()
//       Kit::RowList *list;
//   };
class Page : public QWidget
{
    Q_OBJECT
public:
    enum class Body { Scroll, Fixed };
    enum class State { Content, Loading, Failed, Empty };
    static constexpr int defaultMaxWidth = 1200;

    // host may be null: the plain bar then has no back, and notices go nowhere.
    Page(PageHost *host, const PageBarOptions &bar, Body body = Body::Scroll, QWidget *parent = nullptr);

    PageHost *host() const { return pageHost; }
    const PageBarOptions &barOptions() const { return options; }
    QString title() const { return options.title; }
    // Null for PageBarOptions::none().
    QWidget *bar() const { return barWidget; }

    // The centred column and its layout: put the page's cards here.
    QWidget *content() const { return column; }
    QVBoxLayout *contentLayout() const { return columnLayout; }
    // Null for Body::Fixed.
    QScrollArea *scrollArea() const { return scroll; }
    // 0: no limit.
    void setMaxContentWidth(int px);
    int maxContentWidth() const { return maxWidth; }
    // The space around the column (20 px by default).
    void setContentMargins(const QMargins &margins);
    void setContentMargins(int margin) { setContentMargins(QMargins(margin, margin, margin, margin)); }
    void setContentSpacing(int spacing);
    // The width the column has now: the body's, less the margins, at most the maximum.
    int contentWidth() const;

    // The index of the first threshold above width (thresholds ascending): for {700, 900},
    // 0 below 700, 1 from 700 to 899, 2 from 900.
    static int bucket(int width, std::initializer_list<int> thresholds);
    int widthBucket(std::initializer_list<int> thresholds) const { return bucket(width(), thresholds); }

    void showContent();
    void showLoading(const QString &text = {});
    // message is what the user reads; Retry calls onRetry() and emits retryRequested().
    void showFailed(const QString &message);
    void showEmpty(const QString &icon, const QString &title, const QString &text = {});
    State state() const { return current; }
    QString failureMessage() const;
    EmptyState *emptyState() const { return emptyView; }
    EmptyState *failedState() const { return failedView; }

    bool hasBeenShown() const { return firstShownDone; }

    // For a page that shows the window's shared data (the clinic state): while the host says
    // it could not be refreshed (PageHost::staleNotice()), a notice with Retry lies over the
    // top of the body, under the bar. It takes no room, so nothing on the page moves.
    void setShowsStaleNotice(bool on = true);
    bool showsStaleNotice() const { return staleShown; }
    // Null until the page shows the notice.
    StaleNotice *staleNotice() const { return stale; }

    // Tells the user the outcome of an action in the window's one notice (Kit::Notice).
    void notify(const QString &text, Tone tone = Tone::Normal, int durationMs = Notice::defaultDurationMs);
    void notify(const Notice &notice);

signals:
    // The page's width, whenever it changes.
    void widthChanged(int width);
    // Once: the first time the page is on top and visible.
    void firstShown();
    void retryRequested();

protected:
    virtual void onFirstShown() {}
    virtual void onRetry() {}
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void queueFirstShown();
    void checkFirstShown();
    void placeColumn();
    QWidget *makeBar();
    void updateStaleNotice();

    QPointer<PageHost> pageHost;
    PageBarOptions options;
    QWidget *barWidget = nullptr;
    QStackedWidget *states = nullptr;
    QScrollArea *scroll = nullptr;
    QWidget *canvas = nullptr;
    QWidget *column = nullptr;
    QVBoxLayout *columnLayout = nullptr;
    QWidget *loadingView = nullptr;
    Text *loadingText = nullptr;
    EmptyState *failedView = nullptr;
    EmptyState *emptyView = nullptr;
    State current = State::Content;
    int maxWidth = defaultMaxWidth;
    QMargins margins{20, 20, 20, 20};
    int lastWidth = -1;
    bool firstShownDone = false;
    bool firstShownQueued = false;
    bool staleShown = false;
    StaleNotice *stale = nullptr;
};

// The white bar of the master screens, and of every page whose host builds no bar of its
// own: a back arrow (the host's back()) and the title.
class PlainBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 56;
    PlainBar(PageHost *host, const PageBarOptions &options, QWidget *parent = nullptr);
    Text *titleLabel() const { return titleText; }
    QWidget *backButton() const { return back; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<PageHost> pageHost;
    std::optional<bool> showBack;
    QWidget *back;
    Text *titleText;
};

} // namespace Kit
