#pragma once

#include "kit/Card.h"
#include "models/Patient.h"

#include <QDate>
#include <QHash>
#include <QPlainTextEdit>
#include <QString>

class QComboBox;

// A text box exactly `lines` lines high that wraps its text and scrolls beyond them; Tab moves
// on. Without line breaks, Enter and pasted breaks insert none, as in a one-line field.
class LinesBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    LinesBox(int lines, bool lineBreaks, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();
    int lines;
    bool lineBreaks;
};

// The OPD case-record proforma: its header, six sections and every field with its first text.
// The texts are filled once; later changes to the patient record do not reset them.
class CaseRecordCard : public Kit::Card
{
    Q_OBJECT
public:
    CaseRecordCard(const Patient &patient, const QDate &openedOn, QWidget *parent = nullptr);

    // The current text of every field, by its key (the drop-downs' chosen option).
    QHash<QString, QString> values() const;
    // The editor of a field (a line edit, a wrapping box or a drop-down), named "case_" + key.
    QWidget *editor(const QString &key) const { return editors.value(key); }

private:
    QHash<QString, QWidget *> editors;
    QHash<QString, QString> chosen; // the drop-downs' bound texts
};
