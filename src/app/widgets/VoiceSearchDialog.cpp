/*
 * Runs a voice-or-typing patient search as a dialog in the overlay host. The constructor builds
 * the controls and starts checkPermissionsAndInitialize, which asks the microphone permission
 * service, then either initializes the plug-in recogniser and starts a listening session or falls
 * back to typing and the system dictation. Recogniser results, statuses and errors arrive tagged
 * with a run id and are acted on only for the run this dialog started; text in the field, heard or
 * typed, arms a debounce timer that calls submitSearch. The flags listening, checking, submitting
 * and statusError hold the state, and rebuild redraws every control from them. release, reached
 * from each close path and the destructor, sets closed once and detaches the dialog from the
 * recogniser, the application and the field. A separate PatientVocabularyFeed keeps the recogniser
 * prepared with the clinic's patient names and mobile numbers.
 */
#include "widgets/VoiceSearchDialog.h"

#include "AppContext.h"
#include "engine/PluginRegistry.h"
#include "kit/Controls.h"
#include "kit/Notice.h"
#include "kit/Button.h"
#include "kit/Text.h"
#include "models/DisplayText.h"
#include "platform/PlatformPlugins.h"
#include "providers/ClinicProvider.h"
#include "services/MicrophonePermissionService.h"
#include "theme/AppTheme.h"
#include "toolkit/Animations.h"
#include "toolkit/Icons.h"
#include "toolkit/OverlayHost.h"
#include "toolkit/Spinner.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include "LogCategory.h"
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <coroutine>
#include <memory>

HALVENOR_LOG_CATEGORY(lcVoiceSearch, "halvenor.widgets.voicesearch")

namespace {

// Status-line texts; each state change sets statusLine to one of these and rebuild shows it.
const QString textConnecting = QStringLiteral("Connecting to microphone...");
const QString textTypeInstead = QStringLiteral("Tap mic to speak patient name, or type below.");
const QString textCheckFailed = QStringLiteral("Tap mic or type patient name below.");
const QString textInitFailed = QStringLiteral("Tap mic to speak or type patient name below.");
const QString textListening = QStringLiteral("Listening... Speak patient name");
const QString textListenFailed = QStringLiteral("Tap mic to speak again.");
const QString textNoSpeech = QStringLiteral("No speech detected. Tap mic to try again.");
const QString textSpeakAgain = QStringLiteral("Tap mic to speak again, or type below.");
const QString textCaptured = QStringLiteral("Captured! Tap Search to proceed.");
const QString textStopped = QStringLiteral("Listening stopped. Tap mic to speak again.");
const QString textDictating = QStringLiteral("Listening... Speak patient name now!");
const QString textCleared = QStringLiteral("Tap mic or type to search.");
const QString textEmptyQuery = QStringLiteral("Please enter or speak a patient name to search.");
// How long the empty-query snack bar stays, in milliseconds.
constexpr int emptyQuerySnackMs = 2000;

// Every line carries the class prefix and goes to the voice-search category at debug level.
void log(const QString &line)
{
    qCDebug(lcVoiceSearch).noquote() << QStringLiteral("[VoiceSearchDialog] ") + line;
}

// A recogniser call whose answer comes through a callback, awaited. The recogniser never
// answers inside the call, so the coroutine is always suspended first.
template<typename Result>
class CallbackCall
{
public:
    using Reply = std::function<void(Result)>;
    using Start = std::function<void(Reply)>;
    explicit CallbackCall(Start start) : start(std::move(start)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The reply holds its own reference to the state, so storing the result never depends on
        // the awaiter's lifetime; the done flag lets only the first reply count, so a second call
        // neither overwrites the value nor resumes the coroutine twice.
        auto box = state;
        start([box, waiting](Result r) {
            if (box->done)
                return;
            box->done = true;
            box->value = std::move(r);
            waiting.resume();
        });
    }
    // Moves the stored result out; Result must be default-constructible because the state holds a
    // value before any reply arrives.
    Result await_resume() { return std::move(state->value); }

private:
    struct State
    {
        bool done = false;
        Result value{};
    };
    Start start;
    std::shared_ptr<State> state = std::make_shared<State>();
};

// What a listen call reports: whether the recogniser started and, if it did not, its error text.
struct ListenAnswer
{
    bool started = false;
    QString error;
};

// The recogniser listens first for the names and mobile numbers of the patients the clinic
// state holds, and for other numbers said digit by digit (a UHID's); other speech it hears
// as it is. With no patients held it still listens for numbers.
std::shared_ptr<const SpeechVocabulary> patientVocabulary(const QList<PatientPtr> &patients)
{
    // Null patients are skipped; each name goes to phrases and only non-empty mobiles to numbers,
    // so three patients with one mobile give three phrases and one number.
    auto vocabulary = std::make_shared<SpeechVocabulary>();
    vocabulary->phrases.reserve(patients.size());
    vocabulary->numbers.reserve(patients.size());
    for (const PatientPtr &p : patients) {
        if (!p)
            continue;
        vocabulary->phrases << p->name;
        if (!p->mobile.isEmpty())
            vocabulary->numbers << p->mobile;
    }
    return vocabulary;
}

std::shared_ptr<const SpeechVocabulary> patientVocabulary(AppContext *ctx)
{
    // Without a context or a clinic the vocabulary is empty rather than null.
    if (ctx && ctx->clinic())
        return patientVocabulary(ctx->clinic()->patients());
    return std::make_shared<SpeechVocabulary>();
}

// Follows one clinic state's patient list for the recogniser (see followPatients).
class PatientVocabularyFeed : public QObject
{
public:
    // Parented to the clinic, so the feed lives exactly as long as that clinic object and needs no
    // other owner. The list is checked at once, so one already loaded is handed over settleMs
    // later.
    PatientVocabularyFeed(AppContext *ctx, ClinicProvider *clinic, int settleMs) : QObject(clinic), ctx(ctx), clinic(clinic)
    {
        settle.setSingleShot(true);
        settle.setInterval(settleMs);
        connect(&settle, &QTimer::timeout, this, &PatientVocabularyFeed::handOver);
        connect(clinic, &ClinicProvider::changed, this, &PatientVocabularyFeed::noticeChange);
        noticeChange();
    }

private:
    // A refresh that kept its lists keeps the same list; any other change makes a new one.
    void noticeChange()
    {
        const QList<PatientPtr> &patients = clinic->patients();
        // Change is detected by the list's data pointer and size: a QList that was shared but not
        // rewritten keeps its data pointer, so an unchanged list starts no timer. An empty list is
        // never handed over.
        if (patients.isEmpty() || (patients.constData() == handedData && patients.size() == handedSize))
            return;
        handedData = patients.constData();
        handedSize = patients.size();
        // Restarting the single-shot timer on each new list means a burst of changes hands over
        // once, settleMs after the last of them.
        settle.start();
    }

