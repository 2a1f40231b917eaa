#include "screens/prescriptions/PrescriptionCards.h"

#include "kit/Card.h"
#include "kit/Controls.h"
#include "kit/Text.h"
#include "models/CaseRecord.h"
#include "models/DisplayText.h"
#include "models/Format.h"
#include "theme/AppTheme.h"
#include "theme/DocumentTheme.h"
#include "toolkit/FlowLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>


namespace PrescriptionCards {

namespace {

// Blank text is shown as this dash. trimmedOrDash also treats whitespace-only text as blank, so "
// " gives the dash while " 120 " gives "120".
const QString dash = QStringLiteral("—");
QString orDash(const QString &v) { return v.isEmpty() ? dash : v; }
QString trimmedOrDash(const QString &v) { return orDash(v.trimmed()); }

// A border of 0 means no border: an invalid QColor is passed instead of a themed colour.
Kit::Card *box(QWidget *parent, QRgb background, QRgb border, int padding = 12, int spacing = 6)
{
    auto *card = new Kit::Card(parent, padding);
    card->setColors(AppTheme::color(background), border ? AppTheme::color(border) : QColor());
    card->setSpacing(spacing);
    return card;
}

// A thin line across its width.
class Hairline : public QWidget
{
public:
    // The fixed height of 1 px makes it a rule; paintEvent fills the whole rect, so the width
    // comes from the layout.
    explicit Hairline(QWidget *parent, QRgb color = DocumentTheme::hairline) : QWidget(parent), color(AppTheme::color(color)) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), color); }

private:
    QColor color;
};

// Tiles of one width side by side, as many to a row as the width takes. Rows are counted
// from the width it is given, so it never asks for more width than that.
class TileGrid : public QWidget
{
public:
    // The Ignored horizontal policy lets the parent hand it any width. The minimum width of one
    // tile keeps a single column always possible.
    TileGrid(QWidget *parent, int tileWidth, int spacing) : QWidget(parent), tileWidth(tileWidth), spacing(spacing)
    {
        grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(spacing);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // As tall as its tiles at its width: a tile whose label wraps grows.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setMinimumWidth(tileWidth);
    }
    // Every tile is forced to the grid's tile width, so the column count worked out from the width
    // matches the real tiles. Before the first resize, columns is 0 and tiles go into one column
    // until resizeEvent finds the true count.
    void add(QWidget *tile)
    {
        tile->setParent(this);
        tile->setFixedWidth(tileWidth);
        tiles.append(tile);
        place(columns > 0 ? columns : 1);
    }
    bool hasHeightForWidth() const override { return true; }
    // The height comes from the grid at the asked width, so a tile whose text wraps makes the grid
    // taller.
    int heightForWidth(int w) const override
    {
        return grid->hasHeightForWidth() ? grid->totalHeightForWidth(w) : grid->sizeHint().height();
    }
    // It asks for only one tile's width. The height is taken at the current width, or at tileWidth
    // before the widget has been sized.
    QSize sizeHint() const override { return QSize(tileWidth, heightForWidth(std::max(width(), tileWidth))); }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        // For example, with tiles 124 wide and spacing 10, a width of 400 gives (400+10)/(124+10)
        // = 3 columns. Any width under 124 still gives 1.
        place(std::max(1, (width() + spacing) / (tileWidth + spacing)));
    }

private:
    void place(int n)
    {
        // Relayout is skipped only when the column count is unchanged and every tile is already in
        // the grid. A newly added tile changes the count and forces placement.
        if (n == columns && grid->count() == tiles.size())
            return;
        columns = n;
        for (QWidget *t : tiles)
            grid->removeWidget(t);
        // Tiles fill row by row. With 3 columns, index 4 lands in row 1, column 1.
        for (int i = 0; i < tiles.size(); ++i)
            grid->addWidget(tiles[i], i / n, i % n);
        // A new column count changes the number of rows, so the parent must ask for the height
        // again.
        updateGeometry();
    }

    int tileWidth;
    int spacing;
    int columns = 0;
    QGridLayout *grid;
    QList<QWidget *> tiles;
};

// The green band that heads both cards.
class HeaderBand : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient runs from the left edge to the right edge, headerStart to headerEnd, over
        // the whole band.
        QLinearGradient g(rect().topLeft(), rect().topRight());
        g.setColorAt(0, AppTheme::color(DocumentTheme::headerStart));
        g.setColorAt(1, AppTheme::color(DocumentTheme::headerEnd));
        p.fillRect(rect(), g);
    }
};

// The left column (stretch 3) holds the clinic name in capitals and the address. The right column
// (stretch 2) holds the doctor's name, degree and registration, right-aligned. withStrip adds the
// proforma banner under them; opdCaseRecord passes true and letterhead false.
QWidget *header(const Prescription &p, const DocumentValues &v, const QString &iconName, QWidget *parent, bool withStrip)
{
    auto *band = new HeaderBand(parent);
    band->setObjectName(QStringLiteral("documentHeader"));
    auto *outer = new QVBoxLayout(band);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(20, 18, 20, 18);
    top->setSpacing(12);
    top->addWidget(new Kit::Glyph(iconName, AppTheme::color(DocumentTheme::onHeader), 34, band), 0, Qt::AlignTop);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(Kit::Text::wrapped(v.clinicName.toUpper(), AppTheme::smallHeading.weighted(800).colored(DocumentTheme::onHeader), band));
    left->addWidget(Kit::Text::wrapped(v.clinicAddress, AppTheme::smallBody.colored(DocumentTheme::onHeaderSoft), band));
    top->addLayout(left, 3);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    for (auto [t, style] : {std::pair{p.doctorName, AppTheme::title.weighted(700).colored(DocumentTheme::onHeader)},
                            std::pair{v.degreeLine, AppTheme::smallBody.colored(DocumentTheme::onHeaderSoft)},
                            std::pair{v.registrationLine, AppTheme::smallBody.colored(DocumentTheme::onHeaderSoft)}}) {
        auto *l = Kit::Text::wrapped(t, style, band);
        l->setAlignment(Qt::AlignRight);
        right->addWidget(l);
    }
    top->addLayout(right, 2);
    outer->addLayout(top);
    if (withStrip) {
        auto *strip = new QWidget(band);
        // The strip fills itself from its palette's Window colour, which a plain QWidget does not
        // do unless autoFillBackground is set.
        strip->setAutoFillBackground(true);
        QPalette pal = strip->palette();
        pal.setColor(QPalette::Window, AppTheme::color(DocumentTheme::headerStrip));
        strip->setPalette(pal);
        auto *s = new QHBoxLayout(strip);
        s->setContentsMargins(12, 8, 12, 8);
        s->addStretch();
        s->addWidget(new Kit::Glyph(QStringLiteral("checklist"), AppTheme::color(DocumentTheme::onHeader), 18, strip));
        s->addWidget(new Kit::ElidedLabel(QStringLiteral("HOMOEOPATHIC OPD CASE RECORD PROFORMA"),
                                          AppTheme::smallBody.weighted(700).colored(DocumentTheme::onHeader), Kit::Tone::Normal, strip));
        s->addStretch();
        outer->addWidget(strip);
    }
    return band;
}

