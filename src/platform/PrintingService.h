#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

// Prints a document through the system's print dialog. Qt cannot print PDF bytes, so
// the caller paints its document onto the printer the user chose.
class PrintingService : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Paints the whole document onto the printer; answers an error text, empty when fine.
    using Render = std::function<QString(QPrinter &printer)>;
    // printed false with an empty error: the user cancelled.
    using Done = std::function<void(bool printed, const QString &error)>;
    // Shows the dialog (A4 proposed) without blocking and returns at once.
    virtual void print(QWidget *parent, const QString &jobName, Render render, Done done) = 0;
};

// QPrintDialog over the window, opened window-modal (no nested event loop).
class LinuxPrintingService : public PrintingService
{
    Q_OBJECT
public:
    using PrintingService::PrintingService;
    void print(QWidget *parent, const QString &jobName, Render render, Done done) override;
};
