#include "screens/consultation/PatientPastSections.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/RowList.h"
#include "kit/Text.h"
#include "providers/PatientRecordStore.h"
#include "screens/consultation/ConsultationLogic.h"
#include "screens/consultation/PrescriptionWorkspace.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Consultation;

namespace {

QWidget *failureLine(Kit::Text **text, QWidget *parent, std::function<void()> retry)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    *text = new Kit::Text(QString(), AppTheme::smallBody, Kit::Tone::Error, box);
    (*text)->setWordWrap(true);
    row->addWidget(*text, 1);
    auto *again = new Kit::Button(QStringLiteral("Retry"), Kit::Button::Variant::Text, box);
    again->setObjectName(QStringLiteral("retry"));
    QObject::connect(again, &QPushButton::clicked, box, std::move(retry));
    row->addWidget(again);
    return box;
}

Kit::Text *greyLine(const QString &text, QWidget *parent)
{
    auto *t = new Kit::Text(text, AppTheme::smallBody, Kit::Tone::Muted, parent);
    t->setAlignment(Qt::AlignCenter);
    t->setMinimumHeight(48);
    return t;
}

} // namespace

// ---- ExpandableSection ----

ExpandableSection::ExpandableSection(const QString &title, bool expanded, QWidget *parent)
    : Kit::Card(parent, 12), open(expanded)
{
    column()->setSpacing(8);
    headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    headerArea = new Kit::TapArea(this, 6);
    headerArea->setLook(Kit::Card::Look::Clear);
    headerArea->setObjectName(QStringLiteral("sectionHeader"));
    auto *inner = new QHBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    auto *label = new Kit::ElidedLabel(title, AppTheme::labelStrong, Kit::Tone::Normal, headerArea);
    label->setObjectName(QStringLiteral("sectionTitle"));
    inner->addWidget(label, 1);
    auto *arrow = new QLabel(headerArea);
    chevron = arrow;
    inner->addWidget(arrow);
    headerArea->column()->addLayout(inner);
    headerRow->addWidget(headerArea, 1);
    column()->addLayout(headerRow);

    bodyWidget = new QWidget(this);
    bodyColumn = new QVBoxLayout(bodyWidget);
    bodyColumn->setContentsMargins(6, 0, 6, 6);
    bodyColumn->setSpacing(12);
    column()->addWidget(bodyWidget);
    connect(headerArea, &Kit::TapArea::clicked, this, [this] { setExpanded(!open); });
    setExpanded(expanded);
}

void ExpandableSection::setExpanded(bool expanded)
{
    open = expanded;
    bodyWidget->setVisible(open);
    static_cast<QLabel *>(chevron)->setPixmap(
        Icons::pixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                      QColor::fromRgba(AppTheme::textMuted), 22));
}

void ExpandableSection::addHeaderAction(QWidget *action)
{
    headerRow->addWidget(action, 0, Qt::AlignVCenter);
}

// ---- AttachmentsSection ----

