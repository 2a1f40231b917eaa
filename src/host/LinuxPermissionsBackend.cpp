#include "LinuxPermissionsBackend.h"

#include "platform/MediaLibrary.h"
#include "platform/SpeechDecoder.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

struct SettingsProgram
{
    QString program;
    QStringList arguments;
};

// The desktop settings pages that stand for the pane and its anchors, tried in order:
// GNOME's privacy pages, then KDE's sound page. Only these fixed words reach a command
// line; the anchor itself never does.
std::optional<std::vector<SettingsProgram>> settingsPagesFor(const std::optional<QString> &anchor)
{
    const SettingsProgram kdeSound{QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}};
    auto gnome = [](const char *panel) { return SettingsProgram{QStringLiteral("gnome-control-center"), {QString::fromLatin1(panel)}}; };

    if (!anchor || anchor->isEmpty())
        return std::vector<SettingsProgram>{gnome("privacy"), kdeSound};
    if (*anchor == QLatin1String("Privacy_Microphone"))
        return std::vector<SettingsProgram>{gnome("microphone"), kdeSound};
    // Linux has no speech-recognition permission; the microphone input is what matters.
    if (*anchor == QLatin1String("Privacy_SpeechRecognition"))
        return std::vector<SettingsProgram>{gnome("sound"), kdeSound};
    return std::nullopt;
}

bool launchDetached(const QString &program, const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    return !path.isEmpty() && QProcess::startDetached(path, arguments);
}

} // namespace

LinuxPermissionsBackend::Facts LinuxPermissionsBackend::systemFacts()
{
    Facts facts;
    facts.audioInputPresent = MediaLibrary::inputPresent;
    facts.recognizerModelInstalled = [] { return recognizerModelInstalledIn(recognizerModelDir()); };
    facts.launch = launchDetached;
    return facts;
}

LinuxPermissionsBackend::LinuxPermissionsBackend(Facts facts) : facts(std::move(facts)) {}

// The same model the recogniser loads, so the statuses say what listening will find.
QString LinuxPermissionsBackend::recognizerModelDir() { return SpeechDecoder::defaultModelDir(); }

bool LinuxPermissionsBackend::recognizerModelInstalledIn(const QString &dir) { return SpeechDecoder::modelInstalledIn(dir); }

long LinuxPermissionsBackend::microphoneStatus()
{
    return facts.audioInputPresent && facts.audioInputPresent() ? authorised : microphoneRestricted;
}

long LinuxPermissionsBackend::speechStatus()
{
    return facts.recognizerModelInstalled && facts.recognizerModelInstalled() ? authorised : speechRestricted;
}

void LinuxPermissionsBackend::requestMicrophoneAccess(std::function<void(bool granted)> completion)
{
    // No prompt on Linux: the answer is settled already.
    if (completion)
        completion(microphoneStatus() == authorised);
}

void LinuxPermissionsBackend::sendDictationAction(DictationEvent::Action action)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return;
    DictationEvent event(action);
    QCoreApplication::sendEvent(focused, &event);
}

QUrl LinuxPermissionsBackend::privacyPaneUrl(const std::optional<QString> &anchor) const
{
    QUrl url;
    url.setScheme(settingsScheme);
    url.setPath(privacyPane);
    // The anchor is outside input: it travels percent-encoded.
    if (anchor)
        url.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(*anchor)), QUrl::StrictMode);
    return url;
}

bool LinuxPermissionsBackend::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != settingsScheme || url.path() != privacyPane || !facts.launch)
        return false;
    std::optional<QString> anchor;
    if (url.hasQuery())
        anchor = QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toLatin1());
    const auto pages = settingsPagesFor(anchor);
    if (!pages)
        return false;
    for (const SettingsProgram &page : *pages) {
        if (facts.launch(page.program, page.arguments))
            return true;
    }
    return false;
}
