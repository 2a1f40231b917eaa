// A fresh `cmake --install` of this build into a temporary prefix: the launcher entry
// validates and starts the installed program, its icon resolves in the hicolor theme, and
// the program and every library it loads come from the prefix.
#include "TestEnv.h"
#include "engine/EngineViewController.h"

#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// code stays -1 when the tool did not finish or did not exit normally; output holds the merged
// output, or the reason for giving up.
struct Run {
    int code = -1;
    QString output;
};

// Runs a tool and waits up to 120 s. On a timeout it kills the tool and waits for it, so no
// process is left behind, then returns code -1 with the reason.
Run run(const QString &program, const QStringList &args)
{
    QProcess proc;
    // Merged channels let callers search one text for messages a tool writes to either stream.
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(program, args);
    Run r;
    if (!proc.waitForFinished(120000)) {
        proc.kill();
        proc.waitForFinished();
        r.output = program + QStringLiteral(" did not finish: ") + proc.errorString();
        return r;
    }
    // A crash maps to -1, so a crashed tool can never pass a check for code 0.
    r.code = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    r.output = QString::fromLocal8Bit(proc.readAll());
    return r;
}

} // namespace

// QtTest runs initTestCase first; it installs once into prefix and sets share, bin and lib, which
// every later slot reads.
class InstallTest : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix;
    // lib is wherever libApp.so was installed, found by search, and must lie under the prefix's
    // lib folders; share and bin are fixed paths.
    QString share, bin, lib;

    // A key of the entry's one group, as written.
    QString entryValue(const QString &key)
    {
        // Returns an empty string if the file cannot be opened or the key is absent. The first
        // matching line wins. Matching "key=" at the start of a line means "Name" does not match
        // "Name[xx]=" or "GenericName=".
        QFile entry(share + "/applications/halvenor_app.desktop");
        if (!entry.open(QIODevice::ReadOnly))
            return {};
        for (const QString &line : QString::fromUtf8(entry.readAll()).split('\n'))
            if (line.startsWith(key + "="))
                return line.mid(key.size() + 1);
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        // Without this variable there is nothing to install, so the whole case stops here with
        // that message.
        const QString build = qEnvironmentVariable("HALVENOR_BUILD_DIR");
        QVERIFY2(!build.isEmpty(), "HALVENOR_BUILD_DIR names the build to install");
        // HALVENOR_CMAKE picks the cmake binary; plain cmake is searched on PATH otherwise.
        const QString cmake = qEnvironmentVariable("HALVENOR_CMAKE", QStringLiteral("cmake"));
        const Run install = run(cmake, {"--install", build, "--prefix", prefix.path()});
        QVERIFY2(install.code == 0, qPrintable(install.output));
        share = prefix.filePath("share");
        bin = prefix.filePath("bin");
        // The search is recursive, so any lib folder layout the install uses is found.
        QDirIterator found(prefix.path(), {"libApp.so"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(found.hasNext(), "no libApp.so installed");
        lib = QFileInfo(found.next()).absolutePath();
        // The library must not sit beside the program in bin, and must be under a lib folder of
        // the prefix.
        QVERIFY2(lib != bin && lib.startsWith(prefix.path() + "/lib"), qPrintable(lib));
    }

    void launcherEntryValidatesAndStartsTheInstalledProgram()
    {
        const QString file = share + "/applications/halvenor_app.desktop";
        // The validator's exit code alone is not enough; any error or warning line also fails the
        // case.
        const Run validate = run("desktop-file-validate", {file});
        // Hints (another category could join MedicalSoftware) are no fault.
        QVERIFY2(validate.code == 0 && !validate.output.contains("error:") && !validate.output.contains("warning:"),
                 qPrintable(validate.output));
        QCOMPARE(entryValue("Name"), QString("Sorvane Hub"));
        QCOMPARE(entryValue("Categories"), QString("Office;MedicalSoftware;"));
        const QString program = bin + "/halvenor_app";
        // TryExec must be exactly the installed absolute path; Exec may add arguments around it.
        QCOMPARE(entryValue("TryExec"), program);
        QVERIFY(entryValue("Exec").contains(program));
        QVERIFY(QFileInfo(program).isExecutable());
    }

    void iconResolvesInTheHicolorTheme()
    {
        const QString name = entryValue("Icon");
        QCOMPARE(name, QString("halvenor_app"));
        // Each raster size has its own PNG, and QImageReader reads its stated dimensions from the
        // header. With size 48 the file is share/icons/hicolor/48x48/apps/halvenor_app.png and
        // must be 48×48.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
            const QString file = QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png").arg(share).arg(size).arg(name);
            QImageReader reader(file);
            QCOMPARE(reader.size(), QSize(size, size));
        }
        QVERIFY(QFile::exists(share + "/icons/hicolor/scalable/apps/" + name + ".svg"));

        // As a desktop looks it up: the prefix's icons under the system's hicolor index.
        QIcon::setThemeName("hicolor");
        QIcon::setThemeSearchPaths({"/usr/share/icons"});
        // With only the system folder searched, the icon must not be found. This proves the later
        // lookup finds the prefix's copy and not one installed elsewhere.
        QVERIFY(QIcon::fromTheme(name).isNull());
        // The prefix's icons are searched first, with the system folder still supplying the
        // hicolor theme index.
        QIcon::setThemeSearchPaths({share + "/icons", "/usr/share/icons"});
        const QIcon icon = QIcon::fromTheme(name);
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(48, 48).size(), QSize(48, 48));
    }

    void programFindsEveryLibraryInThePrefix()
    {
        // Every shared library the build makes is installed, none left in the build tree.
        QVERIFY(QFile::exists(lib + "/libApp.so"));
        // From the installed bin folder the default path leads to the prefix's lib folder; from
        // the build folder, to the library beside the binaries.
        QCOMPARE(EngineViewController::defaultLibraryPath(bin), lib + "/libApp.so");
        QCOMPARE(EngineViewController::defaultLibraryPath(TestEnv::binDir()), TestEnv::binDir() + "/libApp.so");
        // Every lib*.so in the build folder counts; the three named ones must be among them.
        const QStringList built = QDir(TestEnv::binDir()).entryList({"lib*.so"}, QDir::Files);
        QVERIFY(built.contains("libApp.so") && built.contains("libengine.so") && built.contains("libplatform.so"));
        for (const QString &name : built)
            QVERIFY2(QFile::exists(lib + "/" + name), qPrintable(name));

        // The dynamic loader resolves them from the prefix, for the program and each library.
        QStringList files{bin + "/halvenor_app"};
        for (const QString &name : built)
            files << lib + "/" + name;
        for (const QString &file : std::as_const(files)) {
            // ldd must succeed for each file and report no library as not found.
            const Run ldd = run("ldd", {file});
            QVERIFY2(ldd.code == 0 && !ldd.output.contains("not found"), qPrintable(file + "\n" + ldd.output));
            for (const QString &name : built) {
                // Matches a line such as "libengine.so => /path" for this library; MultilineOption
                // lets ^ match at each line. Libraries a file does not link are skipped, and the
                // ones it does link must resolve inside lib after cleanPath.
                const QRegularExpression line("^\\s*" + QRegularExpression::escape(name) + " => (\\S+)",
                                              QRegularExpression::MultilineOption);
                const auto m = line.match(ldd.output);
                if (m.hasMatch())
                    QVERIFY2(QDir::cleanPath(m.captured(1)) == lib + "/" + name, qPrintable(file + " loads " + m.captured(1)));
            }
        }
    }

    void picturesLicenceShips()
    {
        // The licence text must be installed under the prefix's doc folder and contain the
        // expected phrases.
        QFile licence(share + "/doc/halvenor/LICENSE.healthicons");
        QVERIFY(licence.open(QIODevice::ReadOnly));
        const QByteArray text = licence.readAll();
        QVERIFY(text.contains("Health Icons"));
        QVERIFY(text.contains("MIT License"));
        QVERIFY(text.contains("Permission is hereby granted"));
    }
};

QTEST_MAIN(InstallTest)
#include "test_install.moc"