// The Maximum horizontal policy keeps the chip at its natural width, so the FlowLayout spaces
// chips apart rather than stretching them.
QWidget *metaChip(QRgb color, const QString &iconName, const QString &label, const QString &value, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new Kit::Glyph(iconName, AppTheme::color(color), 20, w));
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    col->addWidget(new Kit::Text(label, AppTheme::smallLabel.colored(DocumentTheme::muted), w));
    col->addWidget(new Kit::Text(value, AppTheme::smallBody.weighted(700).colored(DocumentTheme::ink), w));
    h->addLayout(col);
    w->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return w;
}

// The icon sits in a chip tinted with the section colour at alpha 28. The title keeps its natural
// width and the hairline (stretch 1) takes the rest of the row.
QWidget *sectionHeader(QRgb color, const QString &iconName, const QString &title, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 6, 0, 0);
    h->setSpacing(10);
    auto *chip = new Kit::Card(w, 6);
    chip->setColors(AppTheme::withAlpha(color, 28), QColor());
    chip->column()->addWidget(new Kit::Glyph(iconName, AppTheme::color(color), 18, chip));
    h->addWidget(chip);
    // Cut only when the window leaves no room (the whole title in the tooltip).
    auto *titleLabel = new Kit::ElidedLabel(title, AppTheme::smallBody.weighted(800).colored(DocumentTheme::ink), Kit::Tone::Normal, w);
    titleLabel->setMaxLines(2);
    h->addWidget(titleLabel, 0);
    h->addWidget(new Hairline(w), 1, Qt::AlignVCenter);
    return w;
}

// Narrow fields are fixed at 150 px, the same tile width as the social-fields TileGrid. Wide
// fields take the full width. An empty value shows the dash, but a whitespace-only value does not.
QWidget *field(const QString &label, const QString &value, bool wide, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(Kit::Text::wrapped(label.toUpper(), AppTheme::smallLabel.weighted(700).colored(DocumentTheme::muted), w));
    v->addWidget(Kit::Text::wrapped(value.isEmpty() ? dash : value, AppTheme::smallBody.weighted(600).colored(DocumentTheme::ink), w));
    if (!wide)
        w->setFixedWidth(150);
    return w;
}

// Zero card padding replaced by 10 by 3, and a Maximum policy both ways, keep the pill at the size
// of its text.
QWidget *pill(const QString &t, QRgb textColor, QRgb background, QWidget *parent)
{
    auto *card = new Kit::Card(parent, 0);
    card->setPadding(10, 3);
    card->setColors(AppTheme::color(background), QColor());
    card->column()->addWidget(new Kit::Text(t, AppTheme::smallBody.weighted(700).colored(textColor), card));
    card->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return card;
}

QWidget *medicinesTable(const QList<PrescribedMedicine> &medicines, QWidget *parent)
{
    auto *table = box(parent, DocumentTheme::paper, DocumentTheme::hairline, 1, 0); // the rows leave the border seen
    table->setObjectName(QStringLiteral("medicinesTable"));
    table->setRadius(DocumentTheme::tableRadius);
    // Each call passes five cells, which get the stretch factors 1, 5, 2, 2 and 2 for number,
    // name, potency, dose and days. The stretch array has only those five entries.
    auto addRow = [&](QList<QWidget *> cells, QRgb ground) {
        auto *row = new Kit::Card(table, 0);
        row->setRadius(0);
        row->setPadding(12, 8);
        row->setColors(AppTheme::color(ground), QColor());
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        const int stretch[] = {1, 5, 2, 2, 2};
        for (int i = 0; i < cells.size(); ++i)
            h->addWidget(cells[i], stretch[i]);
        row->column()->addLayout(h);
        table->column()->addWidget(row);
    };
    auto th = [&](const QString &t, Qt::Alignment align) {
        auto *l = new Kit::Text(t, AppTheme::smallLabel.weighted(800).colored(DocumentTheme::muted), table);
        l->setAlignment(align | Qt::AlignVCenter);
        return static_cast<QWidget *>(l);
    };
    addRow({th(QStringLiteral("#"), Qt::AlignHCenter), th(QStringLiteral("MEDICINE NAME"), Qt::AlignLeft),
            th(QStringLiteral("POTENCY"), Qt::AlignHCenter), th(QStringLiteral("DOSE"), Qt::AlignHCenter),
            th(QStringLiteral("DAYS"), Qt::AlignHCenter)},
           DocumentTheme::panel);
    table->column()->addWidget(new Hairline(table));
    // Hairlines go after the heading row and between body rows, never after the last row. An empty
    // list leaves only the heading.
    for (int i = 0; i < medicines.size(); ++i) {
        const PrescribedMedicine &m = medicines[i];
        if (i > 0)
            table->column()->addWidget(new Hairline(table));
        // Stretches on both sides keep the pill at its natural width in the middle of its column
        // instead of spreading it across the cell.
        auto centred = [&](QWidget *w) {
            auto *holder = new QWidget(table);
            auto *h = new QHBoxLayout(holder);
            h->setContentsMargins(0, 0, 0, 0);
            h->addStretch();
            h->addWidget(w);
            h->addStretch();
            return holder;
        };
        auto *number = pill(QString::number(i + 1), DocumentTheme::green, DocumentTheme::greenSoft, table);
        auto *name = new Kit::ElidedLabel(DisplayText::cleaned(m.name), AppTheme::body.weighted(700).colored(DocumentTheme::ink), Kit::Tone::Normal, table);
        auto *dose = Kit::Text::wrapped(m.dose, AppTheme::smallBody.colored(DocumentTheme::ink), table);
        dose->setAlignment(Qt::AlignCenter);
        // Days show as the count followed by "d", so 7 gives "7d" and 0 gives "0d".
        auto *days = new Kit::Text(QString::number(m.days) + QLatin1Char('d'), AppTheme::smallBody.weighted(700).colored(DocumentTheme::ink),
                                   table);
        days->setAlignment(Qt::AlignCenter);
        // Rows alternate colours: indexes 0, 2, 4 use paper and indexes 1, 3, 5 use rowAlt.
        addRow({centred(number), name, centred(pill(m.potency, DocumentTheme::violet, DocumentTheme::violetSoft, table)), dose, days},
               i % 2 ? DocumentTheme::rowAlt : DocumentTheme::paper);
    }
    return table;
}

