// Feeds arbitrary bytes as the preferences file: the store reads it as it starts, and the
// values the session restore reads from it (the saved user, role and branch) go through the
// readers the restore uses. Nothing may crash; a file that is no JSON object reads as empty.
#include "models/Branch.h"
#include "models/JsonRead.h"
#include "models/SignedInUser.h"
#include "platform/PreferencesStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// In memory where there is such a folder: saving syncs the file to disk, which would cost
// more than the rest of a run.
QTemporaryDir &folder()
{
    static QTemporaryDir dir(QDir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                 .filePath(QStringLiteral("halvenor-fuzz-XXXXXX")));
    return dir;
}

void restore(const PreferencesStore &prefs)
{
    (void)prefs.boolean(QStringLiteral("has_launched_before"));
    const QJsonDocument userDoc = QJsonDocument::fromJson(prefs.string(QStringLiteral("user_data")).toUtf8());
    if (userDoc.isObject()) {
        const SignedInUser user = SignedInUser::fromJson(userDoc.object());
        (void)SignedInUser::roleOf(user.raw);
        (void)JsonRead::textForm(user.raw.value(QStringLiteral("email")));
    }
    (void)prefs.string(QStringLiteral("current_role")).trimmed().toLower();
    const QVariant branch = prefs.value(QStringLiteral("active_branch"));
    if (branch.typeId() == QMetaType::QString) {
        const QJsonDocument doc = QJsonDocument::fromJson(branch.toString().toUtf8());
        if (doc.isObject())
            if (auto b = Branch::fromPreferenceJson(doc.object()))
                (void)(*b)->toJsonText();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Made once and never destroyed: its end at exit would come after Qt's own teardown.
    static auto *app = new QCoreApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = QDir(folder().path()).filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return 0;
    }
    JsonFilePreferencesStore prefs(path);
    const QJsonObject read = JsonFilePreferencesStore::fromFileText(bytes);
    for (auto it = read.begin(); it != read.end(); ++it)
        if (!prefs.contains(it.key()))
            std::abort(); // what the file holds is what the store holds
    restore(prefs);
    // A change rewrites the file, which reads back with the same values.
    if (prefs.setValue(QStringLiteral("current_role"), QStringLiteral("doctor"))) {
        JsonFilePreferencesStore again(path);
        if (again.string(QStringLiteral("current_role")) != QLatin1String("doctor"))
            std::abort();
        restore(again);
    }
    return 0;
}
