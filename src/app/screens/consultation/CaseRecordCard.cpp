/*
 * Provides LinesBox, a plain-text box whose height is fixed to a given number of lines; it refits
 * when it is polished or its style or font changes, and it can refuse line breaks from keys and
 * pastes. CaseRecordCard builds the proforma from caseRecordSections(). Each section gets a
 * divider and a title, and its fields are grouped into rows by their line number. Each field
 * becomes a drop-down, a LinesBox or a single-line field, and its editor is stored by key.
 * values() reads them back, taking drop-downs from the chosen map and the others from their
 * editors.
 */
#include "screens/consultation/CaseRecordCard.h"

#include "kit/Divider.h"
#include "kit/FormField.h"
#include "kit/Text.h"
#include "screens/consultation/ConsultationLogic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace Consultation;

LinesBox::LinesBox(int lineCount, bool breaks, QWidget *parent)
    : QPlainTextEdit(parent), lines(lineCount), lineBreaks(breaks)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A first estimate; fit replaces it with the measured margins once the box is polished.
    setFixedHeight(fontMetrics().lineSpacing() * lines + 40);
}

void LinesBox::fit()
{
    // The style sheet's border and padding arrive as contents margins when the box is polished.
    const QMargins m = contentsMargins();
    // For example, with a line spacing of 18, 3 lines, a document margin of 4 and top and bottom
    // margins of 6, the height is 54 + 8 + 12 = 74.
    const int want = fontMetrics().lineSpacing() * lines + int(2 * document()->documentMargin()) + m.top() + m.bottom();
    if (want != height())
        setFixedHeight(want);
}

bool LinesBox::event(QEvent *event)
{
    // The base class handles the event first, so the polish has applied the style before fit reads
    // the margins.
    const bool done = QPlainTextEdit::event(event);
    if (event->type() == QEvent::Polish)
        fit();
    return done;
}

void LinesBox::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // Not inside a layout pass: a size changed there is lost until the next one.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        QMetaObject::invokeMethod(this, &LinesBox::fit, Qt::QueuedConnection);
}

void LinesBox::keyPressEvent(QKeyEvent *event)
{
    if (!lineBreaks && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // An ignored key event goes on to the parent widget, so Enter can reach the enclosing form
        // instead of adding a line.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LinesBox::insertFromMimeData(const QMimeData *source)
{
    if (lineBreaks) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A pasted line break would become one the field cannot type.
    QString text = source->text();
    // "\r\n" is replaced first so that it becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    insertPlainText(text);
}

namespace {

} // namespace

CaseRecordCard::CaseRecordCard(const Patient &patient, const QDate &openedOn, QWidget *parent) : Kit::Card(parent)
{
    setObjectName(QStringLiteral("caseRecordCard"));
    QVBoxLayout *column = this->column();
    column->setSpacing(10);

    auto *clinic = new Kit::Text(QStringLiteral("VELMORA HOMEOPATHY"), AppTheme::cardTitle, Kit::Tone::Primary, this);
    clinic->setAlignment(Qt::AlignHCenter);
    column->addWidget(clinic);
    auto *proforma = new Kit::Text(QStringLiteral("OPD CASE RECORD PROFORMA"), AppTheme::smallStrong, this);
    proforma->setAlignment(Qt::AlignHCenter);
    column->addWidget(proforma);

    for (const CaseSection &section : caseRecordSections()) {
        column->addWidget(new Kit::Divider(Qt::Horizontal, this));
        auto *title = new Kit::Text(section.title.toUpper(), AppTheme::labelStrong, Kit::Tone::Primary, this);
        title->setObjectName(QStringLiteral("caseSection"));
        column->addWidget(title);

        QHBoxLayout *row = nullptr;
        int rowLine = -1;
        for (const CaseField &field : section.fields) {
            // A field starts a new row when its line differs from the previous field's. Only
            // adjacent fields with the same line share a row.
            if (!row || field.line != rowLine) {
                row = new QHBoxLayout;
                row->setSpacing(12);
                column->addLayout(row);
                rowLine = field.line;
            }
            const QString first = initialValue(field, patient, openedOn);
            Kit::FormField *box = nullptr;
            if (!field.options.isEmpty()) {
                auto *combo = new QComboBox;
                combo->addItems(field.options);
                // chosen keeps the initial value itself, not the text the combo shows. Until the
                // user picks an option, values() returns that value even when dropDownShown
                // displays something else.
                chosen.insert(field.key, first);
                combo->setCurrentText(dropDownShown(first, field.options));
                // activated fires only for the user's choices, so setting the current text above
                // does not update chosen.
                connect(combo, &QComboBox::activated, this,
                        [this, combo, key = field.key](int) { chosen.insert(key, combo->currentText()); });
                box = new Kit::FormField(field.caption, combo, this);
            } else if (field.maxLines > 1) {
                // Multi-line fields never take line breaks; the FormField takes the box as its
                // editor.
                auto *edit = new LinesBox(field.maxLines, false);
                edit->setProperty("dense", true);
                edit->setPlaceholderText(field.hint);
                edit->setPlainText(first);
                box = new Kit::FormField(field.caption, edit, this);
            } else {
                box = new Kit::FormField(field.caption, field.hint, this);
                box->setText(first);
                box->setNumeric(field.isNum);
            }
            box->editor()->setObjectName(QStringLiteral("case_") + field.key);
            box->editor()->setEnabled(field.enabled);
            editors.insert(field.key, box->editor());
            row->addWidget(box, field.stretch);
        }
    }
}

QHash<QString, QString> CaseRecordCard::values() const
{
    QHash<QString, QString> out;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        // The chosen text wins for drop-downs. Otherwise a line edit or plain-text box gives its
        // text, and an editor of any other type is left out.
        if (chosen.contains(it.key()))
            out.insert(it.key(), chosen.value(it.key()));
        else if (auto *line = qobject_cast<QLineEdit *>(it.value()))
            out.insert(it.key(), line->text());
        else if (auto *box = qobject_cast<QPlainTextEdit *>(it.value()))
            out.insert(it.key(), box->toPlainText());
    }
    return out;
}
