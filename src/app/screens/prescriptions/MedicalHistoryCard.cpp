/*
 * Builds the patient's consultation timeline card: a heading with the patient's name and UHID, a
 * hairline, then a Kit::SectionState that wraps a column of rows. Rows change only through show().
 * It deletes the old rows, then either shows the spinner or builds one row per entry, and picks
 * the section state from the failed flag and whether any rows exist. makeRow() builds each row as
 * a tappable tile, tinted when VisitHistory::isCurrent matches the number given at construction. A
 * tap is forwarded as entryActivated with a copy of that visit, and the section's retry request
 * goes straight out as retryRequested.
 */
#include "screens/prescriptions/MedicalHistoryCard.h"

#include "kit/Controls.h"
#include "kit/SectionState.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "theme/DocumentTheme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>


// current keeps the number of the prescription on screen so makeRow can mark the matching entry.
// The card starts in the loading state through the show(true, false, {}) call at the end.
MedicalHistoryCard::MedicalHistoryCard(const PatientPtr &patient, const QString &currentNumber, QWidget *parent)
    : Kit::Card(parent, 18), current(currentNumber)
{
    setObjectName(QStringLiteral("medicalHistoryCard"));
    setMaximumWidth(maxWidth);
    setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new Kit::Glyph(QStringLiteral("history"), AppTheme::color(DocumentTheme::blue), 24, this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new Kit::Text(QStringLiteral("Medical History & Past Consultations"),
                                AppTheme::title.weighted(800).colored(DocumentTheme::ink), this);
    title->setWordWrap(true);
    titles->addWidget(title);
    // A null patient leaves the name and UHID empty, so the subtitle still shows its fixed words
    // around two blank values.
    const QString name = DisplayText::isolated(patient ? patient->name : QString());
    const QString uhid = DisplayText::isolated(patient ? patient->uhid : QString());
    auto *sub = new Kit::Text(QStringLiteral("Timeline for ") + name + QStringLiteral(" (UHID: ") + uhid + QLatin1Char(')'),
                              AppTheme::smallBody.colored(DocumentTheme::muted), this);
    sub->setObjectName(QStringLiteral("timelineSubtitle"));
    sub->setWordWrap(true);
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    column()->addLayout(head);
    // A zero-padding card one pixel high with only a fill colour acts as the divider under the
    // heading.
    auto *rule = new Kit::Card(this, 0);
    rule->setColors(AppTheme::color(DocumentTheme::hairline), QColor());
    rule->setFixedHeight(1);
    column()->addWidget(rule);
    state = new Kit::SectionState(this);
    // The card has no retry logic of its own. The state widget's request is re-emitted so the
    // owner can reload and call show() again.
    connect(state, &Kit::SectionState::retryRequested, this, &MedicalHistoryCard::retryRequested);
    // The holder starts without a parent; setContent gives it to the section state, and list is
    // the layout that show() fills.
    auto *holder = new QWidget;
    list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    state->setContent(holder);
    column()->addWidget(state);
    show(true, false, {});
}

void MedicalHistoryCard::show(bool loading, bool failed, const QList<VisitHistory::Entry> &entries)
{
    static const QString failedText = QStringLiteral("The past consultations could not be loaded.");
    // Old rows are hidden and taken out of the layout before deleteLater, so they neither stay
    // visible nor keep their space until the event loop deletes them.
    for (QWidget *w : std::as_const(rows)) {
        w->hide();
        list->removeWidget(w);
        w->deleteLater();
    }
    rows.clear();
    // While loading, the passed entries are ignored and no rows are built.
    if (loading) {
        state->showLoading();
        return;
    }
    for (const VisitHistory::Entry &e : entries) {
        QWidget *r = makeRow(e);
        list->addWidget(r);
        r->show();
        rows.append(r);
    }
    // There are four outcomes. Failed with no entries shows only the error. Failed with entries
    // keeps the rows and lays the error over them. Success with no entries shows the empty
    // message. Anything else shows the rows.
    if (failed && entries.isEmpty())
        state->showFailed(failedText);
    else if (failed)
        state->showFailedOverContent(failedText);
    else if (entries.isEmpty())
        state->showEmpty(QStringLiteral("folder_open"), QStringLiteral("No medical history recorded yet."));
    else
        state->showContent();
}

QWidget *MedicalHistoryCard::makeRow(const VisitHistory::Entry &e)
{
    // isCurrent chooses the row's object name, its colours, its border width (1.5 against 1) and
    // whether the Current tag appears.
    const bool isCurrent = VisitHistory::isCurrent(e, current);
    auto *row = new Kit::TapArea(list->parentWidget(), 12);
    row->setObjectName(isCurrent ? QStringLiteral("historyRowCurrent") : QStringLiteral("historyRow"));
    row->setColors(AppTheme::color(isCurrent ? DocumentTheme::currentGround : DocumentTheme::otherGround),
                   AppTheme::color(isCurrent ? DocumentTheme::currentBorder : DocumentTheme::otherBorder), isCurrent ? 1.5 : 1);
    auto *h = new QHBoxLayout;
    h->setSpacing(12);

    auto *date = new Kit::Card(row, 0);
    date->setPadding(8, 6);
    date->setColors(AppTheme::color(isCurrent ? DocumentTheme::currentDateBox : DocumentTheme::otherDateBox), QColor());
    date->setFixedWidth(52);
    const QRgb dateInk = isCurrent ? DocumentTheme::currentDateText : DocumentTheme::otherDateText;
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
    auto *doctor = new Kit::ElidedLabel(VisitHistory::doctorLine(e), AppTheme::smallBody.weighted(700).colored(DocumentTheme::ink),
                                        Kit::Tone::Normal, row);
    doctor->setMaxLines(2);
    first->addWidget(doctor, 1);
    if (isCurrent) {
        auto *tag = new Kit::Card(row, 0);
        tag->setObjectName(QStringLiteral("currentTag"));
        tag->setPadding(6, 1);
        tag->setColors(AppTheme::color(DocumentTheme::currentTag), QColor());
        tag->column()->addWidget(
            new Kit::Text(QStringLiteral("Current"), AppTheme::smallLabel.weighted(700).colored(DocumentTheme::onAccent), tag));
        first->addWidget(tag);
    }
    // A visit without a time gets an empty label, so the row layout keeps the same shape.
    first->addWidget(new Kit::Text(e.visit.time.value_or(QString()), AppTheme::smallLabel.colored(DocumentTheme::muted), row));
    v->addLayout(first);
    // The second line is the clinic, followed by "  • " and the prescription number only when that
    // number is present and non-empty.
    QString second = DisplayText::isolated(VisitHistory::clinic(e.visit));
    if (const QString number = e.visit.prescriptionNumber.value_or(QString()); !number.isEmpty())
        second += QStringLiteral("  • ") + DisplayText::isolated(number);
    auto *where = new Kit::ElidedLabel(second, AppTheme::smallLabel.colored(DocumentTheme::muted), Kit::Tone::Normal, row);
    where->setMaxLines(2);
    v->addWidget(where);
    auto *medicines = new Kit::Text(VisitHistory::medicinesLine(e.visit), AppTheme::smallBody.colored(DocumentTheme::bodyInk),
                                    Kit::Tone::Normal, row);
    medicines->setObjectName(QStringLiteral("historyMedicines"));
    medicines->setMaximumLines(2);
    v->addWidget(medicines);
    h->addLayout(v, 1);
    h->addWidget(new Kit::Glyph(QStringLiteral("chevron_right"), AppTheme::color(DocumentTheme::muted), 20, row), 0, Qt::AlignVCenter);
    row->column()->addLayout(h);

    // The visit is copied into the lambda, so the signal carries it even after the entry list
    // given to show() is gone.
    const HistoryVisit visit = e.visit;
    connect(row, &Kit::TapArea::clicked, this, [this, visit] { emit entryActivated(visit); });
    return row;
}
