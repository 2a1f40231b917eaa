#pragma once

#include "screens/shared/ScreenPage.h"
#include "models/Patient.h"
#include "kit/RowList.h"
#include "screens/patients/PatientsLogic.h"

namespace Kit {
class Button;
class Pager;
class Pill;
class RowList;
class SearchField;
class Text;
template <typename T>
class RowModel;
}

// The directory of every patient the clinic state holds: searched by name (typed or
// spoken), 20 to a page, each with a WhatsApp greeting and the way to the profile.
class PatientsListScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 1000;
    // Below this page width the row buttons go under the row, and the page bar onto two lines.
    static constexpr int narrowBelow = 640;

    explicit PatientsListScreen(AppContext *ctx, QWidget *parent = nullptr);

    // The greeting the WhatsApp button sends.
    static QString greeting(const Patient &patient);

    void setSearchQuery(const QString &query);
    QString searchQuery() const { return query; }
    void goToPage(int page);
    const PatientsLogic::Page &page() const { return shown; }
    QList<PatientPtr> pageRows() const;

    Kit::SearchField *searchField() const { return field; }
    Kit::RowList *patientList() const { return list; }
    Kit::Pill *registeredChip() const { return chip; }
    Kit::Text *showingLine() const { return showing; }
    Kit::Pager *pageBar() const { return pager; }
    Kit::Text *pageLabel() const;
    // The bar's numbered buttons and "..." marks in order ("..." for a mark).
    Kit::Button *pageButton(int number) const;
    Kit::Button *prevButton() const;
    Kit::Button *nextButton() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void rebuildPageBar();
    void setNarrow(bool narrow);
    Kit::CardFace card(const PatientPtr &p) const;
    void openProfile(int row);
    void greet(int row);
    void askByVoice();

    QString query;
    int wantedPage = 1;
    PatientsLogic::Page shown;
    Kit::SearchField *field;
    Kit::Pill *chip;
    Kit::Text *showing;
    Kit::RowList *list;
    Kit::RowModel<PatientPtr> *model;
    bool narrow = false;
    Kit::Pager *pager;
};
