#include "screens/prescriptions/MedicalHistoryCard.h"

#include "kit/Button.h"
#include "kit/Controls.h"
#include "kit/Text.h"
#include "theme/DocumentTheme.h"
#include "toolkit/Spinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace DocumentTheme;

namespace {

} // namespace

MedicalHistoryCard::MedicalHistoryCard(const PatientPtr &patient, const QString &currentNumber, QWidget *parent)
    : Kit::Card(parent, 18), current(currentNumber)
{
    setObjectName(QStringLiteral("medicalHistoryCard"));
    setMaximumWidth(maxWidth);
    setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new Kit::Glyph(QStringLiteral("history"), AppTheme::color(blue), 24, this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new Kit::Text(QStringLiteral("Medical History & Past Consultations"),
                                AppTheme::title.weighted(800).colored(ink), this);
    title->setWordWrap(true);
    titles->addWidget(title);
    const QString name = patient ? patient->name : QString();
    const QString uhid = patient ? patient->uhid : QString();
    auto *sub = new Kit::Text(QStringLiteral("Timeline for ") + name + QStringLiteral(" (UHID: ") + uhid + QLatin1Char(')'),
                              AppTheme::smallBody.colored(muted), this);
    sub->setWordWrap(true);
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    column()->addLayout(head);
    auto *rule = new Kit::Card(this, 0);
    rule->setColors(AppTheme::color(hairline), QColor());
    rule->setFixedHeight(1);
    column()->addWidget(rule);
    auto *holder = new QWidget(this);
    list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    column()->addWidget(holder);
    show(true, false, {});
}

void MedicalHistoryCard::show(bool loading, bool failed, const QList<VisitHistory::Entry> &entries)
{
    auto drop = [this](QWidget *w) {
        w->hide();
        list->removeWidget(w);
        w->deleteLater();
    };
    for (QWidget *w : rows)
        drop(w);
    rows.clear();
    for (QPointer<QWidget> *w : {&spinner, &empty, &failure})
        if (*w)
            drop(*w);
    QWidget *holder = list->parentWidget();
    if (loading) {
        auto *s = new Spinner(AppTheme::color(green), 28, 3, holder);
        s->setObjectName(QStringLiteral("historySpinner"));
        list->addWidget(s, 0, Qt::AlignHCenter);
        s->show();
        spinner = s;
        return;
    }
    if (failed) {
        auto *line = new QWidget(holder);
        line->setObjectName(QStringLiteral("historyFailure"));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        auto *t = new Kit::Text(QStringLiteral("The past consultations could not be loaded."), AppTheme::smallBody.colored(red),
                                line);
        t->setWordWrap(true);
        h->addWidget(t, 1);
        auto *retry = new Kit::Button(QStringLiteral("Retry"), Kit::Button::Variant::Text, line);
        retry->setObjectName(QStringLiteral("historyRetry"));
        connect(retry, &QPushButton::clicked, this, &MedicalHistoryCard::retryRequested);
        h->addWidget(retry);
        list->addWidget(line);
        line->show();
        failure = line;
    }
    if (entries.isEmpty()) {
        if (failed)
            return;
        auto *none = new QWidget(holder);
        none->setObjectName(QStringLiteral("historyEmpty"));
        auto *v = new QVBoxLayout(none);
        v->setContentsMargins(0, 12, 0, 12);
        v->addWidget(new Kit::Glyph(QStringLiteral("folder_open"), AppTheme::color(muted), 36, none), 0, Qt::AlignHCenter);
        auto *t = new Kit::Text(QStringLiteral("No medical history recorded yet."), AppTheme::smallBody.colored(muted), none);
        t->setAlignment(Qt::AlignHCenter);
        v->addWidget(t);
        list->addWidget(none);
        none->show();
        empty = none;
        return;
    }
    for (const VisitHistory::Entry &e : entries) {
        QWidget *r = makeRow(e);
        list->addWidget(r);
        r->show();
        rows.append(r);
    }
}

QWidget *MedicalHistoryCard::makeRow(const VisitHistory::Entry &e)
{
    const bool isCurrent = VisitHistory::isCurrent(e, current);
    auto *row = new Kit::TapArea(list->parentWidget(), 12);
    row->setObjectName(isCurrent ? QStringLiteral("historyRowCurrent") : QStringLiteral("historyRow"));
    row->setColors(AppTheme::color(isCurrent ? currentGround : otherGround), AppTheme::color(isCurrent ? currentBorder : otherBorder), isCurrent ? 1.5 : 1);
    auto *h = new QHBoxLayout;
    h->setSpacing(12);

    auto *date = new Kit::Card(row, 0);
    date->setPadding(8, 6);
    date->setColors(AppTheme::color(isCurrent ? currentDateBox : otherDateBox), QColor());
    date->setFixedWidth(52);
    const QRgb dateInk = isCurrent ? currentDateText : otherDateText;
    auto *day = new Kit::Text(VisitHistory::day(e), AppTheme::smallHeading.weighted(800).colored(dateInk), date);
    day->setAlignment(Qt::AlignHCenter);
    auto *month = new Kit::Text(VisitHistory::month(e), AppTheme::smallLabel.weighted(700).colored(dateInk), date);
    month->setAlignment(Qt::AlignHCenter);
    date->column()->addWidget(day);
    date->column()->addWidget(month);
    h->addWidget(date, 0, Qt::AlignTop);

    auto *v = new QVBoxLayout;
    v->setSpacing(3);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(
        new Kit::ElidedLabel(VisitHistory::doctorLine(e), AppTheme::smallBody.weighted(700).colored(ink), Kit::Tone::Normal, row),
        1);
    if (isCurrent) {
        auto *tag = new Kit::Card(row, 0);
        tag->setObjectName(QStringLiteral("currentTag"));
        tag->setPadding(6, 1);
        tag->setColors(AppTheme::color(currentTag), QColor());
        tag->column()->addWidget(
            new Kit::Text(QStringLiteral("Current"), AppTheme::smallLabel.weighted(700).colored(onAccent), tag));
        first->addWidget(tag);
    }
    first->addWidget(new Kit::Text(e.visit.time.value_or(QString()), AppTheme::smallLabel.colored(muted), row));
    v->addLayout(first);
    QString second = VisitHistory::clinic(e.visit);
    if (const QString number = e.visit.prescriptionNumber.value_or(QString()); !number.isEmpty())
        second += QStringLiteral("  • ") + number;
    v->addWidget(new Kit::ElidedLabel(second, AppTheme::smallLabel.colored(muted), Kit::Tone::Normal, row));
    auto *medicines = new Kit::ElidedLabel(VisitHistory::medicinesLine(e.visit), AppTheme::smallBody.colored(bodyInk),
                                           Kit::Tone::Normal, row);
    medicines->setObjectName(QStringLiteral("historyMedicines"));
    v->addWidget(medicines);
    h->addLayout(v, 1);
    h->addWidget(new Kit::Glyph(QStringLiteral("chevron_right"), AppTheme::color(muted), 20, row), 0, Qt::AlignVCenter);
    row->column()->addLayout(h);

    const HistoryVisit visit = e.visit;
    connect(row, &Kit::TapArea::clicked, this, [this, visit] { emit entryActivated(visit); });
    return row;
}
