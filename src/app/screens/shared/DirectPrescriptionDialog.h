#pragma once

#include "kit/Card.h"
#include "models/Patient.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class AppContext;
class DoctorDeskStore;
class QLineEdit;
class QToolButton;

namespace Kit {
class Button;
class EmptyState;
class RowList;
class SectionState;
template<typename T>
class RowModel;
} // namespace Kit

// The doctor's search for a patient without a token: typed or spoken name, the server's
// matches, and "Select", which closes the dialog and hands the patient to the opener.
class DirectPrescriptionDialog : public Kit::Card
{
    Q_OBJECT
public:
    using OnSelect = std::function<void(const PatientPtr &patient)>;

    static constexpr int maxWidth = 560;
    static constexpr int maxHeight = 620;

    DirectPrescriptionDialog(AppContext *ctx, OnSelect onSelect, QWidget *parent = nullptr);

    // Opens a dialog over ctx's window; it closes itself. Null when the window has no overlays.
    static DirectPrescriptionDialog *open(AppContext *ctx, OnSelect onSelect);

    QSize sizeHint() const override;

    QLineEdit *searchField() const { return field; }
    Kit::Button *searchButton() const { return search; }
    QToolButton *micButton() const { return mic; }
    Kit::RowList *resultList() const { return list; }
    // The empty state, or the failure in place of the matches.
    Kit::EmptyState *emptyView() const;
    bool isSearching() const;

    // The cleaned field text is searched; nothing happens when the cleaning leaves nothing.
    void doSearch();

private:
    void buildHead();
    void buildSearchRow();
    QWidget *buildResults();
    void showNoMatch();
    void storeChanged();
    void choose(const PatientPtr &patient);
    void close();

    QPointer<AppContext> ctx;
    OnSelect onSelect;
    DoctorDeskStore *store;
    QLineEdit *field = nullptr;
    QToolButton *mic = nullptr;
    QToolButton *closeIcon = nullptr;
    Kit::Button *search = nullptr;
    Kit::SectionState *area = nullptr;
    Kit::RowList *list = nullptr;
    Kit::RowModel<PatientPtr> *model = nullptr;
    bool closed = false;
};
