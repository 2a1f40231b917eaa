#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/DocumentValues.h"
#include "models/Prescription.h"

#include <QCoroTask>
#include <QPointer>

class MedicalHistoryCard;
class PatientHistoryStore;
class QBoxLayout;
namespace Kit {
class Button;
class TapArea;
}

// One prescription as its OPD case record or its letterhead, with the patient's past
// consultations beside or below it, and its WhatsApp summary, PDF download and print.
class PrescriptionViewScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int documentMaxWidth = 780;
    static constexpr int sideBySideAbove = 1050; // body width

    PrescriptionViewScreen(AppContext *ctx, PrescriptionPtr prescription, QWidget *parent = nullptr);

    // "Prescription #" and the number.
    static QString titleFor(const PrescriptionPtr &prescription);
    const PrescriptionPtr &prescription() const { return shown; }

    int selectedTab() const { return tab; }
    void selectTab(int index);
    // The header values and case record the document on show was drawn with.
    const DocumentValues &documentValues() const { return values; }
    bool isSideBySide() const;
    MedicalHistoryCard *historyCard() const { return history; }

    void shareViaWhatsApp();
    QCoro::Task<> downloadPdf();
    void printPdf();

protected:
    void onFirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void arrange();
    void showHistory();
    void openEntry(const HistoryVisit &visit);

    PrescriptionPtr shown;
    int tab = 0;
    DocumentValues values;
    PatientHistoryStore *store = nullptr;
    QWidget *columns = nullptr;
    QBoxLayout *columnsLayout = nullptr;
    QWidget *documentColumn = nullptr;
    QWidget *documentHost = nullptr;
    QPointer<QWidget> document;
    QList<Kit::TapArea *> tabs;
    MedicalHistoryCard *history = nullptr;
    Kit::Button *whatsAppButton = nullptr;
    Kit::Button *downloadButton = nullptr;
    Kit::Button *printButton = nullptr;
};
