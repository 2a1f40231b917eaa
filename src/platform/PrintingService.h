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
    // printed false with an empty error: the user cancelled. file: where it went when the user
    // printed to a file (made readable by its owner only), else empty.
    using Done = std::function<void(bool printed, const QString &error, const QString &file)>;
    // Shows the dialog (A4 proposed) without blocking and returns at once.
    virtual void print(QWidget *parent, const QString &jobName, Render render, Done done) = 0;
    // Whether the system has a printer set up (none while CUPS is stopped or has no queue).
    virtual bool hasPrinter() const { return true; }
};

// QPrintDialog over the window, opened window-modal (no nested event loop).
class LinuxPrintingService : public PrintingService
{
    Q_OBJECT
public:
    using PrintingService::PrintingService;
    void print(QWidget *parent, const QString &jobName, Render render, Done done) override;
    bool hasPrinter() const override;
    // Paints onto the printer the dialog set up; a file it prints to is owner-only from the start.
    static void renderTo(QPrinter &printer, const Render &render, const Done &done);
};
