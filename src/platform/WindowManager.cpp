/*
 * Forwards each call to the widget last given to setWindow; without one, the setters do nothing
 * and size() answers an invalid QSize.
 */
#include "WindowManager.h"

#include <QWidget>

void LinuxWindowManager::setWindow(QWidget *w) { window = w; }
void LinuxWindowManager::setTitle(const QString &title)
{
    if (window)
        window->setWindowTitle(title);
}
void LinuxWindowManager::setMinimumSize(const QSize &size)
{
    if (window)
        window->setMinimumSize(size);
}
QSize LinuxWindowManager::size() const { return window ? window->size() : QSize(); }
