/*
 * Builds the A5 shipping label as a PageFlow document, then either turns it into PDF bytes or
 * paints it onto a printer. document() stacks a fixed sequence of blocks: a header row, a divider,
 * the framed recipient box, a row of two payment boxes, another divider and a sender row with a
 * fragile chip. Every free text from the slip passes through DisplayText before it is shown.
 * build() hands the document to toPdf, while print() paginates it itself and paints it with a
 * QPainter. The two name helpers differ only in whether the number goes through
 * FilePaths::safeName.
 */
#include "documents/ShippingLabelPdf.h"

#include "documents/DocumentFonts.h"
#include "models/CourierRules.h"
#include "models/DisplayText.h"
#include "toolkit/FilePaths.h"

#include <QPainter>
#include <QPrinter>

namespace ShippingLabelPdf {

using namespace PageFlow;

namespace {

// The label's own colours (opaque ARGB).
constexpr QRgb black = 0xFF000000;
constexpr QRgb white = 0xFFFFFFFF;
constexpr QRgb emerald = 0xFF10B981;
constexpr QRgb subtitleGrey = 0xFF6B7280;
constexpr QRgb captionGrey = 0xFF9E9E9E;
constexpr QRgb chipDark = 0xFF2E2E2E;
constexpr QRgb line = 0xFFE5E7EB;
constexpr QRgb modeBorder = 0xFFFDE047;
constexpr QRgb amountBorder = 0xFFFCA5A5;
constexpr QRgb amountRed = 0xFFEF4444;
constexpr QRgb fragileSlate = 0xFF64748B;

// margin is applied to all four sides of the page; between is the shared spacing for row gaps, the
// divider gaps and the gap before the payment row, so changing it moves every section.
constexpr qreal margin = 24;
constexpr qreal between = 12;

// Both styles draw from the label font family at the given size; the bold one differs only in the
// third font argument, and the colour defaults to black.
Style labelRegular(qreal size, QRgb color = black) { return {font(DocumentFonts::label, size), QColor::fromRgba(color)}; }
Style labelBold(qreal size, QRgb color = black) { return {font(DocumentFonts::label, size, true), QColor::fromRgba(color)}; }

// A pill shrunk to its text by fitContent and pushed right, with bold white text on the given
// fill; it is used both for the prescription number and for the fragile mark.
BlockPtr chip(const QString &text, qreal size, QRgb fill)
{
    BoxStyle s;
    s.fill = QColor::fromRgba(fill);
    s.radius = 4;
    s.padding = QMarginsF(8, 4, 8, 4);
    s.fitContent = true;
    s.align = Align::Right;
    return box({PageFlow::text(text, labelBold(size, white))}, s);
}

// Each divider adds a gap of between above and below a 0.75 rule, so with between at 12 it takes
// 24 points plus the rule.
BlockPtr divider() { return column({gap(between), rule(0.75, QColor::fromRgba(line)), gap(between)}); }

// fixedWidth makes both payment boxes the same width whatever their text; caption and value are
// centred inside the border.
BlockPtr paymentBox(const QString &caption, const QString &value, QRgb border, QRgb valueColor, qreal width)
{
    BoxStyle s;
    s.border = QColor::fromRgba(border);
    s.borderWidth = 1;
    s.radius = 6;
    s.padding = QMarginsF(6, 12, 6, 12);
    s.fixedWidth = width;
    return box({PageFlow::text(caption, labelBold(9, captionGrey), Align::Center), gap(4),
                PageFlow::text(value, labelBold(13, valueColor), Align::Center)},
               s);
}

} // namespace

// Fonts are loaded first because every Style built below asks DocumentFonts for the label face.
// width is the content width inside the margins, the A5 width less 48 points.
Document document(const ShippingSlip &slip)
{
    DocumentFonts::ensureLoaded();
    Document doc;
    doc.pageSize = QPageSize(QPageSize::A5);
    doc.margins = QMarginsF(margin, margin, margin, margin);
    const qreal width = contentSize(doc).width();

    // The same RowStyle serves the header row and the sender row; valign is set just before each
    // of those rows is built, so the order of those assignments matters.
    RowStyle apart;
    apart.justify = Justify::SpaceBetween;
    apart.spacing = between;

    // 1. The clinic at the left, the prescription's chip and date at the right.
    auto left = column({PageFlow::text(DisplayText::cleaned(slip.clinicName.toUpper()), labelBold(18, emerald)), gap(4),
                        PageFlow::text(QStringLiteral("OPD & ONLINE COURIER DISPATCH"), labelBold(9, subtitleGrey))});
    auto right = column({chip(DisplayText::cleaned(slip.prescriptionNumber), 10, chipDark), gap(4),
                         PageFlow::text(DisplayText::cleaned(slip.date), labelRegular(9, captionGrey), Align::Right)});
    apart.valign = VAlign::Top;
    // Only the left column is given true in the row, and SpaceBetween keeps the chip and the date
    // against the right edge.
    doc.blocks << row({{left, true}, {right, false}}, apart);

    doc.blocks << divider();

    // 3. The recipient.
    BoxStyle framed;
    framed.border = QColor::fromRgba(line);
    framed.borderWidth = 1;
    framed.radius = 6;
    framed.padding = QMarginsF(12, 12, 12, 12);
    doc.blocks << box({PageFlow::text(QStringLiteral("TO (DELIVERY ADDRESS):"), labelBold(9, captionGrey)), gap(6),
                       PageFlow::text(DisplayText::cleaned(slip.recipientName), labelBold(16)), gap(4),
                       PageFlow::text(DisplayText::cleaned(slip.recipientAddress), labelRegular(12)), gap(6),
                       PageFlow::text(QStringLiteral("Mobile: ") + DisplayText::isolated(slip.recipientMobile), labelBold(12))},
                      framed);

    // 4. How it is paid, and what the courier collects.
    const qreal half = (width - between) / 2;
    // Each payment box is half of what is left after one gap: with A5 at about 419.5 points wide,
    // the content is about 371.5 and each box about 179.8, so the two boxes plus the 12-point
    // spacing fill the width exactly.
    RowStyle pair;
    pair.spacing = between;
    doc.blocks << gap(between);
    // The payment mode text comes from CourierRules::paymentLine on the slip's status rather than
    // from DisplayText; the collect amount is drawn in red inside a red border.
    doc.blocks << row({{paymentBox(QStringLiteral("PAYMENT MODE"), CourierRules::paymentLine(slip.paymentStatus), modeBorder, black, half), false},
                       {paymentBox(QStringLiteral("COLLECT AMOUNT"), DisplayText::cleaned(slip.totalAmountFormatted), amountBorder,
                                   amountRed, half),
                        false}},
                      pair);

    doc.blocks << divider();

    // 6. The sender, and the fragile mark.
    auto sender = column({PageFlow::text(QStringLiteral("FROM (SENDER):"), labelBold(9, captionGrey)), gap(4),
                          PageFlow::text(DisplayText::cleaned(slip.clinicName), labelBold(12)), gap(2),
                          PageFlow::text(DisplayText::cleaned(slip.branch), labelRegular(11)), gap(2),
                          PageFlow::text(QStringLiteral("Helpline: ") + DisplayText::isolated(slip.helpline), labelRegular(11))});
    // Bottom alignment sets the fragile chip level with the last sender line, the helpline, rather
    // than with the heading.
    apart.valign = VAlign::Bottom;
    doc.blocks << row({{sender, true}, {chip(QStringLiteral("⚠ FRAGILE MEDICINE"), 9, fragileSlate), false}}, apart);
    return doc;
}

// The PDF path goes through toPdf, which gives nullopt and fills *error when layout or writing
// fails.
std::optional<QByteArray> build(const ShippingSlip &slip, QString *error) { return toPdf(document(slip), error); }

QString print(const ShippingSlip &slip, QPrinter &printer)
{
    // The document is paginated here because the pages are painted onto the printer instead of
    // into PDF bytes; a layout error is returned before the printer is touched.
    const Document doc = document(slip);
    const Layout layout = paginate(doc);
    if (!layout.ok())
        return layout.error;
    // The label is A5 whatever paper the dialog proposed.
    printer.setPageSize(doc.pageSize);
    printer.setPageOrientation(QPageLayout::Portrait);
    // Full-page mode puts the painter's origin at the paper corner, so the document's own margins
    // are the only ones applied.
    printer.setFullPage(true);
    QPainter painter;
    // Each failure gives its own message, and success gives an empty string.
    if (!painter.begin(&printer))
        return QStringLiteral("The printer could not be started.");
    paint(doc, layout, painter, printer);
    return painter.end() ? QString() : QStringLiteral("The printer did not take the document.");
}

// The job name keeps the number unchanged, while the file name below passes it through
// FilePaths::safeName.
QString jobName(const QString &prescriptionNumber) { return QStringLiteral("Shipping_Label_") + prescriptionNumber; }

QString fileName(const QString &prescriptionNumber)
{
    return QStringLiteral("Shipping_Label_") + FilePaths::safeName(prescriptionNumber) + QStringLiteral(".pdf");
}

} // namespace ShippingLabelPdf
