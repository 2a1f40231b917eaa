#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Patient.h"

class QBoxLayout;
namespace Kit {
class RowList;
class SearchField;
class Text;
template <typename T>
class RowModel;
}
class CollectDuesSheet;

// The patients who owe money, from the clinic state, with the total owed: a WhatsApp
// reminder, a call, the profile for the breakdown, and "Collect Dues" per patient.
class OutstandingDuesScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 1100;
    static constexpr int tableWidth = 850;       // the dues table scrolls sideways below this
    static constexpr int collectionsWidth = 750; // and the collections table below this
    static constexpr int searchBesideFrom = 550; // card width from which the search stands beside the title
    static inline const QString collectedText = QStringLiteral("Dues collected successfully. WhatsApp receipt sent!");
    // When the server does not say the receipt went out.
    static inline const QString collectedQuietText = QStringLiteral("Dues collected successfully.");

    explicit OutstandingDuesScreen(AppContext *ctx, QWidget *parent = nullptr);

    void setSearch(const QString &text);
    QList<PatientPtr> shownRows() const;
    // The patient whose row is tinted; none right after a recorded payment.
    PatientPtr selectedPatient() const;
    bool searchBesideTitle() const { return beside; }

    Kit::RowList *table() const { return list; }
    Kit::RowList *collectionsTable() const { return collections; }
    Kit::SearchField *searchField() const { return field; }
    Kit::Text *totalLabel() const { return totalValue; }

    // The row's controls, as its chips do.
    void remind(int row);
    void call(int row);
    void breakdown(int row);
    CollectDuesSheet *collect(int row);

private:
    // The page's sections, top to bottom.
    QWidget *buildSummary();
    QWidget *buildDuesList();
    QWidget *buildCollections();
    void rebuild();
    void placeSearch(int cardWidth);
    void collected(const QString &message);

    QString search;
    bool beside = true;
    bool placed = false;
    QString selectedId;
    Kit::Text *totalValue;
    QBoxLayout *summaryRow;
    QWidget *duesCard;
    QBoxLayout *duesHead;
    Kit::SearchField *field;
    Kit::RowList *list;
    Kit::RowModel<PatientPtr> *model;
    Kit::RowList *collections;
};