// The name is drawn in the signature font above a 150 px line. Below it, the caption, the doctor's
// name and the degree line are stacked and centred.
QWidget *signature(const Prescription &p, const DocumentValues &v, const QString &caption, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("signatureBlock"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(new SignatureName(DisplayText::cleaned(p.doctorName), w));
    auto *line = new Hairline(w, DocumentTheme::signatureLine);
    line->setFixedWidth(150);
    col->addWidget(line, 0, Qt::AlignHCenter);
    for (auto [t, style] : {std::pair{caption, AppTheme::smallLabel.weighted(700).colored(DocumentTheme::muted)},
                            std::pair{p.doctorName, AppTheme::smallLabel.weighted(600).colored(DocumentTheme::ink)},
                            std::pair{v.degreeLine, AppTheme::smallLabel.colored(DocumentTheme::ink)}}) {
        auto *l = Kit::Text::wrapped(t, style, w);
        l->setAlignment(Qt::AlignHCenter);
        col->addWidget(l);
    }
    return w;
}

QWidget *footer(const Prescription &p, const DocumentValues &v, const QString &caption, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 8, 0, 0);
    // The total box sits on the left and the signature on the right. Both are bottom-aligned, with
    // a stretch between them. The amount is formatted by Format::rupees with a "₹ " prefix.
    auto *total = box(w, DocumentTheme::greenSoft, DocumentTheme::greenBorder, 12, 2);
    total->setObjectName(QStringLiteral("totalBox"));
    total->column()->addWidget(
        new Kit::Text(QStringLiteral("TOTAL AMOUNT"), AppTheme::smallLabel.weighted(800).colored(DocumentTheme::muted), total));
    total->column()->addWidget(new Kit::Text(Format::rupees(p.totalAmount, QStringLiteral("₹ ")),
                                             AppTheme::mediumHeading.weighted(800).colored(DocumentTheme::green), total));
    total->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    h->addWidget(total, 0, Qt::AlignBottom);
    h->addStretch();
    h->addWidget(signature(p, v, caption, w), 0, Qt::AlignBottom);
    return w;
}

QWidget *legal(const QString &t, QWidget *parent)
{
    // A border of 0 gives the strip no border. The italic note is centred between two stretches,
    // and its stretch of 1 lets long text wrap.
    auto *strip = box(parent, DocumentTheme::panel, 0, 10, 0);
    auto *h = new QHBoxLayout;
    h->setSpacing(8);
    h->addStretch();
    h->addWidget(new Kit::Glyph(QStringLiteral("verified"), AppTheme::color(DocumentTheme::green), 14, strip));
    auto *l = Kit::Text::wrapped(t, AppTheme::smallLabel.colored(DocumentTheme::muted), strip);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    h->addWidget(l, 1);
    h->addStretch();
    strip->column()->addLayout(h);
    return strip;
}

QWidget *symptoms(const QStringList &list, const QString &none, QWidget *parent)
{
    // An empty list gives the given "none" text in muted ink. Otherwise each symptom becomes a
    // chip in a FlowLayout, which wraps to the available width.
    if (list.isEmpty())
        return Kit::Text::wrapped(none, AppTheme::smallBody.colored(DocumentTheme::muted), parent);
    auto *w = new QWidget(parent);
    auto *flow = new FlowLayout(w, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &s : list)
        flow->addWidget(symptomChip(s, w));
    return w;
}

// The shell of a card: white, bordered, its parts stacked with a padded body.
struct Shell
{
    Kit::Card *card;
    QVBoxLayout *body;
};

// The body widget is made a child of the card but not added to its column. Callers add the header
// first and the body widget afterwards, reaching it through body->parentWidget().
Shell cardShell(QWidget *parent, const QString &name)
{
    auto *card = new Kit::Card(parent, 0);
    card->setObjectName(name);
    card->setSpacing(0);
    auto *bodyWidget = new QWidget(card);
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(20, 16, 20, 20);
    body->setSpacing(14);
    return {card, body};
}

} // namespace

QString statusLabel(const QString &status)
{
    // The match ignores case, so "DISPENSED" gives Dispensed. Any other status, including an empty
    // one, gives Pending.
    const QString s = status.toLower();
    if (s == QLatin1String("dispensed"))
        return QStringLiteral("Dispensed");
    if (s == QLatin1String("delivered"))
        return QStringLiteral("Delivered");
    return QStringLiteral("Pending");
}

