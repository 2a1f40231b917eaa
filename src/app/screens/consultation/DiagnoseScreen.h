#pragma once

#include "screens/shared/ScreenPage.h"

#include "models/CuredCase.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <optional>

class DiagnoseStore;
class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace Kit {
class Button;
class EmptyState;
class SectionState;
}

// The doctor's search for earlier cases by symptom: a symptom from the dictionary, a typed
// name, or both; the patients the server counts as cured cases of it, each with the whole
// history of their visits. It only reads.
class DiagnoseScreen : public ScreenPage
{
    Q_OBJECT
public:
    explicit DiagnoseScreen(AppContext *ctx, QWidget *parent = nullptr);

    enum class ResultState { Initial, Searching, NoCases, Failed, Results };
    ResultState resultState() const { return shownState; }

    QComboBox *symptomPicker() const { return picker; }
    QLineEdit *searchField() const { return field; }
    Kit::Button *filterButton() const { return filter; }
    QWidget *symptomSpinner() const;
    // The picker's place: its spinner, its failure with Retry, or the picker.
    Kit::SectionState *symptomSection() const { return pickerState; }
    // The selected symptom's id in its text form; none for "-- Choose Symptom --".
    std::optional<QString> selectedSymptomId() const;
    // The result view now on show (the initial, empty or failed state, or the list).
    Kit::EmptyState *placeholder() const;
    // Patient cards built so far (they are built as they scroll into view).
    int builtCards() const;
    int resultCount() const { return int(results.size()); }

    // "dd MMM yyyy, hh:mm a" of an ISO 8601 "date"; a date that does not parse is shown as it
    // came, an absent one as nothing.
    static QString visitDate(const std::optional<QString> &date);

    static constexpr int cardBatch = 12;

protected:
    void onFirstShown() override;
    void onRetry() override;

private:
    QWidget *buildFilterCard();
    static QWidget *filterStrip(QWidget *card);
    QWidget *buildFilterForm(QWidget *card);
    QWidget *buildResults();
    QCoro::Task<> loadSymptoms();
    QCoro::Task<> performFilter();
    void storeChanged();
    void showResultState();
    void buildMoreCards();
    QWidget *buildCard(const CuredPatient &patient);

    DiagnoseStore *store;
    QComboBox *picker = nullptr;
    Kit::SectionState *pickerState = nullptr;
    QLineEdit *field = nullptr;
    Kit::Button *filter = nullptr;
    Kit::SectionState *resultArea = nullptr;
    QWidget *list = nullptr;
    QVBoxLayout *listLayout = nullptr;
    QList<CuredPatient> results;
    int built = 0;
    int builtHeight = 0; // of the built cards, collapsed, with their spacing
    ResultState shownState = ResultState::Initial;
    // The last search asked, for Retry after a failure.
    QString lastText;
    std::optional<QString> lastSymptom;
};
