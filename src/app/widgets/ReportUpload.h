#pragma once
// The one way a report picture is uploaded, wherever a screen offers it.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class AttachmentGrid;
class QWidget;

struct ReportUpload
{
    static inline const QString uploadedText = QStringLiteral("Uploaded successfully!");
    static inline const QString failedText = QStringLiteral("Upload failed.");

    enum class Outcome { NothingPicked, Stored, MaybeStored, Failed };

    QString title;                  // the file's title on the server
    std::optional<QString> visitId; // the visit it belongs to, if any
    int photoQuality = 80;
    // The words of the progress ("Preparing the photo…", then "Uploading… 42 %"), from the
    // moment the photo was chosen until the server answered.
    std::function<void(const QString &words)> progress;
    // The answer came, or nothing was picked: the progress goes.
    std::function<void()> done;
};

// Picks a photo for the grid's patient, recodes it on a worker, uploads it, tells the outcome in
// the window's notice (when the answer was lost: that it is being checked, then what reading the
// patient's files back found) and reads the grid again when the file arrived or may have. The outcome is told even when the screen that asked
// has gone: the file did or did not arrive all the same.
QCoro::Task<ReportUpload::Outcome> uploadReport(AppContext *ctx, QWidget *window, AttachmentGrid *grid, ReportUpload upload);
