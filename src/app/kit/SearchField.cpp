/*
 * A line edit used as a search box: a muted search icon leads, a clear action trails and shows
 * only while the field is clearable and holds text, and a microphone action can be added before
 * the clear action. Pressing clear empties the field, emits textEdited("") and then cleared(), and
 * puts the focus back in the field. Visibility of the clear action is recomputed on every text
 * change. The buttons are found by looking up the child tool button that carries each action.
 */
#include "kit/SearchField.h"

#include "kit/Tone.h"
#include "theme/AppTheme.h"
#include "toolkit/Icons.h"

#include <QAction>
#include <QToolButton>

namespace Kit {

SearchField::SearchField(const QString &hint, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setProperty("dense", true);
    setFixedHeight(fieldHeight);
    addAction(Icons::icon(QStringLiteral("search"), QColor::fromRgba(AppTheme::textMuted), 18), QLineEdit::LeadingPosition);
    voiceAct = new QAction(Icons::icon(QStringLiteral("mic"), QColor::fromRgba(AppTheme::primary), 20),
                        QStringLiteral("Search by voice"), this);
    voiceAct->setToolTip(QStringLiteral("Search by voice"));
    connect(voiceAct, &QAction::triggered, this, &SearchField::voiceRequested);
    clearAct = new QAction(Icons::icon(QStringLiteral("clear"), QColor::fromRgba(AppTheme::textMuted), 18),
                        QStringLiteral("Clear"), this);
    clearAct->setToolTip(QStringLiteral("Clear"));
    // QLineEdit::clear() emits textChanged but not textEdited, so textEdited("") is emitted by
    // hand; listeners that react only to user edits still see the field emptied.
    connect(clearAct, &QAction::triggered, this, [this] {
        QLineEdit::clear();
        emit textEdited(QString());
        emit cleared();
        setFocus(Qt::OtherFocusReason);
    });
    addAction(clearAct, QLineEdit::TrailingPosition);
    // Runs on programmatic setText() too, so the clear icon tracks any change of text.
    connect(this, &QLineEdit::textChanged, this, [this] { syncClear(); });
    syncClear();
    repolish(this);
}

void SearchField::setVoiceEnabled(bool enabled)
{
    // An action the field holds is drawn even while hidden: it is added only when wanted.
    if (enabled == isVoiceEnabled())
        return;
    if (enabled) {
        // The clear action is taken off and added back after the microphone, so the two trailing
        // actions keep that order.
        removeAction(clearAct);
        addAction(voiceAct, QLineEdit::TrailingPosition);
        addAction(clearAct, QLineEdit::TrailingPosition);
        // A hidden action added again gets a shown button until the action changes.
        clearAct->setVisible(true);
        syncClear();
    } else {
        removeAction(voiceAct);
    }
}

// Whether the microphone is enabled is read from the field's actions, not kept in a flag.
bool SearchField::isVoiceEnabled() const { return actions().contains(voiceAct); }

void SearchField::setClearable(bool on)
{
    clearable = on;
    syncClear();
}

void SearchField::syncClear() { clearAct->setVisible(clearable && !text().isEmpty()); }

QToolButton *SearchField::buttonOf(QAction *action) const
{
    // A hidden action, or one not added, has no button to press, so callers get null.
    if (!action->isVisible() || !actions().contains(action))
        return nullptr;
    for (QToolButton *b : findChildren<QToolButton *>())
        if (b->defaultAction() == action)
            return b;
    return nullptr;
}

QToolButton *SearchField::clearButton() const { return buttonOf(clearAct); }

QToolButton *SearchField::voiceButton() const { return buttonOf(voiceAct); }

} // namespace Kit
