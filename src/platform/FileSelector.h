#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Lets the user choose where a file is saved. Empty path when cancelled.
class FileSelector : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    using Done = std::function<void(const QString &path)>;
    virtual void saveLocation(QWidget *parent, const QString &title, const QString &suggestedPath, const QString &nameFilter, Done done) = 0;
};

class LinuxFileSelector : public FileSelector
{
    Q_OBJECT
public:
    using FileSelector::FileSelector;
    void saveLocation(QWidget *parent, const QString &title, const QString &suggestedPath, const QString &nameFilter, Done done) override;
};
