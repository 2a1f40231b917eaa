/*
 * Routes the host's dictation actions to editable text fields and types what the recogniser hears
 * into them. An application-wide event filter catches each DictationEvent, offers it to the
 * focused widget first, and otherwise starts or stops a run for that field. Start waits for the
 * recogniser to initialise and then listens; the run id it returns is the key that matches results
 * and status to this object. Each result replaces the span of text the run typed so far, tracked
 * by spanStart and typed, until finish resets all run state.
 */
#include "Dictation.h"

#include "engine/DictationEvent.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

Q_DECLARE_LOGGING_CATEGORY(lcSpeech)

Dictation::Dictation(SpeechRecognition *r, SpeechListenOptions o, QObject *parent) : QObject(parent), recognizer(r), options(std::move(o))
{
    // Connected only when a recogniser is given; the result signal's third argument is dropped.
    if (recognizer) {
        connect(recognizer, &SpeechRecognition::result, this, [this](quint64 id, const QString &words, bool) { onResult(id, words); });
        connect(recognizer, &SpeechRecognition::statusChanged, this, &Dictation::onStatus);
    }
    // The filter sees every event sent to any object of the application, so one instance serves
    // every field; with no application object no action ever arrives.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

Dictation::~Dictation()
{
    // Only a run of ours is stopped, so a run that another user of the recogniser started lives
    // on.
    if (run && recognizer && recognizer->currentRun() == run)
        recognizer->stop();
}

SpeechListenOptions Dictation::defaultOptions()
{
    // Longer than a search's run: dictated notes come in sentences.
    SpeechListenOptions o;
    // 30 s of listening in all, ending after 2 s of silence.
    o.listenForMs = 30000;
    o.pauseForMs = 2000;
    return o;
}

// Only the three Qt text editors qualify, and only when enabled and writable; any other widget, or
// null, gives false.
bool Dictation::canTakeDictation(const QObject *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->isEnabled() && !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return plain->isEnabled() && !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return rich->isEnabled() && !rich->isReadOnly();
    return false;
}

bool Dictation::eventFilter(QObject *watched, QEvent *event)
{
    // The resend below brings the same event back through this filter; while delivering is set it
    // passes untouched to the widget.
    if (event->type() != DictationEvent::eventType() || delivering)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !canTakeDictation(widget))
        return false;
    // A field with a dictation of its own takes the action first.
    const QPointer<QWidget> guard(widget);
    delivering = true;
    QCoreApplication::sendEvent(widget, event);
    delivering = false;
    if (event->isAccepted() || !guard)
        return true;
    // Start begins a run on this field; any other action stops.
    const auto action = static_cast<DictationEvent *>(event)->action();
    event->accept();
    if (action == DictationEvent::Action::Start)
        start(widget);
    else
        stop();
    return true;
}

void Dictation::start(QWidget *field)
{
    if (!recognizer)
        return;
    // A new start ends our running run and clears its span, so the new field's words never replace
    // text in the old one.
    if (run && recognizer->currentRun() == run)
        recognizer->stop();
    finish();
    target = field;
    // Pending lets stop() or a later start() cancel this start: the initialise callback below does
    // nothing once pending is false.
    pending = true;
    QPointer<Dictation> self(this);
    // The callback may come after this object is gone; the QPointer turns that into a return.
    recognizer->initialize([self](bool available) {
        if (!self || !self->pending)
            return;
        self->pending = false;
        if (!available || !self->target || !self->recognizer) {
            qCWarning(lcSpeech) << "Dictation: speech recognition is unavailable";
            self->finish();
            return;
        }
        // The run id is kept at once so results can be matched; the listen callback acts only on
        // failure.
        self->run = self->recognizer->listen(self->options, [self](bool started, const QString &error) {
            if (!self || started)
                return;
            qCWarning(lcSpeech).noquote() << "Dictation could not listen:" << error;
            self->finish();
        });
    });
}

