#pragma once

#include "kit/Button.h"
#include "kit/Card.h"
#include "kit/RowList.h"
#include "models/Prescription.h"
#include "screens/consultation/ConsultationLogic.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class AppContext;

namespace Kit {
class FormField;
class Text;
}

// A table as tall as its rows, which never scrolls by itself: the page scrolls, and narrow
// columns cut their texts.
void showAllRows(Kit::RowList *list);

// One line or remedy as the tables hold it: the serial names the very entry a delete removes.
struct WorkspaceMedicine
{
    quint64 serial = 0;
    PrescribedMedicine line;
};
struct WorkspaceRemedy
{
    quint64 serial = 0;
    Consultation::Remedy remedy;
};

// The prescription workspace card: symptoms, medicines, private remedies, the patient's
// instructions and dietary advice, the totals and "Submit Prescription".
class PrescriptionWorkspace : public Kit::Card
{
    Q_OBJECT
public:
    PrescriptionWorkspace(AppContext *ctx, QWidget *parent = nullptr);

    const QStringList &symptoms() const { return symptomList; }
    QList<PrescribedMedicine> medicines() const;
    QList<Consultation::Remedy> remedies() const;
    QString notes() const;
    QString advice() const;

    void addSymptomFromEntry();
    void addMedicine(const PrescribedMedicine &line);
    void addRemedy(const Consultation::Remedy &remedy);
    void removeMedicine(quint64 serial);
    void removeRemedy(quint64 serial);

    // What "Submit Prescription" runs; the button is busy (and ignores presses) until it ends.
    void setSubmitAction(Kit::Button::Action action);
    Kit::Button *submitButton() const { return submit; }
    Kit::RowList *medicineTable() const { return medicineList; }
    Kit::RowList *remedyTable() const { return remedyList; }

private:
    void addHeading(const QString &text);
    // The table in a stack with the line said while it has no rows, added to the column.
    QStackedWidget *tableOrNone(Kit::RowList *table, const QString &none);
    Kit::Button *addListButton(const QString &label, const QString &name);
    void buildSymptoms();
    void buildMedicines();
    void buildRemedies();
    void buildNotes();
    QWidget *buildSummary();
    QCoro::Task<> openMedicineDialog();
    QCoro::Task<> openRemedyDialog();
    void showMedicines();
    void showRemedies();

    AppContext *ctx;
    QStringList symptomList;
    QList<WorkspaceMedicine> medicineLines;
    QList<WorkspaceRemedy> remedyLines;
    quint64 nextSerial = 1;

    QLineEdit *logged = nullptr;
    QLineEdit *symptomEntry = nullptr;
    QStackedWidget *medicineStack = nullptr;
    Kit::RowList *medicineList = nullptr;
    Kit::RowModel<WorkspaceMedicine> *medicineModel = nullptr;
    QStackedWidget *remedyStack = nullptr;
    Kit::RowList *remedyList = nullptr;
    Kit::RowModel<WorkspaceRemedy> *remedyModel = nullptr;
    QPlainTextEdit *instructions = nullptr;
    QPlainTextEdit *dietary = nullptr;
    Kit::Text *daysValue = nullptr;
    Kit::Text *amountValue = nullptr;
    Kit::Button *submit = nullptr;
};

// The add-medicine dialog; it closes with the new line, or stays open with a short message.
class MedicineDialog : public Kit::Card
{
    Q_OBJECT
public:
    explicit MedicineDialog(QWidget *parent = nullptr);
    void accept();
    QSize sizeHint() const override;
    Kit::FormField *field(const QString &name) const; // "name", "potency", "dosage", "days", "price"

private:
    Kit::FormField *name, *potency, *dosage, *days, *price;
};

// The add-remedy dialog; it closes with the remedy once it has a name.
class RemedyDialog : public Kit::Card
{
    Q_OBJECT
public:
    explicit RemedyDialog(QWidget *parent = nullptr);
    void accept();
    QSize sizeHint() const override;
    Kit::FormField *field(const QString &name) const; // "name", "remarks"

private:
    Kit::FormField *name, *remarks;
};
