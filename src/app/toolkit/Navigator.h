#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>

// A stack of full pages; only the top one is shown. Removed pages are hidden at once
// and deleted from the event loop (their dispose step), so a page may remove itself
// from one of its own handlers.
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    void push(QWidget *page);
    // Puts page in place of the top page.
    void replace(QWidget *page);
    // Pushes page and removes every other page.
    void pushAndRemoveAll(QWidget *page);
    // Removes the top page; false when it is the only one.
    bool pop();
    bool canPop() const { return pages.size() > 1; }
    QWidget *top() const { return pages.isEmpty() ? nullptr : pages.last().data(); }
    int depth() const { return int(pages.size()); }
    // Bottom to top.
    QList<QWidget *> stack() const;

signals:
    // After every change of the top page (push, replace, re-root, pop).
    void topChanged(QWidget *page);
    // A page left the stack; it is still alive (hidden) and deleted later.
    void pageRemoved(QWidget *page);

private:
    void adopt(QWidget *page);
    void show(QWidget *page);
    void discard(QWidget *page);
    void pageDestroyed(QObject *page);
    QList<QPointer<QWidget>> pages;
};
