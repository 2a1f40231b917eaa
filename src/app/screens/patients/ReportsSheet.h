#pragma once

#include "kit/Card.h"
#include "models/Patient.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

class AppContext;
class AttachmentGrid;
class AttachmentTile;
namespace Kit {
class Button;
class EmptyState;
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

    QCoro::Task<> upload();

    bool isLoading() const;
    bool isFailed() const;
    bool isEmpty() const;
    QList<AttachmentTile *> tiles() const;
    Kit::Button *uploadButton() const { return uploadAction; }
    Kit::EmptyState *failedView() const;
    AttachmentGrid *grid() const { return files; }
    // Shown in place of the tiles from the moment a photo is chosen until its upload has been
    // answered.
    bool isUploading() const { return uploading; }
    QString progressText() const;

private:
    QPointer<AppContext> ctx;
    PatientPtr patient;
    Kit::Button *uploadAction;
    AttachmentGrid *files;
    bool uploading = false;
};
