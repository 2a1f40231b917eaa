#pragma once

#include "kit/Card.h"
#include "platform/SpeechRecognition.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class AppContext;
class ClinicProvider;
class QAction;
class MicrophonePermissionService;
class QAbstractButton;
class QLineEdit;
class QTimer;
class QToolButton;
class SpeechRecognition;

namespace Kit {
class Button;
class Text;
}

// The voice-search dialog's periods, shortened by tests.
struct VoiceSearchTimings
{
    int debounceMs = 900;   // no change of a non-empty field for this long submits it
    int focusDelayMs = 200; // the field takes the focus this long after typing is chosen
    int pulseMs = 900;      // one way of the microphone's pulse
    int colourMs = 300;     // the circle's change of colour
};

// The dialog in which staff speak or type a patient's name or mobile and hand it to the
// screen that opened it. It checks the microphone through the host and, when recognition
// can be used, listens at once; otherwise the field takes the focus and the microphone
// starts the system's dictation. A final result, or a pause in the field's changes, submits:
// onSearch gets the trimmed text once and the dialog closes. Closing otherwise calls nothing.
class VoiceSearchDialog : public Kit::Card
{
    Q_OBJECT
public:
    using OnSearch = std::function<void(const QString &query)>;

    using Timings = VoiceSearchTimings;

    static constexpr int dialogWidth = 450;
    static constexpr int maxWords = 5;

    VoiceSearchDialog(AppContext *ctx, OnSearch onSearch, Timings timings = {}, QWidget *parent = nullptr);
    ~VoiceSearchDialog() override;

    QSize sizeHint() const override;

    // Opens a dialog over ctx's window; it closes itself. Null when the window has no overlays.
    static VoiceSearchDialog *open(AppContext *ctx, OnSearch onSearch, Timings timings = {});

    // What the user sees, for tests and screen readers.
    QString statusText() const { return statusLine; }
    bool statusIsError() const { return statusError; }
    bool isListening() const { return listening; }
    bool isChecking() const { return checking; }
    bool isSubmitting() const { return submitting; }
    // A change of the field waits to be submitted.
    bool isAutoSubmitPending() const;
    QString subtitleText() const;
    QLineEdit *queryField() const { return field; }
    QAbstractButton *micButton() const;
    QToolButton *clearButton() const { return clear; }
    QToolButton *closeButton() const { return closeIcon; }
    Kit::Button *searchButton() const { return search; }
    Kit::Button *cancelButton() const { return cancel; }
    // Null except on macOS.
    QWidget *dictationHint() const { return hint; }

    // The first locale whose id holds "in" or whose name holds "india" (any case), else empty.
    static QString chooseLocale(const QList<SpeechLocale> &locales);

    // Hands the recogniser of ctx's plug-ins the names and mobiles of `clinic`'s patients
    // whenever its list has changed and then stayed so for `settleMs`, so what the dialog
    // listens for is made ready in the background, not while the user waits at the microphone.
    static void followPatients(AppContext *ctx, ClinicProvider *clinic, int settleMs = 1000);

private:
    QCoro::Task<> checkPermissionsAndInitialize();
    QCoro::Task<> initializeAndStartSpeech();
    QCoro::Task<> startListeningSession();
    QCoro::Task<> stopListeningSession();
    QCoro::Task<> handleMicTap();
    void submitSearch();
    void closeFromUser();
    void onTextChanged();
    void onResult(quint64 run, const QString &words, bool isFinal);
    // Whether a word of the speech service belongs to this run and the dialog is on show; logs it
    // when it belongs.
    bool heardNow(quint64 id, const QString &logLine);
    void onStatus(quint64 run, const QString &status);
    void onError(quint64 run, const QString &message);
    void onApplicationState(Qt::ApplicationState state);
    void release();
    bool isShownNow() const;
    MicrophonePermissionService *permissions() const;
    bool ownsCurrentRun() const;
    void buildTitle();
    void buildMicrophone();
    void buildField();
#ifdef Q_OS_MACOS
    void buildDictationHint();
#endif
    void buildButtons();
    void connectControls();
    void rebuild();
    void startPulse();
    void stopPulse();

    QPointer<AppContext> ctx;
    OnSearch onSearch;
    Timings timings;

    // Shown state.
    bool checking = true;
    bool canUseRecognizer = false;
    bool speechReady = false;
    bool initializing = false;
    bool listening = false;
    bool submitting = false;
    bool statusError = false;
    QString statusLine;
    // The locale chosen at the first successful initialisation; empty for the service's default.
    QString locale;
    bool closed = false;
    Qt::ApplicationState lastAppState = Qt::ApplicationActive;

    QPointer<SpeechRecognition> speech;
    bool speechConnected = false;
    quint64 run = 0; // the listening run this dialog started last

    QTimer *debounce = nullptr;
    class MicCircle *mic = nullptr;
    class FieldFrame *fieldFrame = nullptr;
    class IconSquare *titleIcon = nullptr;
    Kit::Text *subtitle = nullptr;
    Kit::Text *status = nullptr;
    QLineEdit *field = nullptr;
    QToolButton *clear = nullptr;
    QToolButton *closeIcon = nullptr;
    QWidget *hint = nullptr;
    Kit::Button *cancel = nullptr;
    Kit::Button *search = nullptr;
    QAction *leadingIcon = nullptr;
};