    // The recogniser as the plug-ins hold it now (none: nothing to make ready).
    void handOver()
    {
        // ctx is a QPointer, so a destroyed context just ends the handover.
        if (!ctx || !ctx->plugins())
            return;
        // The list is read again here, so the recogniser gets it as it stands when the timer
        // fires, not when the change was noticed.
        if (auto *speech = ctx->plugins()->get<SpeechRecognition>(PluginNames::speechRecognition))
            speech->prepare(patientVocabulary(clinic->patients()));
    }

    QPointer<AppContext> ctx;
    ClinicProvider *clinic;
    QTimer settle;
    const PatientPtr *handedData = nullptr;
    // -1 never equals a real size, so the first non-empty list always counts as new.
    qsizetype handedSize = -1;
};

} // namespace

void VoiceSearchDialog::followPatients(AppContext *ctx, ClinicProvider *clinic, int settleMs)
{
    // The feed owns itself through its clinic parent; with a null argument nothing is created.
    if (ctx && clinic)
        new PatientVocabularyFeed(ctx, clinic, settleMs);
}

// The small tinted square with the microphone at the head of the dialog.
class IconSquare : public QWidget
{
public:
    explicit IconSquare(QWidget *parent) : QWidget(parent) { setFixedSize(40, 40); }
    void setColor(const QColor &c)
    {
        color = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = color;
        // The tint is the current colour at low alpha, so the square follows rebuild's red or
        // green choice.
        fill.setAlpha(28);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect(), 10, 10);
        Icons::paint(&p, QStringLiteral("mic"), QRectF(10, 10, 20, 20), color);
    }

private:
    QColor color = AppTheme::color(AppTheme::primary);
};

// The round microphone: a spinner while the check runs; red, filled and pulsing while
// listening; green and still otherwise. It is one button (click, Enter, Space).
class MicCircle : public QAbstractButton
{
public:
    static constexpr int diameter = 86;
    static constexpr qreal pulseScale = 1.18;

    MicCircle(const VoiceSearchDialog::Timings &t, QWidget *parent) : QAbstractButton(parent), timings(t)
    {
        // Room for the pulse, so it never pushes the lines around it.
        const int edge = int(diameter * pulseScale) + 4;
        // e.g. 86 x 1.18 = 101.48, cut to 101, plus 4 gives a 105 px square.
        setFixedSize(edge, edge);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Microphone"));
        spinner = new Spinner(AppTheme::color(AppTheme::primary), 32, 3, this);
        // Centred: (105 - 32) / 2 = 36 px from each edge.
        spinner->move((edge - 32) / 2, (edge - 32) / 2);
    }

