#pragma once

#include "AppContext.h"
#include "kit/Card.h"
#include "screens/shared/ScreenPage.h"
#include "models/Appointment.h"
#include "providers/Remote.h"

#include <QDate>
#include <QList>
#include <QPointer>

#include <QCoroTask>

class AttachmentsSection;
class CaseRecordCard;
class FlowLayout;
class PastVisitsSection;
class PatientHistoryStore;
class PrescriptionWorkspace;
class QBoxLayout;

namespace Kit {
class Divider;
class Text;
}

// Who is being consulted: name, age and sex at the left; mobile, UHID and token at the right,
// or below them, after a divider, when the banner is 700 px wide or less.
class PatientBanner : public Kit::Card
{
    Q_OBJECT
public:
    static constexpr int oneRowAbove = 700; // the width inside its 12 px margin
    PatientBanner(const Patient &patient, const QString &token, QWidget *parent = nullptr);
    bool isOneRow() const { return oneRow; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool row);
    QBoxLayout *blocks;
    QWidget *left;
    QWidget *right;
    FlowLayout *rightFlow;
    Kit::Divider *divider;
    bool oneRow = false;
    bool arranged = false;
};

// The doctor's workspace for one visit; the consulted patient is the appointment's.
class ConsultationScreen : public ScreenPage
{
    Q_OBJECT
public:
    static constexpr int maxBodyWidth = 1400;
    static constexpr int twoColumnsAbove = 900;
    static constexpr int photoQuality = 80;
    static inline const QString uploadTitle = QStringLiteral("Consultation Upload");

    ConsultationScreen(AppContext *ctx, AppointmentPtr appointment, QWidget *parent = nullptr);

    const AppointmentPtr &appointment() const { return visit; }
    // The day of the visit: its appointment's, else today (the queue's own visits are today's).
    QDate visitDay() const;
    bool isTwoColumns() const { return twoColumns; }
    PatientBanner *banner() const { return bannerCard; }
    CaseRecordCard *caseRecord() const { return caseCard; }
    PrescriptionWorkspace *workspace() const { return workspaceCard; }
    AttachmentsSection *attachments() const { return attachmentsCard; }
    PastVisitsSection *pastVisits() const { return visitsCard; }

protected:
    void onFirstShown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange(bool wide);
    void clinicChanged();
    void showPastVisits();
    QCoro::Task<> submit();
    QCoro::Task<> upload();
    void loadHistory();

    AppointmentPtr visit;
    PatientPtr patient;
    PatientBanner *bannerCard;
    CaseRecordCard *caseCard;
    PrescriptionWorkspace *workspaceCard;
    AttachmentsSection *attachmentsCard;
    PastVisitsSection *visitsCard;
    QWidget *mainArea;
    QWidget *leftPane;
    QWidget *rightPane;
    Kit::Text *dateText = nullptr;
    bool twoColumns = false;
    bool arranged = false;

    PatientHistoryStore *historyStore;
};