QWidget *statusBadge(const QString &status, QWidget *parent)
{
    const QString label = statusLabel(status);
    // The text and background pair is chosen from the label, so every status that maps to Pending
    // gets the pending colours.
    const bool dispensed = label == QLatin1String("Dispensed"), delivered = label == QLatin1String("Delivered");
    auto *b = pill(label, dispensed ? DocumentTheme::dispensedText : delivered ? DocumentTheme::deliveredText : DocumentTheme::pendingText,
                   dispensed ? DocumentTheme::dispensedBack : delivered ? DocumentTheme::deliveredBack : DocumentTheme::pendingBack, parent);
    b->setObjectName(QStringLiteral("statusBadge"));
    return b;
}

QWidget *symptomChip(const QString &symptom, QWidget *parent)
{
    auto *chip = new Kit::Card(parent, 0);
    chip->setPadding(10, 5);
    chip->setColors(AppTheme::color(DocumentTheme::greenSoft), AppTheme::color(DocumentTheme::greenBorder));
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    auto *dot = new Kit::Card(chip, 0);
    dot->setColors(AppTheme::color(DocumentTheme::green), QColor());
    dot->setFixedSize(6, 6);
    h->addWidget(dot, 0, Qt::AlignVCenter);
    h->addWidget(new Kit::Text(symptom, AppTheme::smallBody.weighted(600).colored(DocumentTheme::headerStart), chip));
    chip->column()->addLayout(h);
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return chip;
}

// Six tiles are always built in the order of face. vitals.value(i) yields an empty string past the
// end of the list, so a shorter list shows dashes in the remaining tiles.
QWidget *vitalsRow(const QStringList &vitals, QWidget *parent)
{
    struct V
    {
        const char *label, *unit, *icon;
        QRgb accent, tint;
    };
    static const V face[] = {{"BLOOD PRESSURE", "mmHg", "favorite_border", DocumentTheme::red, DocumentTheme::redSoft},
                             {"PULSE", "bpm", "monitor_heart", DocumentTheme::pink, DocumentTheme::pinkSoft},
                             {"TEMPERATURE", "°F", "thermostat", DocumentTheme::amber, DocumentTheme::amberSoft},
                             {"SPO2", "%", "water_drop", DocumentTheme::blue, DocumentTheme::blueSoft},
                             {"WEIGHT", "kg", "scale", DocumentTheme::teal, DocumentTheme::tealSoft},
                             {"HEIGHT", "cm", "height", DocumentTheme::violet, DocumentTheme::violetSoft}};
    // Wide enough for "TEMPERATURE" on one line beside its icon.
    constexpr int tileWidth = 124;
    auto *w = new TileGrid(parent, tileWidth, 10);
    w->setObjectName(QStringLiteral("vitalsRow"));
    for (int i = 0; i < 6; ++i) {
        const V &v = face[i];
        const QString value = trimmedOrDash(vitals.value(i));
        auto *card = box(w, v.tint, 0, 10, 4);
        card->setFixedWidth(tileWidth);
        auto *top = new QHBoxLayout;
        top->setSpacing(4);
        top->addWidget(new Kit::Glyph(QString::fromLatin1(v.icon), AppTheme::color(v.accent), 14, card));
        // A long label ("BLOOD PRESSURE") takes two lines rather than being cut; every tile
        // keeps room for two, so the tiles of a row stay one height.
        auto *name = new Kit::Text(QString::fromLatin1(v.label), AppTheme::smallLabel.weighted(700).colored(v.accent),
                                   Kit::Tone::Normal, card);
        name->setWordWrap(true);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A minimum of two line spacings gives every tile the same label height, whether its label
        // wraps or not.
        name->setMinimumHeight(2 * name->fontMetrics().lineSpacing());
        top->addWidget(name, 1);
        card->column()->addLayout(top);
        auto *line = new QHBoxLayout;
        line->setSpacing(3);
        line->addWidget(new Kit::ElidedLabel(value, AppTheme::body.weighted(800).colored(DocumentTheme::ink), Kit::Tone::Normal, card), 0,
                        Qt::AlignBaseline);
        // The unit is left off when the value is the dash, so a missing weight shows "—" rather
        // than "— kg".
        if (value != dash && *v.unit)
            line->addWidget(new Kit::Text(QString::fromUtf8(v.unit), AppTheme::smallLabel.colored(DocumentTheme::muted), card), 0,
                            Qt::AlignBaseline);
        line->addStretch();
        card->column()->addLayout(line);
        w->add(card);
    }
    return w;
}

// The four history fields are always shown, with the dash when blank. The violet mental-symptoms
// box is added only when mental is non-empty, and its text is not trimmed.
QWidget *historyNarrative(const QString &presenting, const QString &past, const QString &family, const QString &personal,
                          const QString &mental, QWidget *parent)
{
    auto *outer = new QWidget(parent);
    outer->setObjectName(QStringLiteral("historyNarrative"));
    auto *col = new QVBoxLayout(outer);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    auto *card = box(outer, DocumentTheme::paper, DocumentTheme::hairline, 14, 12);
    auto addField = [](Kit::Card *into, const QString &iconName, QRgb color, const QString &label, const QString &value) {
        auto *h = new QHBoxLayout;
        h->setSpacing(10);
        h->addWidget(new Kit::Glyph(iconName, AppTheme::color(color), 18, into), 0, Qt::AlignTop);
        auto *v = new QVBoxLayout;
        v->setSpacing(2);
        v->addWidget(Kit::Text::wrapped(label, AppTheme::smallBody.weighted(700).colored(DocumentTheme::ink), into));
        v->addWidget(Kit::Text::wrapped(value, AppTheme::smallBody.colored(DocumentTheme::bodyInk), into));
        h->addLayout(v, 1);
        into->column()->addLayout(h);
    };
    addField(card, QStringLiteral("warning_amber"), DocumentTheme::red, QStringLiteral("Presenting Complaints:"), trimmedOrDash(presenting));
    addField(card, QStringLiteral("history"), DocumentTheme::blue, QStringLiteral("Past Medical History:"), trimmedOrDash(past));
    addField(card, QStringLiteral("people"), DocumentTheme::green, QStringLiteral("Family Medical History:"), trimmedOrDash(family));
    addField(card, QStringLiteral("person_search"), DocumentTheme::amber, QStringLiteral("Personal & Social History:"), trimmedOrDash(personal));
    col->addWidget(card);
    if (!mental.isEmpty()) {
        auto *mind = box(outer, DocumentTheme::violetSoft, DocumentTheme::violetBorder, 14, 8);
        mind->setObjectName(QStringLiteral("mentalSymptoms"));
        addField(mind, QStringLiteral("psychology"), DocumentTheme::violet, QStringLiteral("Mental Symptoms / Mind & Disposition:"), mental);
        col->addWidget(mind);
    }
    return outer;
}