    void setState(bool checking, bool listening)
    {
        spinner->setVisible(checking);
        const QColor target = AppTheme::color(listening ? AppTheme::error : AppTheme::primary);
        filled = listening;
        // A new fade starts only when the target changes, and it starts from the colour shown at
        // that moment, so a reversal mid-fade continues from the half-blended colour.
        if (target != toColor) {
            fromColor = shownColor;
            toColor = target;
            if (colourAnimation)
                colourAnimation->stop();
            // With no duration, or with animations off, the colour jumps at once.
            if (timings.colourMs <= 0 || Animations::isInstant()) {
                shownColor = target;
                update();
                return;
            }
            // Each RGB channel is blended linearly by t from 0 to 1; alpha stays opaque here
            // because paintEvent sets its own alphas.
            colourAnimation = Animations::run(this, timings.colourMs, QEasingCurve::Linear, [this](qreal t) {
                shownColor = QColor::fromRgbF(fromColor.redF() + (toColor.redF() - fromColor.redF()) * t,
                                              fromColor.greenF() + (toColor.greenF() - fromColor.greenF()) * t,
                                              fromColor.blueF() + (toColor.blueF() - fromColor.blueF()) * t);
                update();
            });
        }
        update();
    }

    void startPulse()
    {
        // Starting twice does nothing, and with animations off no pulse is created at all, so
        // isPulsing stays false.
        if (pulse || Animations::isInstant())
            return;
        // One cycle out and back, eased each way, repeated until stopped.
        pulse = new QVariantAnimation(this);
        // The value runs 0 to 1 over two pulseMs; the first half grows and the second shrinks: t =
        // 0.25 and t = 0.75 both give way = 0.5, and the scale peaks at 1.18 when t = 0.5.
        pulse->setDuration(2 * timings.pulseMs);
        pulse->setStartValue(0.0);
        pulse->setEndValue(1.0);
        pulse->setLoopCount(-1);
        const QEasingCurve curve(QEasingCurve::InOutQuad);
        connect(pulse, &QVariantAnimation::valueChanged, this, [this, curve](const QVariant &v) {
            const qreal t = v.toReal();
            const qreal way = t < 0.5 ? t * 2 : (1 - t) * 2;
            scale = 1.0 + (pulseScale - 1.0) * curve.valueForProgress(way);
            update();
        });
        pulse->start();
    }

    void stopPulse()
    {
        if (pulse) {
            pulse->stop();
            pulse->deleteLater();
            pulse = nullptr;
        }
        // The scale returns to 1 even when no pulse was running.
        scale = 1.0;
        update();
    }

    bool isPulsing() const { return pulse != nullptr; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // The radius follows the pulse: at scale 1.18 the circle reaches 50.74 px, within the 52.5
        // px half-width the constructor reserved.
        const qreal r = diameter / 2.0 * scale;
        QColor fill = shownColor;
        fill.setAlpha(filled ? 40 : 26);
        QColor ring = shownColor;
        ring.setAlpha(90);
        p.setPen(QPen(ring, 2));
        p.setBrush(fill);
        p.drawEllipse(centre, r, r);
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::color(AppTheme::focusRing), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, r + 3, r + 3);
        }
        // While checking, the spinner takes the icon's place.
        if (!spinner->isVisible()) {
            const qreal icon = 38 * scale;
            Icons::paint(&p, filled ? QStringLiteral("mic") : QStringLiteral("mic_none"),
                         QRectF(centre.x() - icon / 2, centre.y() - icon / 2, icon, icon), shownColor);
        }
    }

private:
    VoiceSearchDialog::Timings timings;
    Spinner *spinner = nullptr;
    QPointer<QVariantAnimation> colourAnimation;
    QVariantAnimation *pulse = nullptr;
    QColor fromColor = AppTheme::color(AppTheme::primary);
    QColor toColor = AppTheme::color(AppTheme::primary);
    QColor shownColor = AppTheme::color(AppTheme::primary);
    bool filled = false;
    qreal scale = 1.0;
};

// The query field's frame: its border says listening (red), holding text (green) or neither.
class FieldFrame : public Kit::Card
{
public:
    explicit FieldFrame(QWidget *parent) : Kit::Card(parent, 0) {}
    // Only the border colour varies; the fill stays white and the width 1.5.
    void setBorder(QRgb c) { setColors(Qt::white, AppTheme::color(c), 1.5); }
};

VoiceSearchDialog::VoiceSearchDialog(AppContext *context, OnSearch search_, Timings t, QWidget *parent)
    : Kit::Card(parent, 24), ctx(context), onSearch(std::move(search_)), timings(t), statusLine(textConnecting)
{
    setObjectName(QStringLiteral("voiceSearchDialog"));
    // 450 px where there is room; narrower windows get a narrower dialog.
    setMaximumWidth(dialogWidth);
    // Closing the widget does not delete it; release does the cleanup.
    setAttribute(Qt::WA_DeleteOnClose, false);
    column()->setSpacing(14);

    buildTitle();
    buildMicrophone();
    buildField();
#ifdef Q_OS_MACOS
    buildDictationHint();
#endif
    buildButtons();
    connectControls();

    // One rebuild before the permission check puts every control in a consistent first state.
    rebuild();
    // The returned QCoro task is dropped: it starts at once, runs to its first suspension and
    // continues on its own.
    checkPermissionsAndInitialize();
}

