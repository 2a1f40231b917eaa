#pragma once
#include <QObject>
#include <QUrl>

// Opens links (WhatsApp click-to-chat, tel:) in the system.
class UrlLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool launch(const QUrl &url) = 0;
};

class LinuxUrlLauncher : public UrlLauncher
{
    Q_OBJECT
public:
    using UrlLauncher::UrlLauncher;
    bool launch(const QUrl &url) override;
};
