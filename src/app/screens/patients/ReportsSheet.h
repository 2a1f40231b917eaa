#pragma once

#include "kit/Card.h"
#include "models/Patient.h"
#include "models/PatientAttachment.h"
#include "providers/Remote.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>

class AppContext;
class AttachmentTile;
class UploadProgress;
class FlowLayout;
class PatientRecordStore;
class QStackedWidget;
namespace Kit {
class Button;
class EmptyState;
class Text;
}

// The profile's "Reports & Photos" sheet: the patient's files as tiles, a picture opened to
// zoom, and "Upload Report". It reads the list when it opens and again after an upload.
class ReportsSheet : public Kit::Card
{
    Q_OBJECT
public:
    static constexpr int photoQuality = 80;
    static inline const QString uploadTitle = QStringLiteral("Profile Upload");

    ReportsSheet(AppContext *ctx, PatientPtr patient, QWidget *parent = nullptr);
    // Opens it as a bottom sheet over the window and reads the list.
    static ReportsSheet *open(AppContext *ctx, PatientPtr patient);

    // The newest read decides what the sheet shows.
    QCoro::Task<> fetchAttachments();
    QCoro::Task<> upload();

    bool isLoading() const;
    bool isFailed() const;
    bool isEmpty() const;
    QList<AttachmentTile *> tiles() const { return tileList; }
    Kit::Button *uploadButton() const { return uploadAction; }
    Kit::EmptyState *failedView() const { return failed; }
    // Shown from the moment a photo is chosen until its upload has been answered.
    UploadProgress *uploadProgress() const { return progress; }
    bool isUploading() const;

private:
    enum Shown { Loading, Empty, Failed, Grid, Uploading };
    void showList(const QList<PatientAttachmentPtr> &list);
    void openPicture(const QString &url);
    QCoro::Task<> fetchPicture(QString url);

    QPointer<AppContext> ctx;
    QPointer<PatientRecordStore> store;
    PatientPtr patient;
    RequestTicket ticket;
    // What the last finished read showed; a failed upload goes back to it.
    Shown settled = Loading;
    Kit::Button *uploadAction;
    QStackedWidget *states;
    Kit::EmptyState *failed;
    QWidget *grid;
    FlowLayout *flow;
    UploadProgress *progress;
    QList<AttachmentTile *> tileList;
    QHash<QString, QImage> pictures;
    QSet<QString> fetching;
};