void VoiceSearchDialog::buildTitle()
{
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleIcon = new IconSquare(this);
    titleRow->addWidget(titleIcon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new Kit::Text(QStringLiteral("Voice Search"), AppTheme::dialogTitle, this));
    subtitle = new Kit::Text(QStringLiteral("Speak or type patient name / mobile"), AppTheme::smallBody, Kit::Tone::Muted, this);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    closeIcon = new QToolButton(this);
    closeIcon->setIcon(Icons::icon(QStringLiteral("close"), AppTheme::color(AppTheme::textMuted), 20));
    closeIcon->setIconSize(QSize(20, 20));
    closeIcon->setToolTip(QStringLiteral("Close"));
    closeIcon->setAccessibleName(QStringLiteral("Close"));
    closeIcon->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(closeIcon, 0, Qt::AlignTop);
    column()->addLayout(titleRow);
}

// The "Microphone Ready" chip, the microphone and the status line under it.
void VoiceSearchDialog::buildMicrophone()
{
    auto *chip = new Kit::Card(this, 0);
    chip->setTone(Kit::Tone::Success);
    chip->setPadding(10, 4);
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    auto *tick = new Kit::Glyph(QStringLiteral("check_circle"), AppTheme::color(AppTheme::primaryDark), 14, chip);
    chipRow->addWidget(tick);
    chipRow->addWidget(new Kit::Text(QStringLiteral("Microphone Ready"), AppTheme::smallStrong, Kit::Tone::Success, chip));
    chip->column()->addLayout(chipRow);
    column()->addWidget(chip, 0, Qt::AlignHCenter);

    mic = new MicCircle(timings, this);
    column()->addWidget(mic, 0, Qt::AlignHCenter);

    status = new Kit::Text(statusLine, AppTheme::label, Kit::Tone::Primary, this);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    column()->addWidget(status);
}

// The query field in its frame, with the clear icon after it.
void VoiceSearchDialog::buildField()
{
    fieldFrame = new FieldFrame(this);
    fieldFrame->setPadding(8, 2);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    field = new QLineEdit(fieldFrame);
    field->setProperty("bare", true);
    field->setPlaceholderText(QStringLiteral("Search patient name or mobile..."));
    field->setAccessibleName(QStringLiteral("Patient name or mobile"));
    field->setMinimumHeight(40);
    // Kept so rebuild can swap the leading icon between search and microphone.
    leadingIcon = field->addAction(Icons::icon(QStringLiteral("search"), AppTheme::color(AppTheme::textMuted), 20),
                                   QLineEdit::LeadingPosition);
    fieldRow->addWidget(field, 1);
    clear = new QToolButton(fieldFrame);
    clear->setIcon(Icons::icon(QStringLiteral("clear"), AppTheme::color(AppTheme::textMuted), 18));
    clear->setIconSize(QSize(18, 18));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setAccessibleName(QStringLiteral("Clear"));
    clear->setCursor(Qt::PointingHandCursor);
    // Hidden until the field has text; rebuild toggles it.
    clear->hide();
    fieldRow->addWidget(clear);
    fieldFrame->column()->addLayout(fieldRow);
    column()->addWidget(fieldFrame);
}

#ifdef Q_OS_MACOS
// The system dictation's own shortcut exists only there.
void VoiceSearchDialog::buildDictationHint()
{
    hint = new QWidget(this);
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(6);
    auto *keyboard = new Kit::Glyph(QStringLiteral("keyboard"), AppTheme::color(AppTheme::textMuted), 14, hint);
    hintRow->addWidget(keyboard);
    hintRow->addWidget(new Kit::Text(QStringLiteral("Mac shortcut: Press Fn twice (or Globe key) to dictate"), AppTheme::captionBody, hint), 1);
    column()->addWidget(hint);
}
#endif