AttachmentsSection::AttachmentsSection(PatientRecordStore *records, QWidget *parent)
    : ExpandableSection(QStringLiteral("📷 PAST REPORTS & PHOTOS"), true, parent), store(records)
{
    setObjectName(QStringLiteral("attachmentsSection"));
    upload = new Kit::Button(QStringLiteral("Upload Report"), Kit::Button::Variant::Text, this);
    upload->setObjectName(QStringLiteral("uploadReport"));
    upload->setIconName(QStringLiteral("upload"));
    connect(upload, &QPushButton::clicked, this, &AttachmentsSection::uploadRequested);
    addHeaderAction(upload);

    states = new QStackedWidget(body());
    auto *loading = new QWidget(states);
    auto *loadingRow = new QHBoxLayout(loading);
    loadingRow->addStretch(1);
    auto *spinner = new Spinner(QColor::fromRgba(AppTheme::primary), 24, 2.5, loading);
    spinner->setObjectName(QStringLiteral("attachmentsSpinner"));
    loadingRow->addWidget(spinner);
    loadingRow->addStretch(1);
    states->addWidget(loading);
    emptyText = greyLine(QStringLiteral("No previous reports or photos found."), states);
    states->addWidget(emptyText);
    failedView = failureLine(&failedText, states, [this] { emit retryRequested(); });
    states->addWidget(failedView);
    grid = new QWidget(states);
    flow = new FlowLayout(grid, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    states->addWidget(grid);
    bodyLayout()->addWidget(states);
    showLoading();
}

bool AttachmentsSection::isLoading() const { return states->currentIndex() == 0; }

void AttachmentsSection::showLoading()
{
    states->setCurrentIndex(0);
    states->setFixedHeight(56);
}

void AttachmentsSection::showFailed(const QString &message)
{
    failedText->setText(message);
    states->setCurrentWidget(failedView);
    states->setMinimumHeight(0);
    states->setMaximumHeight(QWIDGETSIZE_MAX);
}

void AttachmentsSection::showAttachments(const QList<PatientAttachmentPtr> &list)
{
    states->setMinimumHeight(0);
    states->setMaximumHeight(QWIDGETSIZE_MAX);
    qDeleteAll(tileList);
    tileList.clear();
    if (list.isEmpty()) {
        states->setCurrentWidget(emptyText);
        return;
    }
    for (const PatientAttachmentPtr &a : list) {
        if (!a)
            continue;
        auto *tile = new AttachmentTile(a, grid);
        flow->addWidget(tile);
        tileList.append(tile);
        if (a->isImage) {
            const QString url = a->fileUrl;
            connect(tile, &Kit::TapArea::clicked, this, [this, url] { emit pictureOpened(url); });
            if (pictures.contains(url))
                tile->setPicture(pictures.value(url));
            else
                fetchPicture(url);
        }
    }
    states->setCurrentWidget(grid);
}

QCoro::Task<> AttachmentsSection::fetchPicture(QString url)
{
    if (!store || fetching.contains(url))
        co_return;
    fetching.insert(url);
    QPointer<AttachmentsSection> self(this);
    auto task = store->file(url);
    const ReadResult<QByteArray> bytes = co_await std::move(task);
    QImage image;
    if (bytes) {
        auto decoding = decodePicture(*bytes);
        image = co_await std::move(decoding);
    }
    if (!self)
        co_return;
    fetching.remove(url);
    // A picture that cannot be fetched or read shows why on its tile.
    if (image.isNull()) {
        const QString reason = bytes ? QStringLiteral("This file is no picture that can be shown.") : bytes.error;
        for (AttachmentTile *tile : std::as_const(tileList))
            if (tile->attachment() && tile->attachment()->fileUrl == url)
                tile->setProblem(reason);
        co_return;
    }
    pictures.insert(url, image);
    for (AttachmentTile *tile : std::as_const(tileList))
        if (tile->attachment() && tile->attachment()->fileUrl == url)
            tile->setPicture(image);
}

// ---- PastVisitsSection ----

namespace {

struct NumberedMedicine
{
    int index = 0;
    VisitMedicine line;
};

} // namespace

PastVisitsSection::PastVisitsSection(QWidget *parent)
    : ExpandableSection(QStringLiteral("📜 PAST VISITS HISTORY"), false, parent)
{
    setObjectName(QStringLiteral("pastVisitsSection"));
    emptyText = greyLine(QStringLiteral("No previous visit records found."), body());
    bodyLayout()->addWidget(emptyText);
    list = new QWidget(body());
    listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(12);
    bodyLayout()->addWidget(list);
    failedView = failureLine(&failedText, body(), [this] { emit retryRequested(); });
    failedView->hide();
    bodyLayout()->addWidget(failedView);
    showVisits({});
}

int PastVisitsSection::cardCount() const { return listColumn->count(); }

void PastVisitsSection::setFailed(const QString &message)
{
    failedText->setText(message);
    failedView->show();
}

void PastVisitsSection::clearFailed() { failedView->hide(); }

void PastVisitsSection::showVisits(const QList<HistoryVisit> &visits)
{
    // Rebuilt only when the entries changed, so a refresh that brings the same visits costs nothing.
    if (built && visits == shown)
        return;
    built = true;
    shown = visits;
    while (QLayoutItem *item = listColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const HistoryVisit &visit : visits)
        listColumn->addWidget(visitCard(visit));
    emptyText->setVisible(visits.isEmpty());
    list->setVisible(!visits.isEmpty());
}

QWidget *PastVisitsSection::visitCard(const HistoryVisit &entry)
{
    auto *card = new Kit::Card(list, 12);
    card->setObjectName(QStringLiteral("visitCard"));
    card->setLook(Kit::Card::Look::Inset);
    card->column()->setSpacing(8);

    auto *top = new QHBoxLayout;
    auto *heading = new Kit::ElidedLabel(visitHeading(entry), AppTheme::labelStrong, Kit::Tone::Success, card);
    heading->setObjectName(QStringLiteral("visitHeading"));
    top->addWidget(heading, 1);
    auto *doctor = new Kit::ElidedLabel(visitDoctor(entry), AppTheme::smallStrong, Kit::Tone::Normal, card);
    doctor->setObjectName(QStringLiteral("visitDoctor"));
    doctor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(doctor, 1);
    card->column()->addLayout(top);

    const QStringList symptoms = visitSymptoms(entry);
    if (!symptoms.isEmpty()) {
        card->column()->addWidget(new Kit::Text(QStringLiteral("Symptoms:"), AppTheme::caption, card));
        auto *chips = new QWidget(card);
        auto *flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &s : symptoms)
            flow->addWidget(new Kit::Pill(Kit::PillFace::ofTone(s, Kit::Tone::Error), chips));
        card->column()->addWidget(chips);
    }

    const QList<VisitMedicine> lines = visitMedicines(entry);
    if (!lines.isEmpty()) {
        card->column()->addWidget(new Kit::Text(QStringLiteral("Prescribed Medicines:"), AppTheme::caption, card));
        auto *table = new Kit::RowList(Kit::RowList::Mode::Table, card);
        table->setObjectName(QStringLiteral("visitMedicines"));
        table->setSelectable(false);
        table->setRowHeight(34);
        showAllRows(table);
        auto *model = new Kit::RowModel<NumberedMedicine>(
            [](const NumberedMedicine &m) { return QString::number(m.index); }, table);
        model->setColumns({
            {QStringLiteral("NAME"), 0, 2,
             [](const NumberedMedicine &m) { return Kit::Cell::plain(m.line.name, AppTheme::labelStrong); }},
            {QStringLiteral("DOSAGE"), 0, 1, [](const NumberedMedicine &m) { return Kit::Cell::plain(m.line.dose); }},
            {QStringLiteral("DAYS"), 0, 1, [](const NumberedMedicine &m) { return Kit::Cell::plain(m.line.days); }},
        });
        table->setModel(model);
        QList<NumberedMedicine> rows;
        for (int i = 0; i < lines.size(); ++i)
            rows.append({i, lines.at(i)});
        model->setRows(rows);
        card->column()->addWidget(table);
    }
    return card;
}
