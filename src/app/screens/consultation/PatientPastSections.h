#pragma once

#include "kit/Card.h"
#include "models/PatientAttachment.h"
#include "models/VisitHistory.h"
#include "widgets/AttachmentViews.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

class FlowLayout;
class PatientRecordStore;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class Spinner;

namespace Kit {
class Button;
class Text;
}

// A white card whose header opens and closes its body; an action may stand at the header's end.
class ExpandableSection : public Kit::Card
{
    Q_OBJECT
public:
    ExpandableSection(const QString &title, bool expanded, QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return open; }
    QWidget *body() const { return bodyWidget; }
    QVBoxLayout *bodyLayout() const { return bodyColumn; }
    Kit::TapArea *header() const { return headerArea; }
    void addHeaderAction(QWidget *action);

private:
    Kit::TapArea *headerArea;
    QWidget *chevron;
    QHBoxLayout *headerRow;
    QWidget *bodyWidget;
    QVBoxLayout *bodyColumn;
    bool open;
};

// "📷 PAST REPORTS & PHOTOS": the patient's files as tiles, with "Upload Report".
class AttachmentsSection : public ExpandableSection
{
    Q_OBJECT
public:
    AttachmentsSection(PatientRecordStore *store, QWidget *parent = nullptr);

    void showLoading();
    void showAttachments(const QList<PatientAttachmentPtr> &list);
    void showFailed(const QString &message);
    Kit::Button *uploadButton() const { return upload; }
    QList<AttachmentTile *> tiles() const { return tileList; }
    bool isLoading() const;
    // The pictures of the files listed, each fetched once.
    AttachmentPictures *pictures() const { return held; }

signals:
    void uploadRequested();
    void retryRequested();
    void pictureOpened(const QString &url);

private:
    QPointer<PatientRecordStore> store;
    Kit::Button *upload;
    QStackedWidget *states;
    Kit::Text *emptyText;
    QWidget *failedView;
    Kit::Text *failedText;
    QWidget *grid;
    FlowLayout *flow;
    QList<AttachmentTile *> tileList;
    AttachmentPictures *held;
};

// "📜 PAST VISITS HISTORY": held prescriptions of the patient first, then the server's visits.
class PastVisitsSection : public ExpandableSection
{
    Q_OBJECT
public:
    explicit PastVisitsSection(QWidget *parent = nullptr);

    void showVisits(const QList<HistoryVisit> &visits);
    // The server's history could not be read: said under the list, with a Retry.
    void setFailed(const QString &message);
    void clearFailed();
    const QList<HistoryVisit> &visits() const { return shown; }
    int cardCount() const;

signals:
    void retryRequested();

private:
    QWidget *visitCard(const HistoryVisit &visit);

    QList<HistoryVisit> shown;
    bool built = false;
    QWidget *list;
    QVBoxLayout *listColumn;
    Kit::Text *emptyText;
    QWidget *failedView;
    Kit::Text *failedText;
};