void VoiceSearchDialog::buildButtons()
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel = new Kit::Button(QStringLiteral("Cancel"), Kit::Button::Variant::Outlined, Kit::Button::ButtonTone::Neutral, this);
    search = new Kit::Button(QStringLiteral("Search"), Kit::Button::Variant::Filled, this);
    search->setIconName(QStringLiteral("search"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(search, 1);
    column()->addSpacing(4);
    column()->addLayout(buttons);
}

void VoiceSearchDialog::connectControls()
{
    // The countdown submits only if the dialog is still open, the trimmed text is non-empty and no
    // search is already running.
    debounce = new QTimer(this);
    debounce->setSingleShot(true);
    debounce->setTimerType(Qt::PreciseTimer);
    connect(debounce, &QTimer::timeout, this, [this] {
        if (isShownNow() && !field->text().trimmed().isEmpty() && !submitting)
            submitSearch();
    });

    connect(field, &QLineEdit::textChanged, this, &VoiceSearchDialog::onTextChanged);
    // Cursor and selection moves restart the countdown too, so editing without typing still delays
    // the automatic search.
    connect(field, &QLineEdit::cursorPositionChanged, this, &VoiceSearchDialog::onTextChanged);
    connect(field, &QLineEdit::selectionChanged, this, &VoiceSearchDialog::onTextChanged);
    connect(field, &QLineEdit::returnPressed, this, &VoiceSearchDialog::submitSearch);
    OverlayHost::keepOwnEnter(field);
    connect(clear, &QToolButton::clicked, this, [this] {
        // The timer is stopped first; clear() then emits textChanged, which stops it again for the
        // empty text before the cleared status is shown.
        debounce->stop();
        field->clear();
        statusLine = textCleared;
        rebuild();
    });
    connect(mic, &QAbstractButton::clicked, this, [this] { handleMicTap(); });
    connect(search, &QPushButton::clicked, this, [this] {
        // The same guard as the countdown, so a click during a running search does nothing.
        if (!field->text().trimmed().isEmpty() && !submitting)
            submitSearch();
    });
    connect(cancel, &QPushButton::clicked, this, &VoiceSearchDialog::closeFromUser);
    connect(closeIcon, &QToolButton::clicked, this, &VoiceSearchDialog::closeFromUser);
    // The current state is remembered so onApplicationState can tell a return to the foreground
    // from a repeated Active.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        lastAppState = app->applicationState();
        connect(app, &QGuiApplication::applicationStateChanged, this, &VoiceSearchDialog::onApplicationState);
    }
    // Closing in whatever way (Cancel, the barrier, Escape, the page going) releases the dialog.
    if (ctx && ctx->overlays())
        connect(ctx->overlays(), &OverlayHost::closed, this, [this](QWidget *content) {
            // Only the close of this dialog's own overlay counts.
            if (content == this)
                release();
        });
}

// release runs once, so a close followed by destruction cleans up a single time.
VoiceSearchDialog::~VoiceSearchDialog() { release(); }

VoiceSearchDialog *VoiceSearchDialog::open(AppContext *ctx, OnSearch onSearch, Timings timings)
{
    if (!ctx || !ctx->overlays())
        return nullptr;
    auto *dialog = new VoiceSearchDialog(ctx, std::move(onSearch), timings);
    // The overlay opens at once; nobody waits for its result.
    auto shown = ctx->overlays()->showDialog<bool>(dialog);
    Q_UNUSED(shown);
    // The microphone is the dialog's first control; the field takes the focus when typing is chosen.
    dialog->mic->setFocus();
    return dialog;
}

QAbstractButton *VoiceSearchDialog::micButton() const { return mic; }

QSize VoiceSearchDialog::sizeHint() const { return {dialogWidth, Kit::Card::sizeHint().height()}; }

// True while an automatic submit is counting down.
bool VoiceSearchDialog::isAutoSubmitPending() const { return debounce->isActive(); }

QString VoiceSearchDialog::subtitleText() const { return subtitle->text(); }

QString VoiceSearchDialog::chooseLocale(const QList<SpeechLocale> &locales)
{
    for (const SpeechLocale &l : locales) {
        // The first locale whose id contains "in" or whose name contains "india", ignoring case,
        // wins; none gives an empty id, which is passed on as it is in the listen options.
        if (l.localeId.toLower().contains(QLatin1String("in")) || l.name.toLower().contains(QLatin1String("india")))
            return l.localeId;
    }
    return {};
}

// Open means release has not run yet.
bool VoiceSearchDialog::isShownNow() const { return !closed; }

MicrophonePermissionService *VoiceSearchDialog::permissions() const { return ctx ? ctx->microphonePermissions() : nullptr; }

// The recogniser is shared; its current run id tells whether its active session is the one this
// dialog started.
bool VoiceSearchDialog::ownsCurrentRun() const { return speech && run && speech->currentRun() == run; }

