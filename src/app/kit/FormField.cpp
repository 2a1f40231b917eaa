/*
 * Builds a labelled field around one editor: a caption, the editor and a hidden error line stacked
 * in a column with 6 px gaps. Each constructor sets editorWidget first; build() then lays it out
 * and watchEditor() ties the editor's own change signal to edited(), which in turn clears any
 * shown error. The error state is kept in two places that move together: the error label's text
 * and visibility, and an "invalid" dynamic property on the editor that the style sheet reads after
 * repolish. limitLength stands apart and caps line edits or plain text edits.
 */
#include "kit/FormField.h"

#include "kit/Text.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Kit {

FormField::FormField(const QString &label, const QString &hint, QWidget *parent) : QWidget(parent)
{
    auto *edit = new QLineEdit(this);
    edit->setPlaceholderText(hint);
    editorWidget = edit;
    build(label);
    // The hint constructor always makes a line edit, so this field always starts dense.
    setDense(true);
}

FormField::FormField(const QString &label, QWidget *editor, QWidget *parent) : QWidget(parent)
{
    editorWidget = editor;
    // Reparenting gives the field ownership of the editor; it must happen, with editorWidget set,
    // before build(), which makes it the label's buddy and watches its signals.
    editor->setParent(this);
    build(label);
    // Only drop-downs and spin boxes (date fields among them) get the dense height by default;
    // text edits and other editors keep their own height.
    if (qobject_cast<QComboBox *>(editor) || qobject_cast<QAbstractSpinBox *>(editor))
        setDense(true);
}

void FormField::build(const QString &label)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    labelWidget = new Text(label, AppTheme::caption, Tone::Normal, this);
    labelWidget->setWordWrap(true);
    labelWidget->setVisible(!label.isEmpty());
    labelWidget->setBuddy(editorWidget);
    column->addWidget(labelWidget);
    column->addWidget(editorWidget);
    errorWidget = new Text(QString(), AppTheme::smallBody, Tone::Error, this);
    errorWidget->setObjectName(QStringLiteral("fieldError"));
    errorWidget->setWordWrap(true);
    errorWidget->hide();
    column->addWidget(errorWidget);
    watchEditor();
}

// A line edit uses its built-in maximum length; a plain text edit is cut back after each change,
// typed or pasted; any other editor is left as it is.
void limitLength(QWidget *editor, int length)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setMaxLength(length);
        return;
    }
    auto *plain = qobject_cast<QPlainTextEdit *>(editor);
    if (!plain)
        return;
    QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [plain, length] {
        const QString text = plain->toPlainText();
        if (text.size() <= length)
            return;
        QTextCursor cursor = plain->textCursor();
        // Keeps the cursor where it was but no further than the limit: with a limit of 10, pasting
        // 5 characters at position 8 leaves the cursor at 13, which becomes 10.
        const int at = qMin(cursor.position(), length);
        cursor.select(QTextCursor::Document);
        // Replacing the whole document emits textChanged again; that second call finds the text
        // within the limit and returns, so it does not loop.
        cursor.insertText(text.left(length));
        cursor.setPosition(at);
        plain->setTextCursor(cursor);
    });
}

void FormField::watchEditor()
{
    // The first matching editor type wins. Line edits and drop-downs report only user changes
    // (textEdited, activated), so setText or setCurrentIndex from code does not clear an error;
    // text, plain text and date editors also report changes made by code. A custom widget counts
    // only if it declares its own edited() signal.
    auto changed = [this] { emit edited(); };
    if (auto *e = qobject_cast<QLineEdit *>(editorWidget))
        connect(e, &QLineEdit::textEdited, this, changed);
    else if (auto *c = qobject_cast<QComboBox *>(editorWidget))
        connect(c, &QComboBox::activated, this, changed);
    else if (auto *t = qobject_cast<QTextEdit *>(editorWidget))
        connect(t, &QTextEdit::textChanged, this, changed);
    else if (auto *pt = qobject_cast<QPlainTextEdit *>(editorWidget))
        connect(pt, &QPlainTextEdit::textChanged, this, changed);
    else if (auto *d = qobject_cast<QDateTimeEdit *>(editorWidget))
        connect(d, &QDateTimeEdit::dateTimeChanged, this, changed);
    else if (auto *b = qobject_cast<QAbstractButton *>(editorWidget))
        connect(b, &QAbstractButton::toggled, this, changed);
    else if (editorWidget->metaObject()->indexOfSignal("edited()") >= 0)
        connect(editorWidget, SIGNAL(edited()), this, SIGNAL(edited()));
    // Any edit clears the error, so a message set by setError stays only until the user next
    // changes the value.
    connect(this, &FormField::edited, this, &FormField::clearError);
}

QLineEdit *FormField::lineEdit() const { return qobject_cast<QLineEdit *>(editorWidget); }

QString FormField::text() const
{
    if (QLineEdit *e = lineEdit())
        return e->text();
    return {};
}

void FormField::setText(const QString &text)
{
    if (QLineEdit *e = lineEdit())
        e->setText(text);
}

void FormField::setNumeric(bool numeric)
{
    QLineEdit *e = lineEdit();
    if (!e)
        return;
    // Only a keyboard hint; it does not filter what a line edit accepts.
    e->setInputMethodHints(numeric ? Qt::ImhDigitsOnly : Qt::ImhNone);
}

void FormField::setDense(bool dense)
{
    editorWidget->setProperty("dense", dense);
    if (dense) {
        // Dense pins both minimum and maximum height to 38 px; the other branch lifts both bounds
        // again.
        editorWidget->setFixedHeight(denseHeight);
    } else {
        editorWidget->setMinimumHeight(0);
        editorWidget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The style sheet matches on the dense and invalid properties, and a changed property takes
    // effect only after the widget is repolished.
    repolish(editorWidget);
}

void FormField::setError(const QString &message)
{
    // An empty message is treated as clearing the error.
    if (message.isEmpty()) {
        clearError();
        return;
    }
    errorWidget->setText(message);
    errorWidget->show();
    editorWidget->setProperty("invalid", true);
    repolish(editorWidget);
}

void FormField::clearError()
{
    // edited() fires on every keystroke, so with no error shown this returns early and skips the
    // repolish.
    if (errorWidget->isHidden() && errorWidget->text().isEmpty())
        return;
    errorWidget->clear();
    errorWidget->hide();
    editorWidget->setProperty("invalid", false);
    repolish(editorWidget);
}

QString FormField::error() const { return errorWidget->text(); }

// Goes by the label's text, not its visibility.
bool FormField::hasError() const { return !errorWidget->text().isEmpty(); }

} // namespace Kit
