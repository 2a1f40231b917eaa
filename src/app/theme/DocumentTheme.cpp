/*
 * Builds the documents' two display fonts by family name at a given pixel size; the Rx font is
 * also bold and italic.
 */
#include "theme/DocumentTheme.h"


namespace DocumentTheme {

QFont signatureFont(int pixelSize)
{
    QFont f(QStringLiteral("Caveat"));
    f.setPixelSize(pixelSize);
    return f;
}

QFont rxFont(int pixelSize)
{
    QFont f(QStringLiteral("Playfair Display"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

} // namespace DocumentTheme
