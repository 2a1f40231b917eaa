/*
 * Reports the primary screen's geometry through an interface that can be replaced; the Linux
 * version asks QGuiApplication.
 */
#pragma once
#include <QGuiApplication>
#include <QObject>
#include <QRect>
#include <QScreen>

// Facts about the screens.
class ScreenRetriever : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QRect primaryScreenGeometry() const = 0;
};

class LinuxScreenRetriever : public ScreenRetriever
{
    Q_OBJECT
public:
    using ScreenRetriever::ScreenRetriever;
    QRect primaryScreenGeometry() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // When QGuiApplication has no primary screen, the answer is a null QRect.
        return screen ? screen->geometry() : QRect();
    }
};
