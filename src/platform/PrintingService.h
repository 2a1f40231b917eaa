#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Prints a PDF document through the system's print dialog.
class PrintingService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    using Done = std::function<void(bool printed, const QString &error)>;
    virtual bool isAvailable() const = 0;
    virtual void printPdf(QWidget *parent, const QString &pdfPath, const QString &jobName, Done done) = 0;
};

// Printing of documents arrives with the document screens; until then it says so.
class LinuxPrintingService : public PrintingService
{
    Q_OBJECT
public:
    using PrintingService::PrintingService;
    bool isAvailable() const override { return false; }
    void printPdf(QWidget *, const QString &, const QString &, Done done) override
    {
        if (done)
            done(false, QStringLiteral("Printing is unavailable"));
    }
};
