/*
 * Declares the app window's interface and its Linux form, which keeps a plain pointer to the
 * widget and passes the title and sizes through to it.
 */
#pragma once
#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

// Size, title and state of the app's window.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Needed before the other calls have any effect; a null widget turns them back into no-ops.
    virtual void setWindow(QWidget *window) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual void setMinimumSize(const QSize &size) = 0;
    virtual QSize size() const = 0;
};

class LinuxWindowManager : public WindowManager
{
    Q_OBJECT
public:
    using WindowManager::WindowManager;
    void setWindow(QWidget *window) override;
    void setTitle(const QString &title) override;
    void setMinimumSize(const QSize &size) override;
    QSize size() const override;

private:
    QWidget *window = nullptr;
};
