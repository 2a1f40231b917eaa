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

class AppContext;
class QToolButton;
class QVBoxLayout;

namespace Kit {
class Button;
class SectionState;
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
    AttachmentsSection(AppContext *ctx, const QString &patientId, QWidget *parent = nullptr);

    Kit::Button *uploadButton() const { return upload; }
    AttachmentGrid *grid() const { return files; }
    QList<AttachmentTile *> tiles() const { return files->tiles(); }

signals:
    void uploadRequested();

private:
    Kit::Button *upload;
    AttachmentGrid *files;
};

// "📜 PAST VISITS HISTORY": held prescriptions of the patient first, then the server's visits.
class PastVisitsSection : public ExpandableSection
{
    Q_OBJECT
public:
    explicit PastVisitsSection(QWidget *parent = nullptr);

    void showVisits(const QList<HistoryVisit> &visits);
    // The server's history could not be read: said over the list, with a Retry (in its place
    // when there is none).
    void setFailed(const QString &message);
    void clearFailed();
    Kit::SectionState *section() const { return state; }
    const QList<HistoryVisit> &visits() const { return shown; }
    int cardCount() const;

signals:
    void retryRequested();

private:
    QWidget *visitCard(const HistoryVisit &visit);

    QList<HistoryVisit> shown;
    bool built = false;
    Kit::SectionState *state;
    QWidget *list;
    QVBoxLayout *listColumn;
    Kit::Text *emptyText;
};
