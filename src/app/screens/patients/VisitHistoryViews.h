#pragma once
// A patient's merged visit history as the profile shows it: the list in its section state
// (spinner, failure with Retry) with its empty text, in the timeline sheet and in the desktop card, and the
// "Consultation Details" dialog of one visit.

#include "kit/Card.h"
#include "models/Patient.h"
#include "models/VisitHistory.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class AppContext;
class PatientHistoryStore;
class QAbstractButton;
namespace Kit {
class Button;
class RowList;
class SectionState;
class Text;
template <typename T>
class RowModel;
}

struct HistoryRow
{
    QString key;
    VisitHistory::Entry entry;
};

// The list: asks the server each time it loads, merges the held prescriptions read at that
// moment, and opens a visit's details when a row is pressed.
class VisitHistoryList : public QWidget
{
    Q_OBJECT
public:
    enum class Form { Sheet, Card };

    static QString noMedicinesText(Form form);
    static QString emptyText(Form form);

    VisitHistoryList(AppContext *ctx, PatientPtr patient, Form form, QWidget *parent = nullptr);

    // A new request; an older one still on its way is ignored when it lands. The task ends
    // when this request's answer has landed.
    QCoro::Task<> load();
    bool isLoading() const;
    bool isFailed() const;
    const QList<HistoryRow> &rows() const;
    Kit::RowList *list() const { return rowList; }
    // The failure on show: in place of the list, or over the held prescriptions.
    QWidget *failureView() const;
    QAbstractButton *retryButton() const;
    // Opens the details of row i as a press does.
    void openRow(int i);

private:
    void showState();

    QPointer<AppContext> ctx;
    PatientPtr patient;
    Form form;
    PatientHistoryStore *store;
    Kit::SectionState *state;
    Kit::RowList *rowList;
    Kit::RowModel<HistoryRow> *model;
};

// The right-hand pane of the wide profile.
class DesktopHistoryCard : public Kit::Card
{
    Q_OBJECT
public:
    DesktopHistoryCard(AppContext *ctx, PatientPtr patient, QWidget *parent = nullptr);
    VisitHistoryList *history() const { return historyList; }
    // The title's patient line follows an edit of the record.
    void refreshTitle();

private:
    PatientPtr patient;
    Kit::Text *subtitle;
    VisitHistoryList *historyList;
};

// The timeline sheet's content.
class MedicalHistorySheet : public Kit::Card
{
    Q_OBJECT
public:
    MedicalHistorySheet(AppContext *ctx, PatientPtr patient, QWidget *parent = nullptr);
    // Opens it as a bottom sheet over the window and loads the history.
    static MedicalHistorySheet *open(AppContext *ctx, PatientPtr patient);
    VisitHistoryList *history() const { return historyList; }

private:
    VisitHistoryList *historyList;
};

// One visit's doctor, branch, symptoms, medicines, notes and advice.
class HistoryDetailDialog : public Kit::Card
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 550;

    explicit HistoryDetailDialog(const HistoryVisit &visit, QWidget *parent = nullptr);
    static HistoryDetailDialog *open(AppContext *ctx, const HistoryVisit &visit);
    QSize sizeHint() const override;
};