// Every visible control is recomputed from the flags alone, so any handler can change flags and
// call this. Listening beats text for the field border (red), text gives green, otherwise the
// plain border; Search is enabled only with text and no search running.
void VoiceSearchDialog::rebuild()
{
    const bool hasText = !field->text().trimmed().isEmpty();
    titleIcon->setColor(AppTheme::color(listening ? AppTheme::error : AppTheme::primary));
    subtitle->setText(listening ? QStringLiteral("Listening to your voice...") : QStringLiteral("Speak or type patient name / mobile"));
    if (listening)
        subtitle->setTone(Kit::Tone::Error);
    else
        subtitle->setTone(Kit::Tone::Muted);
    mic->setState(checking, listening);
    status->setText(statusLine);
    // An error tone wins over listening; listening sets an explicit danger colour instead of a
    // tone, and the other two cases pass an empty colour before setting their tone.
    if (statusError) {
        status->setColor({});
        status->setTone(Kit::Tone::Error);
    } else if (listening) {
        status->setColor(AppTheme::color(AppTheme::danger));
    } else {
        status->setColor({});
        status->setTone(Kit::Tone::Primary);
    }
    field->setPlaceholderText(listening ? QStringLiteral("Listening...") : QStringLiteral("Search patient name or mobile..."));
    leadingIcon->setIcon(listening ? Icons::icon(QStringLiteral("mic"), AppTheme::color(AppTheme::error), 20)
                                   : Icons::icon(QStringLiteral("search"), AppTheme::color(AppTheme::textMuted), 20));
    fieldFrame->setBorder(listening ? AppTheme::error : hasText ? AppTheme::primary : AppTheme::border);
    clear->setVisible(hasText);
    search->setButtonTone(hasText ? Kit::Button::ButtonTone::Primary : Kit::Button::ButtonTone::Neutral);
    search->setEnabled(hasText && !submitting);
    search->setLabel(submitting ? QStringLiteral("Searching...") : QStringLiteral("Search"));
    search->setIconName(submitting ? QString() : QStringLiteral("search"));
}

void VoiceSearchDialog::startPulse() { mic->startPulse(); }
void VoiceSearchDialog::stopPulse() { mic->stopPulse(); }

QCoro::Task<> VoiceSearchDialog::checkPermissionsAndInitialize()
{
    // Each await below can outlast the dialog, so self is checked after every one before members
    // are touched.
    QPointer<VoiceSearchDialog> self(this);
    if (!isShownNow() || !permissions())
        co_return;
    checking = true;
    statusLine = textConnecting;
    rebuild();
    try {
        auto askDetails = permissions()->checkDetailedPermissions();
        const QVariantMap details = co_await std::move(askDetails);
        if (!self)
            co_return;
        // Access is requested only when the detailed check did not report the microphone as
        // exactly true; the request's answer is not read, because canUseSpeechRecognizer below
        // decides.
        if (details.value(QStringLiteral("microphone")) != QVariant(true) && permissions()) {
            auto request = permissions()->requestMicrophoneAccess();
            co_await std::move(request);
            if (!self)
                co_return;
        }
        if (!permissions())
            co_return;
        auto askCanUse = permissions()->canUseSpeechRecognizer();
        const bool canUse = co_await std::move(askCanUse);
        if (!self)
            co_return;
        // The answer picks the path for the rest of the dialog: handleMicTap branches on it too.
        canUseRecognizer = canUse;
        if (!isShownNow())
            co_return;
        checking = false;
        rebuild();
        if (canUseRecognizer) {
            auto start = initializeAndStartSpeech();
            co_await std::move(start);
            co_return;
        }
        listening = false;
        statusError = false;
        statusLine = textTypeInstead;
        rebuild();
        // Focus moves to the field after focusDelayMs, and only if the dialog is still open then.
        QTimer::singleShot(timings.focusDelayMs, this, [this] {
            if (isShownNow())
                field->setFocus();
        });
    } catch (const std::exception &e) {
        log(QStringLiteral("Permission check error: ") + QString::fromUtf8(e.what()));
        if (self && isShownNow()) {
            checking = false;
            statusLine = textCheckFailed;
            rebuild();
        }
    }
}

QCoro::Task<> VoiceSearchDialog::initializeAndStartSpeech()
{
    QPointer<VoiceSearchDialog> self(this);
    if (!permissions())
        co_return;
    try {
        auto askCanUse = permissions()->canUseSpeechRecognizer();
        const bool canUse = co_await std::move(askCanUse);
        // initializing blocks a second initialization running at the same time, e.g. a mic tap
        // while the permission check's initialization is still awaiting the recogniser.
        if (!self || !canUse || initializing)
            co_return;
        initializing = true;
        if (!speech && ctx && ctx->plugins())
            speech = ctx->plugins()->get<SpeechRecognition>(PluginNames::speechRecognition);
        // The signals are connected once per dialog, however many initializations run.
        if (speech && !speechConnected) {
            speechConnected = true;
            connect(speech, &SpeechRecognition::result, this, &VoiceSearchDialog::onResult);
            connect(speech, &SpeechRecognition::statusChanged, this, &VoiceSearchDialog::onStatus);
            connect(speech, &SpeechRecognition::error, this, &VoiceSearchDialog::onError);
        }
        if (!speechReady) {
            bool ready = false;
            if (speech) {
                QPointer<SpeechRecognition> service = speech;
                // The service is held by QPointer, so a recogniser destroyed before the call runs
                // answers false instead of being called.
                CallbackCall<bool> init([service](CallbackCall<bool>::Reply reply) {
                    if (service)
                        service->initialize(std::move(reply));
                    else
                        reply(false);
                });
                ready = co_await init;
                if (!self)
                    co_return;
            } else {
                log(QStringLiteral("Speech initialize err: no speech recognition service"));
            }
            speechReady = ready;
            // A failed initialization leaves speechReady false, so the next tap tries again.
            if (ready && speech)
                locale = chooseLocale(speech->locales());
        }
        // Cleared before listening starts, so startListeningSession's fallback into this method is
        // not blocked.
        initializing = false;
        if (speechReady && isShownNow()) {
            statusError = false;
            rebuild();
            auto listen = startListeningSession();
            co_await std::move(listen);
        }
    } catch (const std::exception &e) {
        log(QString::fromUtf8(e.what()));
        if (self && isShownNow()) {
            initializing = false;
            listening = false;
            statusLine = textInitFailed;
            rebuild();
        }
    }
}

