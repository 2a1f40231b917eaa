/*
 * Builds a MasterDialog card as one column: the title, a layout holding the fields or the
 * confirmation sentence, an error line that starts hidden, and a row with Cancel and the primary
 * button at the right. Editing any added field hides the error again. The primary button gets no
 * handler here; its owner attaches one.
 */
#include "screens/admin/MasterDialog.h"

#include "kit/Button.h"
#include "kit/FormField.h"
#include "kit/Text.h"
#include "toolkit/OverlayHost.h"

#include <QHBoxLayout>
#include <QLineEdit>

MasterDialog::MasterDialog(Kind kind, const QString &title, const QString &primaryLabel, QWidget *parent)
    : Kit::Card(parent, 24)
{
    setObjectName(QStringLiteral("masterDialog"));
    // sizeHint reports this maximum as the dialog's width.
    setMaximumWidth(480);
    setSpacing(16);
    // A Delete dialog gets a red title and a danger-toned primary button.
    titleText = new Kit::Text(title, AppTheme::dialogTitle, kind == Kind::Delete ? Kit::Tone::Error : Kit::Tone::Normal, this);
    titleText->setObjectName(QStringLiteral("dialogTitle"));
    titleText->setWordWrap(true);
    column()->addWidget(titleText);

    fields = new QVBoxLayout;
    fields->setSpacing(14);
    column()->addLayout(fields);

    error = new Kit::Text(QString(), AppTheme::smallBody, Kit::Tone::Error, this);
    error->setObjectName(QStringLiteral("dialogError"));
    error->setWordWrap(true);
    error->hide();
    column()->addWidget(error);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    cancelButton = new Kit::Button(QStringLiteral("Cancel"), Kit::Button::Variant::Text, Kit::Button::ButtonTone::Neutral, this);
    cancelButton->setObjectName(QStringLiteral("dialogCancel"));
    // Cancel closes the dialog through the overlay host without a result value.
    connect(cancelButton, &QPushButton::clicked, this, [this] { OverlayHost::closeDialog(this); });
    actions->addWidget(cancelButton);
    primaryButton = new Kit::Button(primaryLabel, Kit::Button::Variant::Filled,
                                    kind == Kind::Delete ? Kit::Button::ButtonTone::Danger : Kit::Button::ButtonTone::Primary, this);
    primaryButton->setObjectName(QStringLiteral("dialogPrimary"));
    primaryButton->setDefault(true);
    actions->addWidget(primaryButton);
    column()->addLayout(actions);
}

void MasterDialog::addField(Kit::FormField *field)
{
    field->setParent(this);
    // Fields stack in the order they are added.
    fields->addWidget(field);
    connect(field, &Kit::FormField::edited, this, &MasterDialog::clearError);
}

void MasterDialog::setSentence(const QString &text)
{
    // The sentence label is created once, on first use, and is appended after any fields already
    // added.
    if (!sentence) {
        sentence = new Kit::Text(QString(), AppTheme::body, Kit::Tone::Normal, this);
        sentence->setObjectName(QStringLiteral("dialogText"));
        sentence->setWordWrap(true);
        fields->addWidget(sentence);
    }
    sentence->setText(text);
}

void MasterDialog::showError(const QString &message)
{
    error->setText(message);
    // An empty message hides the line, which is all clearError does.
    error->setVisible(!message.isEmpty());
}

void MasterDialog::clearError() { showError(QString()); }

QString MasterDialog::errorText() const { return error->text(); }

QSize MasterDialog::sizeHint() const
{
    // A wrapping text alone asks for little: the dialog takes its full width when it can.
    return QSize(maximumWidth(), Kit::Card::sizeHint().height());
}