void Dictation::stop()
{
    // A run of ours is ended through the recogniser, whose done status reaches onStatus and then
    // finish; with no run yet, finish resets the waiting start at once.
    pending = false;
    if (run && recognizer && recognizer->currentRun() == run)
        recognizer->stop();
    else if (!run)
        finish();
}

void Dictation::finish()
{
    // After this isActive() is false and the next put starts a fresh span.
    run = 0;
    pending = false;
    spanStart = -1;
    typed.clear();
    target = nullptr;
}

void Dictation::onStatus(quint64 id, const QString &status)
{
    // The run check keeps a status for id 0 from matching when no run is active.
    if (id == run && run && status == SpeechRecognition::statusDone)
        finish();
}

void Dictation::onResult(quint64 id, const QString &words)
{
    // Results of another client's run, or of an earlier run, are ignored.
    if (id != run || !run)
        return;
    // The field was destroyed: the run is stopped rather than typing into nothing.
    if (!target) {
        if (recognizer && recognizer->currentRun() == run)
            recognizer->stop();
        return;
    }
    put(words);
}

void Dictation::put(const QString &words)
{
    // The run's words so far are replaced, unless the user changed them meanwhile:
    // then the new words go in at the caret.
    auto textAround = [](const QString &all, int at, const QString &mine) {
        // True when mine still sits at position at; e.g. "Hi world", 3, "world" is true, but true
        // no longer once the user edited those letters.
        return at >= 0 && at + mine.size() <= all.size() && all.mid(at, mine.size()) == mine;
    };
    auto spaced = [](const QString &before) {
        // A blank goes before the words only after a non-space character: "Hi" gives " ", "Hi "
        // and "" give none.
        return (!before.isEmpty() && !before.back().isSpace()) ? QStringLiteral(" ") : QString();
    };

    if (auto *line = qobject_cast<QLineEdit *>(target.data())) {
        const QString all = line->text();
        // On the first result, or after the user changed the run's words, any selection is deleted
        // and the span restarts empty at the caret.
        if (spanStart < 0 || !textAround(all, spanStart, typed)) {
            if (line->hasSelectedText())
                line->del();
            spanStart = line->cursorPosition();
            typed.clear();
        }
        const QString before = line->text().left(spanStart);
        // An empty result makes next empty, so the run's earlier words are removed.
        const QString next = words.isEmpty() ? QString() : spaced(before) + words;
        // Selecting the old span makes insert replace it: with spanStart 3 and typed " hello" (6),
        // letters 3..8 become " hello there".
        line->setSelection(spanStart, int(typed.size()));
        line->insert(next);
        typed = next;
        return;
    }
    QTextDocument *document = nullptr;
    QTextCursor caret;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(target.data())) {
        document = plain->document();
        caret = plain->textCursor();
    } else if (auto *rich = qobject_cast<QTextEdit *>(target.data())) {
        document = rich->document();
        caret = rich->textCursor();
    }
    if (!document)
        return;
    const QString all = document->toPlainText();
    if (spanStart < 0 || !textAround(all, spanStart, typed)) {
        // Same restart as for a line edit, through the widget's own cursor.
        caret.removeSelectedText();
        spanStart = caret.position();
        typed.clear();
    }
    QTextCursor span(document);
    span.setPosition(spanStart);
    const QString before = document->toPlainText().left(spanStart);
    // The span covers the run's previous words, from spanStart for typed.size() characters.
    span.setPosition(spanStart + int(typed.size()), QTextCursor::KeepAnchor);
    const QString next = words.isEmpty() ? QString() : spaced(before) + words;
    span.insertText(next);
    typed = next;
    // After insertText the span cursor sits at the end of the new words, so the caret follows the
    // dictation.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(target.data()))
        plain->setTextCursor(span);
    else if (auto *rich = qobject_cast<QTextEdit *>(target.data()))
        rich->setTextCursor(span);
}
