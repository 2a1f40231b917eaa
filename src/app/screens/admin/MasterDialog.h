#pragma once

#include "kit/Card.h"

class QLineEdit;

namespace Kit {
class Button;
class FormField;
class Text;
} // namespace Kit

// The dialog card of the admin masters: a title, the form's fields or a sentence, a line
// for what stops the save (a check or the server's refusal), and "Cancel" beside the
// primary button. Enter in a field presses the primary button; Escape and Cancel close it.
class MasterDialog : public Kit::Card
{
    Q_OBJECT
public:
    enum class Kind { Form, Delete };

    MasterDialog(Kind kind, const QString &title, const QString &primaryLabel, QWidget *parent = nullptr);

    void addField(Kit::FormField *field);
    // The sentence of a confirmation.
    void setSentence(const QString &sentence);

    void showError(const QString &message);
    void clearError();
    QString errorText() const;

    Kit::Text *title() const { return titleText; }
    Kit::Button *primary() const { return primaryButton; }
    Kit::Button *cancel() const { return cancelButton; }

    QSize sizeHint() const override;

private:
    QVBoxLayout *fields;
    Kit::Text *titleText;
    Kit::Text *sentence = nullptr;
    Kit::Text *error;
    Kit::Button *primaryButton;
    Kit::Button *cancelButton;
};
