#pragma once
#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

// Lets the user choose files to open (photos, reports). Answers through the callback,
// with an empty list when the user cancels.
class FilePicker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    using Done = std::function<void(const QStringList &paths)>;
    virtual void pickFiles(QWidget *parent, const QString &title, const QString &nameFilter, bool multiple, Done done) = 0;
};

class LinuxFilePicker : public FilePicker
{
    Q_OBJECT
public:
    using FilePicker::FilePicker;
    void pickFiles(QWidget *parent, const QString &title, const QString &nameFilter, bool multiple, Done done) override;
};