// Ten tiles, each 175 px wide, are built in the order of face. Each shows its capitalised label,
// elided when narrow, above the matching value from generals, or the dash when that value is
// missing.
QWidget *physicalGenerals(const QStringList &generals, QWidget *parent)
{
    static const std::pair<const char *, const char *> face[] = {
        {"Thirst", "water_drop"},       {"Appetite", "restaurant"},     {"Thermal Reaction", "thermostat"},
        {"Craving & Desires", "cookie"}, {"Aggravations", "thunderstorm"}, {"Stool / Bowels", "circle"},
        {"Urine / Bladder", "opacity"},  {"Perspiration", "shower"},      {"Sleep Pattern", "bedtime"},
        {"Dreams", "cloud"}};
    auto *w = new TileGrid(parent, 175, 10);
    w->setObjectName(QStringLiteral("physicalGenerals"));
    for (int i = 0; i < 10; ++i) {
        auto *tile = box(w, DocumentTheme::amberSoft, DocumentTheme::amberBorder, 10, 4);
        tile->setFixedWidth(175);
        auto *h = new QHBoxLayout;
        h->setSpacing(6);
        h->addWidget(new Kit::Glyph(QString::fromLatin1(face[i].second), AppTheme::color(DocumentTheme::amber), 14, tile));
        h->addWidget(new Kit::ElidedLabel(QString::fromLatin1(face[i].first).toUpper(),
                                          AppTheme::smallLabel.weighted(700).colored(DocumentTheme::amberInk), Kit::Tone::Normal, tile),
                     1);
        tile->column()->addLayout(h);
        tile->column()->addWidget(
            Kit::Text::wrapped(trimmedOrDash(generals.value(i)), AppTheme::smallBody.weighted(600).colored(DocumentTheme::ink), tile));
        w->add(tile);
    }
    return w;
}

// The label keeps its natural width and the hairline fills the rest. The 4 px top margin separates
// it from the section above.
QWidget *sectionDivider(const QString &label, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 0);
    h->setSpacing(10);
    h->addWidget(new Kit::ElidedLabel(label, AppTheme::smallLabel.weighted(800).colored(DocumentTheme::muted), Kit::Tone::Normal, w));
    h->addWidget(new Hairline(w), 1, Qt::AlignVCenter);
    return w;
}

