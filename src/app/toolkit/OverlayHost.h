#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <any>
#include <coroutine>
#include <memory>
#include <optional>

class Navigator;
class OverlayLayer;
class QPushButton;

namespace OverlayDetail {
// The result of one overlay: set once when it closes; resumes whoever awaits it.
struct PendingResult
{
    bool done = false;
    std::any value;
    std::coroutine_handle<> waiter;
    void complete(std::any v);
};
// Holds no reference: the awaiting frame keeps the result alive in a named local
// (GCC 12 may destroy a temporary in a co_await expression twice).
struct PendingAwaiter
{
    PendingResult *state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    std::any await_resume() { return std::move(state->value); }
};
void warnResultType(const std::any &value, const char *expected);
} // namespace OverlayDetail

// Modal layers over the window: dialogs, the left side panel and bottom sheets.
// Each has a barrier that dims the window and, unless told otherwise, closes the
// overlay when clicked (or on Escape). Overlays stack; only the top one takes input.
// An overlay belongs to the page that was on top when it opened: it hides while another
// page covers that page and closes when that page is removed.
// The host is hidden, and lets clicks through, while no overlay is open.
//
// Results are awaited:  auto r = co_await host->showDialog<bool>(card);
// r is empty when the overlay was dismissed (barrier, Escape, its page went) or closed
// with a value of another type. The awaiting code resumes inside the call that closed
// the overlay; check your QPointer before touching widgets, as after any co_await.
class OverlayHost : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Dialog, SidePanel, BottomSheet };
    struct Options
    {
        Kind kind = Kind::Dialog;
        bool barrierDismissible = true;
        QColor barrierColor = QColor(0, 0, 0, 0x8A);
        int transitionMs = -1; // -1: the kind's own (dialog 150, side panel 300, sheet 250)
        // Dialog: space kept free around it, and its least width.
        QMargins insets = QMargins(40, 24, 40, 24);
        int minWidth = 280;
        // Side panel: distance of its top edge from the window's top.
        int top = 60;
        // Bottom sheet: widest it gets (it is centred), its height as a share of the
        // window's (0: its content's height) and the largest share it may take.
        int maxWidth = 640;
        qreal heightFactor = 0;
        qreal maxHeightFactor = 9.0 / 16.0;
        // Above 0 (with a heightFactor): a drag handle on top, and the sheet can be dragged
        // between this share of the window's height and maxHeightFactor.
        qreal minHeightFactor = 0;
        // A sheet of its content's height with a drag handle: it follows a drag down and,
        // let go past a third of its height, is dismissed; otherwise it goes back.
        bool dragDownDismisses = false;
    };
    // The white card a bottom sheet sits on (its top corners rounded) and its handle strip.
    static constexpr int sheetRadius = 24;
    static constexpr int sheetHandleHeight = 22;
    static Options dialogOptions(bool barrierDismissible = true);
    static Options sidePanelOptions(int top = 60);
    static Options bottomSheetOptions(qreal heightFactor = 0);
    // A sheet that starts at start of the window's height and is dragged between least and most.
    static Options draggableSheetOptions(qreal start, qreal least, qreal most);
    // A sheet as tall as its content that is dismissed by dragging it down.
    static Options dragDownSheetOptions();

    // Covers window; navigator (optional) ties overlays to the page they were opened on.
    explicit OverlayHost(QWidget *window, Navigator *navigator = nullptr);
    ~OverlayHost() override;

    // Opens content (taken over) as an overlay and waits until it closes. The overlay
    // opens at once, also when the task is not awaited.
    template<typename T>
    QCoro::Task<std::optional<T>> show(QWidget *content, Options options = {});
    template<typename T>
    QCoro::Task<std::optional<T>> showDialog(QWidget *content, bool barrierDismissible = true)
    {
        return show<T>(content, dialogOptions(barrierDismissible));
    }
    // Content's width is its size hint (or fixed width); its height follows its content.
    template<typename T>
    QCoro::Task<std::optional<T>> showSidePanel(QWidget *content, int top = 60)
    {
        return show<T>(content, sidePanelOptions(top));
    }
    template<typename T>
    QCoro::Task<std::optional<T>> showBottomSheet(QWidget *content, qreal heightFactor = 0)
    {
        return show<T>(content, bottomSheetOptions(heightFactor));
    }

    // Closes the open overlay that holds inside (its content or any widget in it) with
    // result. False when inside lies in no open overlay.
    static bool closeDialog(QWidget *inside, std::any result = {});
    static bool closeDialog(QWidget *inside, const char *text) { return closeDialog(inside, QString::fromUtf8(text)); }
    // Closes the topmost shown overlay; false when there is none.
    bool closeTop(std::any result = {});
    // Dismisses every overlay, top first.
    void closeAll();

    // Enter in an overlay presses its default button, also from a text field; a field whose
    // Enter runs an action of its own (a search) is marked with this.
    static void keepOwnEnter(QWidget *field);
    // What Enter presses in content: the visible, enabled button marked default, else the
    // only such button (null: none).
    static QPushButton *defaultButton(QWidget *content);

    // Open overlays (closing ones are gone already), and the topmost one's content.
    int count() const { return int(layers.size()); }
    QWidget *topContent() const;
    bool isOpen(const QWidget *content) const;

signals:
    void opened(QWidget *content);
    void closed(QWidget *content);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class OverlayLayer;
    std::shared_ptr<OverlayDetail::PendingResult> open(QWidget *content, const Options &options);
    bool close(OverlayLayer *layer, std::any result);
    void finishExit(OverlayLayer *layer);
    void pageChanged();
    void pageRemoved(QWidget *page);
    void updateState();

    QPointer<QWidget> windowWidget;
    QPointer<Navigator> nav;
    QList<OverlayLayer *> layers;  // open, bottom to top
    QList<OverlayLayer *> exiting; // closed, still playing their exit
    bool destroying = false;
};

template<typename T>
QCoro::Task<std::optional<T>> OverlayHost::show(QWidget *content, Options options)
{
    const std::shared_ptr<OverlayDetail::PendingResult> pending = open(content, options);
    OverlayDetail::PendingAwaiter awaiter{pending.get()};
    std::any value = co_await awaiter;
    if (!value.has_value())
        co_return std::nullopt;
    if (auto *typed = std::any_cast<T>(&value))
        co_return *typed;
    OverlayDetail::warnResultType(value, typeid(T).name());
    co_return std::nullopt;
}
