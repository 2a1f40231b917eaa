#include "Navigator.h"

Navigator::Navigator(QWidget *parent) : QStackedWidget(parent) {}

Navigator::~Navigator()
{
    // The pages go while this is still a whole Navigator, top first, each announced
    // as removed like any other, so whatever belongs to them ends while they are alive.
    const auto old = pages;
    pages.clear();
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if (QWidget *page = *it) {
            disconnect(page, &QObject::destroyed, this, &Navigator::pageDestroyed);
            emit pageRemoved(page);
        }
    }
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        delete it->data();
}

QList<QWidget *> Navigator::stack() const
{
    QList<QWidget *> list;
    for (const auto &p : pages)
        if (p)
            list.append(p);
    return list;
}

void Navigator::adopt(QWidget *page)
{
    if (indexOf(page) < 0) {
        addWidget(page);
        connect(page, &QObject::destroyed, this, &Navigator::pageDestroyed, Qt::UniqueConnection);
    }
}

void Navigator::show(QWidget *page)
{
    adopt(page);
    setCurrentWidget(page);
    emit topChanged(page);
}

void Navigator::discard(QWidget *page)
{
    if (!page)
        return;
    disconnect(page, &QObject::destroyed, this, &Navigator::pageDestroyed);
    removeWidget(page);
    page->hide();
    page->deleteLater();
    emit pageRemoved(page);
}

// A page deleted by someone else leaves the stack; the one below shows.
void Navigator::pageDestroyed(QObject *page)
{
    // A widget announces its end before its QPointers are cleared: compare addresses.
    const bool topWent = !pages.isEmpty() && (pages.last().isNull() || pages.last().data() == page);
    pages.removeIf([page](const QPointer<QWidget> &p) { return p.isNull() || p.data() == page; });
    if (topWent && !pages.isEmpty())
        show(pages.last());
    else if (topWent)
        emit topChanged(nullptr);
}

void Navigator::push(QWidget *page)
{
    if (!page || pages.contains(page))
        return;
    pages.append(page);
    show(page);
}

void Navigator::replace(QWidget *page)
{
    if (!page || pages.contains(page))
        return;
    QPointer<QWidget> old = pages.isEmpty() ? nullptr : pages.takeLast();
    pages.append(page);
    show(page);
    discard(old);
}

void Navigator::pushAndRemoveAll(QWidget *page)
{
    if (!page)
        return;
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
    show(pages.last());
    discard(old);
    return true;
}
