#pragma once
// The app's window over the demo server and its seeded clinic: every role can sign in with
// its demo account, and the pages show the clinic's own patients, queue and orders.
#include "DevServerProcess.h"
#include "ScreenHarness.h"

#include "kit/Page.h"
#include "services/ApiService.h"
#include "toolkit/Spinner.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

class DemoClinic
{
public:
    // Longer than any local reply on a loaded machine.
    static constexpr int patience = 20000;

    // longNames: every other patient carries a long family name as well, so names reach the
    // edges of their boxes.
    bool start(Harness::Options options = {.snackTimeScale = 0.001}, bool longNames = false)
    {
        if (!writeSeed(longNames) || !demo.start({QStringLiteral("--seed"), seedFile()}))
            return false;
        app = std::make_unique<ScreenHarness>(options);
        ApiService::setBaseUrl(demo.base);
        return true;
    }

    // True when the server ended cleanly.
    bool stop()
    {
        app.reset();
        ApiService::clearSession();
        ApiService::network()->clearConnectionCache();
        return demo.stop();
    }

    // Signs in with the role's demo account (signing out whoever is in first).
    bool signInAs(const QString &role)
    {
        if (app->clinic()->currentUser())
            app->shell()->signOut();
        // A connection the server is closing for idleness as the sign-in goes out takes the
        // one-shot write down with it ("Cannot reach the server"); a loaded test machine
        // meets that often between cases, so each sign-in starts on a fresh connection.
        ApiService::network()->clearConnectionCache();
        bool done = false, ok = false;
        [](ClinicProvider *c, QString role, bool *d, bool *o) -> QCoro::Task<> {
            const QString email = role + QStringLiteral("@sorvane.test");
            const QString password = QStringLiteral("demo-") + role;
            auto task = c->login(email, password, role);
            *o = co_await std::move(task);
            *d = true;
        }(app->clinic(), role, &done, &ok);
        if (waitUntil([&] { return done; }, patience) && ok)
            return true;
        qWarning().noquote() << "signing in as" << role << (done ? "was refused:" : "did not end")
                             << app->clinic()->loginMessage().value_or(QString());
        return false;
    }

    // The clinic's own records, for the pages opened with one.
    RouteArgs args() const
    {
        RouteArgs out = Harness::sampleArgs();
        const ClinicProvider *clinic = app->clinic();
        if (!clinic->appointments().isEmpty())
            out.appointment = clinic->appointments().first();
        if (out.appointment && out.appointment->patient)
            out.patient = out.appointment->patient;
        else if (!clinic->patients().isEmpty())
            out.patient = clinic->patients().first();
        if (!clinic->prescriptions().isEmpty())
            out.prescription = clinic->prescriptions().first();
        return out;
    }

    // Whether a spinner shows or a page on show is still loading.
    bool busy() const
    {
        QWidget *root = app->window();
        const QList<Spinner *> spinners = root->findChildren<Spinner *>();
        if (std::any_of(spinners.begin(), spinners.end(), [](Spinner *s) { return s->isVisible(); }))
            return true;
        const QList<Kit::Page *> pages = root->findChildren<Kit::Page *>();
        return std::any_of(pages.begin(), pages.end(), [](Kit::Page *p) {
            return p->isVisible() && (!p->hasBeenShown() || p->state() == Kit::Page::State::Loading);
        });
    }
    bool settled() const { return waitUntil([&] { return !busy(); }, patience); }

    // Opens the route with the clinic's records and waits until it has read what it shows.
    QWidget *open(Route route)
    {
        QWidget *page = app->open(route, args());
        return page && settled() ? page : nullptr;
    }

    // Lays the window out at a size.
    void resize(QSize size)
    {
        app->window()->resize(size);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

    // Whether the text carries words of the clinic's records (a name, an address, a figure)
    // rather than only the app's own.
    bool fromRecords(const QString &text) const
    {
        static const QRegularExpression digit(QStringLiteral("\\d"));
        if (text.contains(digit))
            return true;
        return std::any_of(recordWords.begin(), recordWords.end(), [&](const QString &w) { return text.contains(w); });
    }

    DevServer demo;
    std::unique_ptr<ScreenHarness> app;

private:
    QString seedFile() const { return folder.filePath(QStringLiteral("seed.json")); }

    // The repository's seed, with the changes asked for, and the words its records hold.
    bool writeSeed(bool longNames)
    {
        QFile in(DevServer::seedPath());
        if (!folder.isValid() || !in.open(QIODevice::ReadOnly))
            return false;
        QJsonObject seed = QJsonDocument::fromJson(in.readAll()).object();
        if (longNames) {
            static const QStringList families{QStringLiteral("Chattopadhyay"), QStringLiteral("Venkataraman"),
                                              QStringLiteral("Raghuvanshi"), QStringLiteral("Bhattacharjee")};
            QJsonArray patients = seed.value(QStringLiteral("patients")).toArray();
            for (qsizetype i = 0; i < patients.size(); i += 2) {
                QJsonObject p = patients.at(i).toObject();
                p[QStringLiteral("name")] = p.value(QStringLiteral("name")).toString() + QLatin1Char(' ') + families.at((i / 2) % families.size());
                patients[i] = p;
            }
            seed[QStringLiteral("patients")] = patients;
        }
        collectWords(seed);
        QFile out(seedFile());
        return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(seed).toJson()) > 0;
    }

    void collectWords(const QJsonValue &v)
    {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                collectWords(it.value());
        } else if (v.isArray()) {
            for (const QJsonValue &e : v.toArray())
                collectWords(e);
        } else if (v.isString()) {
            // Words, not the seed's day templates or a key word like "active".
            static const QRegularExpression keyWord(QStringLiteral("^[a-z_]+$"));
            const QString text = v.toString();
            if (text.size() >= 4 && !text.startsWith(QLatin1Char('@')) && !keyWord.match(text).hasMatch())
                recordWords.insert(text);
        }
    }

    QTemporaryDir folder;
    QSet<QString> recordWords;
};