QCoro::Task<> VoiceSearchDialog::startListeningSession()
{
    QPointer<VoiceSearchDialog> self(this);
    // Without a ready recogniser this falls back to initialization, which calls back here once it
    // is ready.
    if (!speech || !speechReady) {
        auto init = initializeAndStartSpeech();
        co_await std::move(init);
        co_return;
    }
    if (isShownNow()) {
        listening = true;
        statusError = false;
        statusLine = textListening;
        startPulse();
        rebuild();
    }
    SpeechListenOptions options;
    options.partialResults = true;
    // Listens up to 10 seconds and ends after a 1.4 second pause; partial results fill the field
    // as the words arrive.
    options.listenForMs = 10000;
    options.pauseForMs = 1400;
    options.localeId = locale;
    options.vocabulary = patientVocabulary(ctx);
    QPointer<SpeechRecognition> service = speech;
    CallbackCall<ListenAnswer> listen([this, service, options](CallbackCall<ListenAnswer>::Reply reply) {
        if (!service) {
            reply(ListenAnswer{false, QStringLiteral("no speech recognition service")});
            return;
        }
        // run takes the id listen returns; results, statuses and errors tagged with any other id
        // are ignored.
        run = service->listen(options, [reply](bool started, const QString &error) { reply(ListenAnswer{started, error}); });
    });
    const ListenAnswer answer = co_await listen;
    // A started session reports through onResult, onStatus and onError, so only a failure to start
    // is handled here.
    if (!self || answer.started)
        co_return;
    log(QStringLiteral("Speech listen error: ") + answer.error);
    if (isShownNow()) {
        listening = false;
        statusError = true;
        statusLine = textListenFailed;
        stopPulse();
        rebuild();
    }
}

QCoro::Task<> VoiceSearchDialog::stopListeningSession()
{
    QPointer<VoiceSearchDialog> self(this);
    // Only this dialog's own run: the recogniser may be typing into another field.
    if (ownsCurrentRun()) {
        QPointer<SpeechRecognition> service = speech;
        CallbackCall<bool> stop([service](CallbackCall<bool>::Reply reply) {
            if (service)
                service->stop([reply] { reply(true); });
            else
                reply(true);
        });
        co_await stop;
        if (!self)
            co_return;
    }
    // Dictation is stopped in every case, since the fallback path may have started it.
    if (permissions()) {
        auto stopDictation = permissions()->stopDictation();
        co_await std::move(stopDictation);
    }
    if (self && isShownNow()) {
        listening = false;
        stopPulse();
        rebuild();
    }
}

QCoro::Task<> VoiceSearchDialog::handleMicTap()
{
    QPointer<VoiceSearchDialog> self(this);
    // While listening, a tap with text submits it at once and a tap without text stops listening.
    if (listening) {
        if (!field->text().trimmed().isEmpty()) {
            submitSearch();
        } else {
            auto stop = stopListeningSession();
            co_await std::move(stop);
        }
        co_return;
    }
    // With the recogniser usable, a tap listens again or first initializes it.
    if (canUseRecognizer) {
        if (speechReady) {
            auto listen = startListeningSession();
            co_await std::move(listen);
        } else {
            auto init = initializeAndStartSpeech();
            co_await std::move(init);
        }
        co_return;
    }
    // The system dictation types into the focused field; the pause in its changes submits.
    if (isShownNow()) {
        listening = true;
        statusError = false;
        statusLine = textDictating;
        startPulse();
        field->setFocus();
        rebuild();
    }
    if (permissions()) {
        auto dictate = permissions()->startDictation();
        co_await std::move(dictate);
    }
}