namespace {

// The record's numbers and state across the top: registration, date, unit, number, status.
QWidget *caseMetaRow(const Prescription &p, const CaseRecord &record, const Patient &patient, QWidget *parent)
{
    auto *meta = new QWidget(parent);
    meta->setObjectName(QStringLiteral("metaRow"));
    // SpaceBetween spreads the chips across each row, and a narrow width wraps them to a new row
    // instead of widening the card.
    auto *flow = new FlowLayout(meta, 18, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setRowAlignment(FlowLayout::RowAlignment::SpaceBetween);
    flow->setCenterItemsVertically(true);
    // The registration number comes from the record's top-level opd_reg_no. When topOrNull yields
    // nothing, the patient's UHID is used instead.
    const QString opdRegNo = record.topOrNull(QStringLiteral("opd_reg_no")).value_or(patient.uhid);
    flow->addWidget(metaChip(DocumentTheme::blue, QStringLiteral("badge"), QStringLiteral("OPD Reg. No."), opdRegNo, meta));
    flow->addWidget(metaChip(DocumentTheme::green, QStringLiteral("calendar_today"), QStringLiteral("DATE"),
                             Format::dateTime12h(p.date), meta));
    flow->addWidget(metaChip(DocumentTheme::amber, QStringLiteral("local_hospital"), QStringLiteral("UNIT"),
                             trimmedOrDash(record.top(QStringLiteral("unit"))), meta));
    flow->addWidget(metaChip(DocumentTheme::violet, QStringLiteral("receipt_long"), QStringLiteral("RX #"),
                             p.prescriptionNumber, meta));
    flow->addWidget(statusBadge(p.status, meta));
    return meta;
}

// I.: who the patient is, with the social fields and the address.
QWidget *demographicsBox(const Prescription &p, const CaseRecord &record, const Patient &patient, QWidget *parent)
{
    auto *b = box(parent, DocumentTheme::panel, DocumentTheme::hairline, 16, 10);
    b->setObjectName(QStringLiteral("demographics"));
    b->column()->addWidget(Kit::Text::wrapped(DisplayText::cleaned(patient.name), AppTheme::smallHeading.weighted(800).colored(DocumentTheme::ink), b));
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    // The pill reads, for example, "34 Yrs / Female" for age 34.
    line->addWidget(pill(QString::number(patient.age) + QStringLiteral(" Yrs / ") + DisplayText::isolated(patient.gender), DocumentTheme::blue,
                         DocumentTheme::blueSoft, b));
    line->addWidget(Kit::Text::wrapped(QStringLiteral("•  Mobile: ") + DisplayText::isolated(patient.mobile),
                                       AppTheme::smallBody.weighted(600).colored(DocumentTheme::ink), b),
                    1);
    b->column()->addLayout(line);
    b->column()->addWidget(new Hairline(b));
    auto *fields = new TileGrid(b, 150, 14);
    fields->setObjectName(QStringLiteral("socialFields"));
    const std::pair<const char *, const char *> social[] = {
        {"Guardian Name", "guardian_name"}, {"Marital Status", "marital_status"}, {"Occupation", "occupation"},
        {"Education", "education"},         {"Religion", "religion"},             {"Nationality", "nationality"},
        {"Socio-Economic", "socio_economic"}};
    for (const auto &[label, key] : social)
        fields->add(field(QString::fromLatin1(label), record.grouped(CaseRecord::patientDetails, QString::fromLatin1(key)), false, fields));
    b->column()->addWidget(fields);
    // The patient's address comes first. If it is empty, a shipping address is used whenever the
    // prescription has one, even an empty one, which then shows the dash. Otherwise the record's
    // top-level address is used.
    QString address = patient.address;
    if (address.isEmpty())
        address = p.shippingAddress ? *p.shippingAddress : record.top(QStringLiteral("address"));
    b->column()->addWidget(field(QStringLiteral("Address"), address, true, b));
    return b;
}

// III.: the diagnosis, and the assessment under it when there is one.
QWidget *diagnosisBox(const CaseRecord &record, QWidget *parent)
{
    auto *b = box(parent, DocumentTheme::greenSoft, DocumentTheme::greenBorder, 16, 10);
    b->setObjectName(QStringLiteral("diagnosisBox"));
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(pill(QStringLiteral("DIAGNOSIS"), DocumentTheme::onAccent, DocumentTheme::green, b), 0, Qt::AlignVCenter);
    line->addWidget(Kit::Text::wrapped(trimmedOrDash(record.top(QStringLiteral("diagnosis"))),
                                       AppTheme::smallHeading.weighted(800).colored(DocumentTheme::headerStart), b),
                    1);
    b->column()->addLayout(line);
    // The assessment, its divider and its heading appear only when the text is non-empty; the text
    // is not trimmed.
    const QString assessment = record.top(QStringLiteral("assessment"));
    if (!assessment.isEmpty()) {
        b->column()->addWidget(new Hairline(b, DocumentTheme::greenBorder));
        b->column()->addWidget(Kit::Text::wrapped(QStringLiteral("CLINICAL ASSESSMENT:"),
                                                  AppTheme::smallLabel.weighted(800).colored(DocumentTheme::headerStrip), b));
        b->column()->addWidget(Kit::Text::wrapped(assessment, AppTheme::smallBody.colored(DocumentTheme::ink), b));
    }
    return b;
}

// The values of one group of the record, in the order of keys.
QStringList groupValues(const CaseRecord &record, const QString &group, std::initializer_list<const char *> keys)
{
    QStringList values;
    // Values keep the order of the keys, so the caller's key list decides which tile each value
    // lands in.
    for (const char *k : keys)
        values << record.grouped(group, QString::fromLatin1(k));
    return values;
}

// A tinted note with its icon: the advice, the follow-up notes.
QWidget *noteBox(const QString &name, QRgb background, QRgb border, const QString &iconName, QRgb iconColor,
                 const QString &title, QRgb titleInk, const QString &text, QWidget *parent)
{
    auto *note = box(parent, background, border, 14, 4);
    note->setObjectName(name);
    auto *h = new QHBoxLayout;
    h->addWidget(new Kit::Glyph(iconName, AppTheme::color(iconColor), 18, note), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->addWidget(Kit::Text::wrapped(title, AppTheme::smallBody.weighted(700).colored(titleInk), note));
    col->addWidget(Kit::Text::wrapped(text, AppTheme::smallBody.colored(DocumentTheme::ink), note));
    h->addLayout(col, 1);
    note->column()->addLayout(h);
    return note;
}

// VIII.: the advice and the notes, each when written.
void addAdviceAndNotes(const Prescription &p, QVBoxLayout *body, QWidget *parent)
{
    // Section VIII is left out entirely, heading included, when both advice and notes are empty.
    if (p.advice.isEmpty() && p.notes.isEmpty())
        return;
    body->addWidget(sectionHeader(DocumentTheme::amber, QStringLiteral("restaurant_menu"),
                                  QStringLiteral("VIII. ADVICE, DIET REGIMEN & NOTES"), parent));
    if (!p.advice.isEmpty())
        body->addWidget(noteBox(QStringLiteral("adviceBox"), DocumentTheme::amberSoft, DocumentTheme::amberBorder,
                                QStringLiteral("restaurant"), DocumentTheme::amber, QStringLiteral("Dietary Advice & Restrictions:"),
                                DocumentTheme::amberInk, p.advice, parent));
    if (!p.notes.isEmpty())
        body->addWidget(noteBox(QStringLiteral("notesBox"), DocumentTheme::panel, DocumentTheme::hairline,
                                QStringLiteral("sticky_note_2"), DocumentTheme::muted, QStringLiteral("Follow-up & Clinical Notes:"),
                                DocumentTheme::ink, p.notes, parent));
}

} // namespace

QWidget *opdCaseRecord(const Prescription &p, const DocumentValues &v, QWidget *parent)
{
    const CaseRecord record(v.caseRecord);
    const Patient none;
    const Patient &patient = p.patient ? *p.patient : none;
    auto [card, body] = cardShell(parent, QStringLiteral("opdCaseRecordCard"));
    card->column()->addWidget(header(p, v, QStringLiteral("medical_services"), card, true));
    QWidget *bodyWidget = body->parentWidget();
    const auto heading = [&](QRgb color, const char *icon, const char *title) {
        body->addWidget(sectionHeader(color, QString::fromLatin1(icon), QString::fromUtf8(title), bodyWidget));
    };

    body->addWidget(caseMetaRow(p, record, patient, bodyWidget));
    body->addWidget(new Hairline(bodyWidget));
    heading(DocumentTheme::blue, "person", "I. PATIENT DEMOGRAPHICS & SOCIAL RECORD");
    body->addWidget(demographicsBox(p, record, patient, bodyWidget));
    heading(DocumentTheme::red, "monitor_heart", "II. VITALS & PHYSICAL EXAMINATION");
    // The key order matches the tile order of vitalsRow: bp goes to BLOOD PRESSURE, and so on down
    // to height.
    body->addWidget(vitalsRow(groupValues(record, CaseRecord::vitals, {"bp", "pulse", "temperature", "spo2", "weight", "height"}),
                              bodyWidget));
    heading(DocumentTheme::green, "biotech", "III. CLINICAL EVALUATION & DIAGNOSIS");
    body->addWidget(diagnosisBox(record, bodyWidget));
    heading(DocumentTheme::violet, "history_edu", "IV. CLINICAL HISTORY & MENTAL SYMPTOMS");
    body->addWidget(historyNarrative(record.top(QStringLiteral("presenting_complaints")), record.top(QStringLiteral("past_history")),
                                     record.top(QStringLiteral("family_history")), record.top(QStringLiteral("personal_history")),
                                     record.top(QStringLiteral("mental_symptoms")), bodyWidget));
    heading(DocumentTheme::amber, "spa", "V. HOMOEOPATHIC PHYSICAL GENERALS");
    // These ten keys match the ten tiles of physicalGenerals in order, from thirst to dreams.
    body->addWidget(physicalGenerals(groupValues(record, CaseRecord::physicalGenerals,
                                                 {"thirst", "appetite", "thermal_reaction", "craving", "aggravations", "stool",
                                                  "urine", "perspiration", "sleep", "dreams"}),
                                     bodyWidget));
    heading(DocumentTheme::teal, "sell", "VI. DIAGNOSED SYMPTOMS & PRESENTING SIGNS");
    body->addWidget(symptoms(p.symptoms, QStringLiteral("No additional symptom tags registered."), bodyWidget));
    heading(DocumentTheme::sky, "medication", "VII. PRESCRIBED MEDICINES & DOSAGE");
    body->addWidget(medicinesTable(p.medicines, bodyWidget));
    addAdviceAndNotes(p, body, bodyWidget);

    // The footer is the last thing in the body; the legal strip after it is added to the card
    // itself, outside the body's margins.
    body->addWidget(footer(p, v, QStringLiteral("Authorized Homoeopath Signature"), bodyWidget));
    card->column()->addWidget(bodyWidget);
    card->column()->addWidget(
        legal(QStringLiteral("OPD Case Record Proforma digitally recorded & verified. Legal medical record under CC(H)."), card));
    return card;
}

namespace {

// The patient box of the letterhead: the badges beside the details above 460 px inside,
// under them at 460 px or less.
class PatientBox : public Kit::Card
{
public:
    // The details column and the badges column are built once. Only their arrangement changes
    // afterwards, in resizeEvent.
    PatientBox(const Prescription &p, QWidget *parent) : Kit::Card(parent, 14)
    {
        setObjectName(QStringLiteral("patientBox"));
        setColors(AppTheme::color(DocumentTheme::panel), AppTheme::color(DocumentTheme::hairline));
        const Patient none;
        const Patient &patient = p.patient ? *p.patient : none;
        info = new QWidget(this);
        auto *iv = new QVBoxLayout(info);
        iv->setContentsMargins(0, 0, 0, 0);
        iv->setSpacing(4);
        iv->addWidget(new Kit::ElidedLabel(DisplayText::cleaned(patient.name), AppTheme::title.weighted(800).colored(DocumentTheme::ink),
                                           Kit::Tone::Normal, info));
        for (auto [ic, t] : {std::pair{QStringLiteral("badge"), QStringLiteral("UHID: ") + DisplayText::isolated(patient.uhid)},
                             std::pair{QStringLiteral("phone"), DisplayText::cleaned(patient.mobile)}}) {
            auto *h = new QHBoxLayout;
            h->setSpacing(6);
            h->addWidget(new Kit::Glyph(ic, AppTheme::color(DocumentTheme::muted), 14, info));
            h->addWidget(new Kit::ElidedLabel(t, AppTheme::smallBody.colored(DocumentTheme::bodyInk), Kit::Tone::Normal, info), 1);
            iv->addLayout(h);
        }
        badges = new QWidget(this);
        auto *bv = new QVBoxLayout(badges);
        bv->setContentsMargins(0, 0, 0, 0);
        bv->setSpacing(6);
        badgeLayout = bv;
        ageGender = pill(QString::number(patient.age) + QStringLiteral(" Yrs / ") + DisplayText::isolated(patient.gender), DocumentTheme::blue,
                         DocumentTheme::blueSoft, badges);
        bv->addWidget(ageGender, 0, Qt::AlignRight);
        // The address line appears only when the prescription has a non-empty shipping address;
        // otherwise address stays null.
        if (p.shippingAddress && !p.shippingAddress->isEmpty()) {
            auto *h = new QHBoxLayout;
            h->setSpacing(4);
            h->addStretch();
            h->addWidget(new Kit::Glyph(QStringLiteral("location_on"), AppTheme::color(DocumentTheme::red), 14, badges));
            address = Kit::Text::wrapped(*p.shippingAddress, AppTheme::smallBody.colored(DocumentTheme::bodyInk), badges);
            address->setAlignment(Qt::AlignRight);
            h->addWidget(address);
            bv->addLayout(h);
        }
        // A QBoxLayout is used so the direction can be flipped later without rebuilding the
        // children.
        grid = new QBoxLayout(QBoxLayout::LeftToRight);
        grid->setSpacing(12);
        grid->addWidget(info, 1, Qt::AlignTop);
        grid->addWidget(badges, 0, Qt::AlignTop);
        column()->addLayout(grid);
    }

    bool sideBySide() const { return grid->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        Kit::Card::resizeEvent(e);
        // 28 is twice the 14 given to Kit::Card. A contents width of 500 gives 472 > 460, so the
        // columns sit side by side, while 480 gives 452, so they stack.
        const bool wide = contentsRect().width() - 28 > 460;
        // Returning early when the direction already fits avoids invalidating the layout on every
        // resize.
        if (wide == sideBySide())
            return;
        grid->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Beside the details, the badges line up on the right; stacked under them, they line up on
        // the left.
        const Qt::Alignment a = wide ? Qt::AlignRight : Qt::AlignLeft;
        badgeLayout->setAlignment(ageGender, a);
        if (address)
            address->setAlignment(a);
        // The new direction needs another height.
        layout()->invalidate();
        updateGeometry();
    }

private:
    QWidget *info = nullptr;
    QWidget *badges = nullptr;
    QWidget *ageGender = nullptr;
    Kit::Text *address = nullptr;
    QVBoxLayout *badgeLayout = nullptr;
    QBoxLayout *grid = nullptr;
};

} // namespace

QWidget *letterhead(const Prescription &p, const DocumentValues &v, QWidget *parent)
{
    // The letterhead uses the header without the proforma strip. Its body runs: meta chips, the Rx
    // mark with the patient box, symptoms, medicines, optional advice, then the footer.
    auto [card, body] = cardShell(parent, QStringLiteral("letterheadCard"));
    card->column()->addWidget(header(p, v, QStringLiteral("spa"), card, false));
    QWidget *bodyWidget = body->parentWidget();

    // One line where there is room; on a narrow window the chips wrap rather than push
    // the card wider than the window.
    auto *meta = new QWidget(bodyWidget);
    meta->setObjectName(QStringLiteral("metaRow"));
    // The chips wrap onto new rows on a narrow window, with SpaceBetween spreading each row.
    auto *h = new FlowLayout(meta, 18, 10);
    h->setContentsMargins(0, 0, 0, 0);
    h->setRowAlignment(FlowLayout::RowAlignment::SpaceBetween);
    h->setCenterItemsVertically(true);
    h->addWidget(metaChip(DocumentTheme::violet, QStringLiteral("receipt_long"), QStringLiteral("RX #"), p.prescriptionNumber, meta));
    h->addWidget(metaChip(DocumentTheme::green, QStringLiteral("calendar_today"), QStringLiteral("Date"), Format::dateDdMmmYyyy(p.date), meta));
    h->addWidget(metaChip(DocumentTheme::amber, QStringLiteral("schedule"), QStringLiteral("Time"), Format::time12h(p.date), meta));
    h->addWidget(statusBadge(p.status, meta));
    body->addWidget(meta);
    body->addWidget(new Hairline(bodyWidget));

    auto *rxLine = new QHBoxLayout;
    rxLine->setSpacing(14);
    auto *rx = new QLabel(QStringLiteral("Rx"), bodyWidget);
    rx->setObjectName(QStringLiteral("rxMark"));
    rx->setFont(DocumentTheme::rxFont());
    QPalette pal = rx->palette();
    pal.setColor(QPalette::WindowText, AppTheme::color(DocumentTheme::green));
    rx->setPalette(pal);
    rxLine->addWidget(rx, 0, Qt::AlignTop);
    // The patient box takes all the width left of the Rx mark, and that width decides its
    // side-by-side or stacked layout.
    rxLine->addWidget(new PatientBox(p, bodyWidget), 1);
    body->addLayout(rxLine);

    body->addWidget(sectionDivider(QStringLiteral("DIAGNOSED SYMPTOMS"), bodyWidget));
    body->addWidget(symptoms(p.symptoms, QStringLiteral("No symptoms recorded."), bodyWidget));
    body->addWidget(sectionDivider(QStringLiteral("PRESCRIBED MEDICINES"), bodyWidget));
    body->addWidget(medicinesTable(p.medicines, bodyWidget));
    // The advice divider and box appear only when advice is written. The text goes through
    // DisplayText::cleaned.
    if (!p.advice.isEmpty()) {
        body->addWidget(sectionDivider(QStringLiteral("DOCTOR ADVICE & INSTRUCTIONS"), bodyWidget));
        auto *a = box(bodyWidget, DocumentTheme::amberSoft, DocumentTheme::amberBorder, 14, 4);
        a->setObjectName(QStringLiteral("adviceBox"));
        auto *ah = new QHBoxLayout;
        ah->addWidget(new Kit::Glyph(QStringLiteral("tips_and_updates"), AppTheme::color(DocumentTheme::amber), 18, a), 0, Qt::AlignTop);
        ah->addWidget(Kit::Text::wrapped(DisplayText::cleaned(p.advice), AppTheme::smallBody.colored(DocumentTheme::ink), a), 1);
        a->column()->addLayout(ah);
        body->addWidget(a);
    }
    body->addWidget(footer(p, v, QStringLiteral("Authorized Signature"), bodyWidget));
    card->column()->addWidget(bodyWidget);
    card->column()->addWidget(
        legal(QStringLiteral("This is a digitally generated prescription. Valid only with authorized signature."), card));
    return card;
}

// The Fixed vertical policy keeps the height at the font's height from sizeHint.
SignatureName::SignatureName(const QString &name, QWidget *parent) : QWidget(parent), name(name)
{
    setObjectName(QStringLiteral("signatureName"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont SignatureName::face() { return DocumentTheme::signatureFont(); }

QString SignatureName::shownText() const
{
    // The name is cut on the right to the widget's current width, so a wide enough widget shows it
    // whole.
    return QFontMetrics(face()).elidedText(name, Qt::ElideRight, width());
}

QSize SignatureName::sizeHint() const
{
    const QFontMetrics fm(face());
    // The 2 px added to the text's advance gives the full name a little room before elision
    // starts.
    return {fm.horizontalAdvance(name) + 2, fm.height()};
}

// For example, a name 200 px wide gives a minimum of 150, and one 90 px wide gives 90.
QSize SignatureName::minimumSizeHint() const
{
    // Never narrower than the line it stands on while the name is longer than that.
    return {qMin(sizeHint().width(), 150), sizeHint().height()};
}

void SignatureName::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(face());
    p.setPen(AppTheme::color(DocumentTheme::blue));
    // The text is centred on one line, so it sits over the 150 px line beneath it.
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

void SignatureName::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tooltip holds the full name only while isCut() reports true; otherwise it is cleared,
    // and this is checked again on each resize.
    setToolTip(isCut() ? name : QString());
}

} // namespace PrescriptionCards
