/*
 * An interface for the three folders the program writes files into, and its Linux implementation;
 * each call answers with a folder path as text.
 */
#pragma once
#include <QObject>
#include <QString>

// Where temporary, document and download files go.
class DirectoryService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString temporaryDirectory() const = 0;
    virtual QString documentsDirectory() const = 0;
    virtual QString downloadsDirectory() const = 0;
};

class LinuxDirectoryService : public DirectoryService
{
    Q_OBJECT
public:
    using DirectoryService::DirectoryService;
    QString temporaryDirectory() const override;
    QString documentsDirectory() const override;
    QString downloadsDirectory() const override;
};