void VoiceSearchDialog::onResult(quint64 id, const QString &words, bool isFinal)
{
    if (id != run || !isShownNow())
        return;
    // Whitespace is collapsed and the words cut to maxWords: with a limit of 3, "ravi kumar s one"
    // becomes "ravi kumar s".
    QStringList parts = words.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() > maxWords)
        parts = parts.mid(0, maxWords);
    const QString text = parts.join(QLatin1Char(' '));
    statusError = false;
    // setText emits textChanged, so each partial result also restarts the countdown through
    // onTextChanged.
    field->setText(text);
    field->setCursorPosition(int(text.size()));
    rebuild();
    // A final, non-empty result submits at once instead of waiting for the countdown.
    if (isFinal && !text.isEmpty()) {
        debounce->stop();
        submitSearch();
    }
}

bool VoiceSearchDialog::heardNow(quint64 id, const QString &logLine)
{
    // A late word of an earlier run is not even logged; one that comes after closing is not shown.
    if (id != run)
        return false;
    log(logLine);
    return isShownNow();
}

void VoiceSearchDialog::onStatus(quint64 id, const QString &value)
{
    if (!heardNow(id, QStringLiteral("Speech status: ") + value))
        return;
    // Other status values are logged but change nothing.
    if (value == SpeechRecognition::statusListening) {
        listening = true;
        statusLine = textListening;
        startPulse();
        rebuild();
    } else if (value == SpeechRecognition::statusDone || value == SpeechRecognition::statusNotListening) {
        listening = false;
        // When listening ends, the status says whether anything was captured.
        statusLine = field->text().trimmed().isEmpty() ? textStopped : textCaptured;
        stopPulse();
        rebuild();
    }
}

void VoiceSearchDialog::onError(quint64 id, const QString &message)
{
    if (!heardNow(id, QStringLiteral("Speech error: ") + message))
        return;
    listening = false;
    stopPulse();
    // A timeout or no match means nothing was heard; any other error asks to try again.
    statusLine = (message == SpeechRecognition::errorSpeechTimeout || message == SpeechRecognition::errorNoMatch) ? textNoSpeech
                                                                                                                  : textSpeakAgain;
    rebuild();
}

void VoiceSearchDialog::onTextChanged()
{
    const QString text = field->text().trimmed();
    // Non-empty text restarts the countdown, and the status quotes the text, isolated for display.
    if (!text.isEmpty() && !submitting) {
        debounce->stop();
        if (isShownNow()) {
            statusError = false;
            statusLine = QStringLiteral("Captured \"") + DisplayText::isolated(text) + QStringLiteral("\" \u2014 Searching automatically...");
            rebuild();
        }
        debounce->start(timings.debounceMs);
    } else {
        debounce->stop();
        if (isShownNow())
            rebuild();
    }
}

void VoiceSearchDialog::submitSearch()
{
    if (submitting)
        return;
    submitting = true;
    debounce->stop();
    // Listening stops before the callback runs; the task is not awaited, so the callback does not
    // wait for the recogniser to stop.
    stopListeningSession();
    const QString text = field->text().trimmed();
    if (!text.isEmpty()) {
        rebuild();
        // onSearch may close or destroy the dialog, so self is checked before the dialog is
        // touched again.
        QPointer<VoiceSearchDialog> self(this);
        if (onSearch)
            onSearch(text);
        // When the overlay host does not close it, the dialog releases itself and hides.
        if (self && isShownNow() && !OverlayHost::closeDialog(this)) {
            release();
            hide();
        }
        return;
    }
    submitting = false;
    // Empty text gives a short snack bar and the dialog stays open.
    if (isShownNow() && ctx)
        Kit::notify(ctx->snackBars(), textEmptyQuery, Kit::Tone::Normal, emptyQuerySnackMs);
}

void VoiceSearchDialog::closeFromUser()
{
    debounce->stop();
    stopListeningSession();
    if (!OverlayHost::closeDialog(this)) {
        release();
        hide();
    }
}

void VoiceSearchDialog::onApplicationState(Qt::ApplicationState state)
{
    // Only a change into Active from another state re-runs the permission check and
    // initialization.
    const bool cameBack = state == Qt::ApplicationActive && lastAppState != Qt::ApplicationActive;
    lastAppState = state;
    if (cameBack && isShownNow())
        checkPermissionsAndInitialize();
}

void VoiceSearchDialog::release()
{
    // Later calls return at once, which lets the closed signal, both close paths and the
    // destructor all call this.
    if (closed)
        return;
    closed = true;
    if (debounce)
        debounce->stop();
    if (field)
        field->disconnect(this);
    if (auto *app = QCoreApplication::instance())
        disconnect(app, nullptr, this, nullptr);
    if (mic)
        mic->stopPulse();
    if (speech) {
        // Ownership is read before disconnecting; the recogniser is stopped only if its current
        // run is this dialog's, since another field may be using it.
        const bool mine = ownsCurrentRun();
        disconnect(speech, nullptr, this, nullptr);
        if (mine)
            speech->stop();
    }
    if (permissions()) {
        // The dictation stop is started but not awaited.
        auto stopDictation = permissions()->stopDictation();
        Q_UNUSED(stopDictation);
    }
}
