#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>

// A stack of full pages. Removed pages are deleted.
class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);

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

signals:
    void topChanged(QWidget *page);

private:
    void show(QWidget *page);
    void discard(QWidget *page);
    QList<QPointer<QWidget>> pages;
};
