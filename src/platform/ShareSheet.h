#pragma once
#include <QObject>
#include <QStringList>

// Hands files to another program. Linux has no share sheet: the file is opened with the
// desktop's default program for it, or, when there is none, its folder is shown so the
// user can pass it on.
class ShareSheet : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool shareFiles(const QStringList &paths, const QString &text) = 0;
};

class LinuxShareSheet : public ShareSheet
{
    Q_OBJECT
public:
    using ShareSheet::ShareSheet;
    bool shareFiles(const QStringList &paths, const QString &text) override;
};
