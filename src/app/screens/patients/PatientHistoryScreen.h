#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Patient.h"

#include <QCoroTask>

class PatientSearchStore;
namespace Kit {
class Button;
class RowList;
class SearchField;
class SectionState;
template <typename T>
class RowModel;
}

// The global patient lookup: a name typed or spoken is searched on the server across every
// branch, and a match opens that patient's profile with the medical history.
class PatientHistoryScreen : public ScreenPage
{
    Q_OBJECT
public:
    static inline const QString noMatchText = QStringLiteral("No patient found matching your search.");

    explicit PatientHistoryScreen(AppContext *ctx, QWidget *parent = nullptr);

    // Cleans the field's text and searches it; a text that cleans to nothing does nothing.
    // The task ends when this search's answer has landed (shown, or dropped as overtaken).
    QCoro::Task<> performSearch();
    bool isSearching() const;
    bool hasSearched() const { return searched; }
    QList<PatientPtr> results() const;

    Kit::SearchField *searchField() const { return field; }
    Kit::Button *searchButton() const { return button; }
    Kit::RowList *resultList() const { return list; }

private:
    void showResults();
    void openProfile(int row);
    void askByVoice();

    PatientSearchStore *store;
    Kit::SearchField *field;
    Kit::Button *button;
    Kit::SectionState *area;
    Kit::RowList *list;
    Kit::RowModel<PatientPtr> *model;
    QString lastQuery;
    bool searched = false;
};
