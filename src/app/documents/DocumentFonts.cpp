/*
 * Registers the document typefaces from the app's resources with Qt's font database once per
 * process, and reports whether every file was registered.
 */
#include "documents/DocumentFonts.h"

#include <QFontDatabase>
#include "LogCategory.h"
#include <QStringList>

HALVENOR_LOG_CATEGORY(lcDocumentFonts, "halvenor.documents.fonts")

namespace DocumentFonts {

bool ensureLoaded()
{
    // A function-local static is initialised once, and that initialisation is thread-safe. Later
    // calls return the first result without retrying, so a failed load stays failed for the whole
    // run.
    static const bool loaded = [] {
        bool all = true;
        const QStringList files{
            QStringLiteral(":/fonts/LiberationSans-Regular.ttf"),
            QStringLiteral(":/fonts/LiberationSans-Bold.ttf"),
            QStringLiteral(":/fonts/DejaVuSans.ttf"),
            QStringLiteral(":/fonts/DejaVuSans-Bold.ttf"),
            QStringLiteral(":/fonts/caveat-latin-400-normal.woff"),
            QStringLiteral(":/fonts/caveat-latin-700-normal.woff"),
            QStringLiteral(":/fonts/playfair-display-latin-700-italic.woff"),
            QStringLiteral(":/fonts/NotoEmoji-Regular.ttf"),
        };
        for (const QString &f : files) {
            // addApplicationFont returns a negative id on failure. The loop goes on, so one
            // missing file does not keep the others from loading.
            if (QFontDatabase::addApplicationFont(f) < 0) {
                qCWarning(lcDocumentFonts) << "Cannot load the font" << f;
                all = false;
            }
        }
        return all;
    }();
    return loaded;
}

} // namespace DocumentFonts
