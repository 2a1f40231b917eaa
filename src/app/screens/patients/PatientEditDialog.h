#pragma once

#include "kit/Card.h"
#include "models/Patient.h"

#include <QCoroTask>

#include <optional>

class AppContext;
class QComboBox;
class QPlainTextEdit;
namespace Kit {
class Button;
class FormField;
}

// "Edit Patient Details": name, age, gender, mobile and address of the record shown. Saving
// writes into that record (nothing is sent); a blank name or a mobile that is not ten digits
// keeps the dialog open with a message.
class PatientEditDialog : public Kit::Card
{
    Q_OBJECT
public:
    static constexpr int fieldsWidth = 280;
    static inline const QStringList genders{QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Other")};

    explicit PatientEditDialog(PatientPtr patient, QWidget *parent = nullptr);

    // Opens the dialog over the window; true once saved.
    static QCoro::Task<bool> edit(AppContext *ctx, PatientPtr patient);
    static PatientEditDialog *open(AppContext *ctx, PatientPtr patient);

    // The age to keep for a typed text: a whole number, else the previous age; nullopt (with
    // why) for a number no patient can be.
    static std::optional<int> ageFrom(const QString &text, int previous, QString *why = nullptr);

    // Checks the fields and, when they hold, writes them into the record and closes.
    bool save();

    Kit::FormField *nameField() const { return name; }
    Kit::FormField *ageField() const { return age; }
    Kit::FormField *mobileField() const { return mobile; }
    QComboBox *genderBox() const { return gender; }
    QPlainTextEdit *addressEdit() const { return address; }
    Kit::Button *saveButton() const { return saveDetails; }
    Kit::Button *cancelButton() const { return cancel; }

private:
    PatientPtr patient;
    Kit::FormField *name;
    Kit::FormField *age;
    Kit::FormField *mobile;
    QComboBox *gender;
    QPlainTextEdit *address;
    Kit::Button *saveDetails;
    Kit::Button *cancel;
};
