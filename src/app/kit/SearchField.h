#pragma once

#include <QLineEdit>

class QAction;
class QToolButton;

namespace Kit {

// The search box of lists: a search icon, the hint, and at its end a clear icon (shown
// only while it holds text) and, when asked, a microphone for a spoken query.
class SearchField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int fieldHeight = 42;

    explicit SearchField(const QString &hint = {}, QWidget *parent = nullptr);

    // The microphone at the end; a press emits voiceRequested().
    void setVoiceEnabled(bool enabled);
    bool isVoiceEnabled() const;
    void setClearable(bool clearable);

    // The buttons as a user presses them (null while hidden).
    QToolButton *clearButton() const;
    QToolButton *voiceButton() const;

signals:
    // The user asked to speak the query.
    void voiceRequested();
    // The clear icon emptied the field (textEdited("") has been emitted first).
    void cleared();

private:
    void syncClear();
    QToolButton *buttonOf(QAction *action) const;

    QAction *clearAct = nullptr;
    QAction *voiceAct = nullptr;
    bool clearable = true;
};

} // namespace Kit
