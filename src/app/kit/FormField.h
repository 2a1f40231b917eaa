#pragma once

#include <QWidget>

class QLineEdit;

namespace Kit {

class Text;

// The longest text a form takes where the server sets no bound (said in docs/screens.md).
namespace Limits {
constexpr int name = 100;
constexpr int address = 300;
constexpr int notes = 2000;
} // namespace Limits

// Holds a line edit or a plain text edit to at most length characters, also for pasted text.
void limitLength(QWidget *editor, int length);

// A labelled form field: a small bold grey label, the editor (a dense line edit, or one
// given: drop-down, text edit, date field...) and an inline error under it. The error
// goes as soon as the user types or changes the value.
class FormField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int denseHeight = 38;

    // A line edit with hint as its placeholder.
    explicit FormField(const QString &label, const QString &hint = {}, QWidget *parent = nullptr);
    // editor is taken over.
    FormField(const QString &label, QWidget *editor, QWidget *parent = nullptr);

    QWidget *editor() const { return editorWidget; }
    // The editor as a line edit, or null.
    QLineEdit *lineEdit() const;
    Text *label() const { return labelWidget; }
    // The line edit's text as typed (empty for other editors).
    QString text() const;
    void setText(const QString &text);
    // Asks for the numeric keyboard; what is typed is still checked by the form.
    void setNumeric(bool numeric);
    // Dense: 38 px high, smaller type (the default for line edits and drop-downs).
    void setDense(bool dense);

    void setError(const QString &message);
    void clearError();
    QString error() const;
    bool hasError() const;
    Text *errorLabel() const { return errorWidget; }

signals:
    // The user typed or changed the value.
    void edited();

private:
    void build(const QString &label);
    void watchEditor();

    Text *labelWidget = nullptr;
    QWidget *editorWidget = nullptr;
    Text *errorWidget = nullptr;
};

} // namespace Kit
