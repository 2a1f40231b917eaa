#include "Navigator.h"

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent) {}

void Navigator::show(QWidget *page)
{
    if (indexOf(page) < 0)
        addWidget(page);
    setCurrentWidget(page);
    emit topChanged(page);
}

void Navigator::discard(QWidget *page)
{
    if (!page)
        return;
    removeWidget(page);
    page->deleteLater();
}

void Navigator::push(QWidget *page)
{
    pages.append(page);
    show(page);
}

void Navigator::replace(QWidget *page)
{
    QPointer<QWidget> old = pages.isEmpty() ? nullptr : pages.takeLast();
    pages.append(page);
    show(page);
    discard(old);
}

void Navigator::pushAndRemoveAll(QWidget *page)
{
    const auto old = pages;
    pages.clear();
    pages.append(page);
    show(page);
    for (const auto &p : old)
        if (p != page)
            discard(p);
}

bool Navigator::pop()
{
    if (!canPop())
        return false;
    QPointer<QWidget> old = pages.takeLast();
    // Drop pages that were deleted from outside.
    while (!pages.isEmpty() && !pages.last())
        pages.removeLast();
    if (!pages.isEmpty())
        show(pages.last());
    discard(old);
    return true;
}
