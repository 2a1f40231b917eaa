// The preferences file holds the signed-in staff member's name, e-mail and mobile: it is
// written readable by its owner only, and a file an older version left open is closed off.
#include "platform/PreferencesStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The file's permission bits, as `ls -l` shows them.
int modeOf(const QString &path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

const QString userData = QStringLiteral(R"({"id":3,"name":"Meera Rao","email":"meera@sorvane.test","mobile":"9876500000"})");

} // namespace

class PreferencesFileTest : public QObject
{
    Q_OBJECT

private slots:
    void newFileIsTheOwnersOnly();
    void openFileIsClosedOffAtStart_data();
    void openFileIsClosedOffAtStart();
    void unreadableFileStartsEmpty_data();
    void unreadableFileStartsEmpty();
};

void PreferencesFileTest::newFileIsTheOwnersOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config/preferences.json"));
    {
        JsonFilePreferencesStore prefs(path);
        QVERIFY(prefs.setValue(QStringLiteral("user_data"), userData));
        QCOMPARE(modeOf(path), 0600);
        // Every later write replaces the file the same way.
        QVERIFY(prefs.setValue(QStringLiteral("current_role"), QStringLiteral("doctor")));
        QVERIFY(prefs.remove(QStringLiteral("current_role")));
        QCOMPARE(modeOf(path), 0600);
    }
    JsonFilePreferencesStore again(path);
    QCOMPARE(again.string(QStringLiteral("user_data")), userData);
}

void PreferencesFileTest::openFileIsClosedOffAtStart_data()
{
    QTest::addColumn<int>("mode"); // the old file's permission bits
    QTest::newRow("0644, as written before") << 0644;
    QTest::newRow("0666") << 0666;
    QTest::newRow("0640") << 0640;
}

void PreferencesFileTest::openFileIsClosedOffAtStart()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"user_data", userData}, {"has_launched_before", true}}).toJson());
    }
    QCOMPARE(chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    QCOMPARE(modeOf(path), mode);

    // Only read, nothing written: closed off all the same, and still read.
    JsonFilePreferencesStore prefs(path);
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(prefs.string(QStringLiteral("user_data")), userData);
    QCOMPARE(prefs.boolean(QStringLiteral("has_launched_before")), true);
}

void PreferencesFileTest::unreadableFileStartsEmpty_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not JSON") << QByteArray("user_data=Meera");
    QTest::newRow("a JSON array") << QByteArray(R"(["user_data"])");
    QTest::newRow("cut short") << QByteArray(R"({"user_data":"{\"id\":3)");
    QTest::newRow("empty") << QByteArray();
}

void PreferencesFileTest::unreadableFileStartsEmpty()
{
    QFETCH(QByteArray, text);
    QCOMPARE(JsonFilePreferencesStore::fromFileText(text), QJsonObject());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    JsonFilePreferencesStore prefs(path);
    QVERIFY(!prefs.contains(QStringLiteral("user_data")));
    // The next write replaces it with a readable file.
    QVERIFY(prefs.setValue(QStringLiteral("has_launched_before"), true));
    QCOMPARE(JsonFilePreferencesStore(path).boolean(QStringLiteral("has_launched_before")), true);
}

QTEST_GUILESS_MAIN(PreferencesFileTest)
#include "test_preferences_file.moc"
