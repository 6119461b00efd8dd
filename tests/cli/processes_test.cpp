// vaduvevedu-cli in several processes at once on one home directory, and killed at any moment:
// no saved calculation may carry loads of another company, lack its rows or outlive its company.
// The model is the test model (loads from the standards of GGL.dat, after a pause that stands for
// a longer run); set VV_PROCESSES_MODEL=real to run the same tests with the real model.

#include "calculation/cli_report.h"
#include "calculation/work_dir_lock.h"
#include "store/dictionary.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// A company of one of the templates: its points and locations, the locations' standards set
// apart per template so that loads of another company are told apart.
QJsonObject companyJson(const QString& naam, int templateNumber, int points = 2,
                        int locations = 3) {
    QJsonArray bronnen;
    for (int i = 0; i < points; ++i) {
        bronnen.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("EP%1").arg(i + 1)},
                                   {QStringLiteral("x"), 155000 + 10 * i + templateNumber},
                                   {QStringLiteral("y"), 463000 + 7 * i},
                                   {QStringLiteral("ep_hoogte"), 6.5},
                                   {QStringLiteral("gem_gebouwhoogte"), 5.0},
                                   {QStringLiteral("ep_diameter"), 0.5},
                                   {QStringLiteral("ep_uittreesnelheid"), 4.0},
                                   {QStringLiteral("e_aanvraag"), 1000.0 * (templateNumber + 1)}});
    }
    QJsonArray ggl;
    for (int i = 0; i < locations; ++i) {
        ggl.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("W%1").arg(i + 1)},
                               {QStringLiteral("x"), 155300 + 50 * i},
                               {QStringLiteral("y"), 463000 + 40 * templateNumber},
                               {QStringLiteral("geurnorm"), 1.0 + templateNumber + 0.1 * i}});
    }
    return QJsonObject{{QStringLiteral("naam"), naam},
                       {QStringLiteral("meteo"), QStringLiteral("Eindhoven")},
                       {QStringLiteral("bronnen"), bronnen},
                       {QStringLiteral("ggl"), ggl}};
}

QByteArray companiesJson(const QJsonArray& companies) {
    return QJsonDocument(QJsonObject{{QStringLiteral("bedrijven"), companies}}).toJson();
}

class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_home = m_root.path() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(m_home));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("VADUVEVEDU_SETTINGS"),
                     m_root.path() + QStringLiteral("/s.ini"));
        if (qEnvironmentVariable("VV_PROCESSES_MODEL") != QStringLiteral("real")) {
            m_env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(VV_FAKE_MODEL_DIR));
            m_env.insert(QStringLiteral("VV_FAKE_MODEL_SLEEP_MS"), QStringLiteral("60"));
            m_env.remove(QStringLiteral("VV_FAKE_MODEL_RESULTS"));
            m_env.remove(QStringLiteral("VV_FAKE_MODEL_CODE"));
            m_env.remove(QStringLiteral("VV_FAKE_MODEL_INPUT"));
            m_env.remove(QStringLiteral("VV_FAKE_MODEL_OUTPUT"));
        }
    }

    QProcess* start(const QStringList& arguments) const {
        auto* p = new QProcess;
        p->setWorkingDirectory(m_home);
        p->setProcessEnvironment(m_env);
        p->start(QStringLiteral(VV_CLI_PATH), arguments);
        p->closeWriteChannel();
        return p;
    }

    Outcome run(const QStringList& arguments) const {
        std::unique_ptr<QProcess> p(start(arguments));
        EXPECT_TRUE(p->waitForFinished(180000));
        return Outcome{p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                       QString::fromUtf8(p->readAllStandardError())};
    }

    QString write(const QString& name, const QByteArray& content) const {
        const QString path = m_root.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // The loads a calculation of the company alone gives, by location label.
    std::map<QString, double> loadsAlone(int32_t bedId) const {
        const Outcome r =
            run({QStringLiteral("calc"), QString::number(bedId), QStringLiteral("--ruwheid"),
                 QStringLiteral("0.3"), QStringLiteral("--json")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        std::map<QString, double> loads;
        const auto doc = QJsonDocument::fromJson(r.out.toUtf8());
        for (const auto& row : doc[QStringLiteral("rijen")].toArray()) {
            const QJsonObject o = row.toObject();
            if (o[QStringLiteral("type")].toString() == QStringLiteral("G")) {
                loads[o[QStringLiteral("id")].toString()] =
                    o[QStringLiteral("geurBelasting")].toDouble();
            }
        }
        return loads;
    }

    QTemporaryDir m_root;
    QString m_home;
    QProcessEnvironment m_env;
};

// What the store holds after the processes: each saved calculation checked against the loads
// of its company's template calculated alone.
struct Check {
    int saved = 0;     // saved calculations checked
    int wrong = 0;     // with loads (or rows) that are not those of its company
    int orphaned = 0;  // whose company does not exist
    int partial = 0;   // a calculation without all its rows, or rows without their calculation
};

Check checkStore(const QString& home, const std::map<QString, std::map<QString, double>>& byName,
                 int points, int locations) {
    platform::RecordingSink sink;
    platform::ErrorManager errors(sink);
    store::Dictionary d(home, errors);
    d.bedrijvenRelations().open();
    Check check;
    std::map<int32_t, QString> names;
    auto& bed = d.bedrijven();
    bed.set(store::Key::BED_By_Id);
    while (bed.next() == store::Status::Ok) {
        names[bed.record().id] = store::text(bed.record().naam);
    }
    auto& ber = d.berekeningen();
    std::vector<std::pair<int32_t, int32_t>> calculations;  // BER:ID, BER:FK
    ber.set(store::Key::BER_By_ID);
    while (ber.next() == store::Status::Ok) {
        calculations.emplace_back(ber.record().id, ber.record().fk);
    }
    int64_t frozen = 0;
    for (const auto& [berId, fk] : calculations) {
        ++check.saved;
        calculation::Gridq gridq;
        (void)calculation::loadSavedCalculation(d, berId, gridq);
        frozen += static_cast<int64_t>(gridq.size());
        const auto name = names.find(fk);
        if (name == names.end()) {
            ++check.orphaned;
            continue;
        }
        // A copy has its source's rows: "Kopie van X" is checked against X.
        QString template_ = name->second;
        while (template_.startsWith(QStringLiteral("Kopie van "))) {
            template_ = template_.mid(10);
        }
        template_ = template_.section(QLatin1Char('/'), 0, 0);
        const auto expected = byName.find(template_);
        if (gridq.size() != static_cast<size_t>(points + locations)) {
            ++check.partial;  // a calculation without all its rows
            continue;
        }
        int locationsSeen = 0;
        bool right = expected != byName.end();
        for (const auto& row : gridq) {
            if (!row.isGgl() || expected == byName.end()) {
                continue;
            }
            ++locationsSeen;
            const auto load = expected->second.find(row.userId.trimmed());
            right = right && load != expected->second.end() && load->second == row.value;
        }
        if (!right || locationsSeen != locations) {
            ++check.wrong;
        }
    }
    if (frozen != d.berbron().records() + d.berggl().records()) {
        ++check.partial;
    }
    d.bedrijvenRelations().close();
    return check;
}

TEST_F(Processes, FourProcessesMixedSaveOnlyTheirOwnCompanysLoads) {
    constexpr int kTemplates = 4;
    constexpr int kPoints = 2;
    constexpr int kLocations = 3;
    QJsonArray base;
    for (int t = 0; t < kTemplates; ++t) {
        base.append(companyJson(QStringLiteral("Sjabloon%1").arg(t), t, kPoints, kLocations));
    }
    ASSERT_EQ(
        run({QStringLiteral("import"), write(QStringLiteral("base.json"), companiesJson(base))})
            .code,
        0);
    // The reference: each template calculated alone.
    std::map<QString, std::map<QString, double>> byName;
    for (int t = 0; t < kTemplates; ++t) {
        byName[QStringLiteral("Sjabloon%1").arg(t)] = loadsAlone(t + 1);
        ASSERT_EQ(byName[QStringLiteral("Sjabloon%1").arg(t)].size(), size_t{kLocations});
    }
    // The templates differ in every load, so a mix-up cannot go unseen.
    EXPECT_NE(byName[QStringLiteral("Sjabloon0")], byName[QStringLiteral("Sjabloon1")]);

    const int operations = qEnvironmentVariableIsSet("VV_PROCESSES_OPERATIONS")
                               ? qEnvironmentVariableIntValue("VV_PROCESSES_OPERATIONS")
                               : 24;
    std::mutex mutex;
    int tried = 0;
    std::map<int, int> exitCodes;
    auto worker = [&](int process) {
        std::mt19937 random(static_cast<unsigned>(1000 + process));
        for (int i = 0; i < operations; ++i) {
            const Outcome list = run({QStringLiteral("list")});
            std::vector<std::pair<int32_t, QString>> companies;
            for (const QString& line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                companies.emplace_back(line.section(QLatin1Char('\t'), 0, 0).toInt(),
                                       line.section(QLatin1Char('\t'), 1, 1));
            }
            if (companies.empty()) {
                continue;
            }
            const auto& [id, naam] = companies[random() % companies.size()];
            const int choice = static_cast<int>(random() % 10);
            QStringList arguments;
            if (choice < 6) {
                arguments = {
                    QStringLiteral("calc"),      QString::number(id),
                    QStringLiteral("--ruwheid"), QStringLiteral("0.3"),
                    QStringLiteral("--save"),    QStringLiteral("p%1-%2").arg(process).arg(i)};
            } else if (choice < 7) {
                const int t = static_cast<int>(random() % kTemplates);
                // A company of a template under a name of its own: "Sjabloon2/p1-5".
                arguments = {
                    QStringLiteral("import"),
                    write(QStringLiteral("p%1.json").arg(process),
                          companiesJson(QJsonArray{companyJson(
                              QStringLiteral("Sjabloon%1/p%2-%3").arg(t).arg(process).arg(i), t,
                              kPoints, kLocations)}))};
            } else if (choice < 8) {
                arguments = {QStringLiteral("copy"), QString::number(id)};
            } else if (naam.contains(QLatin1Char('/')) ||
                       naam.startsWith(QStringLiteral("Kopie"))) {
                // Deleting a company of this run, perhaps while another process saves for it.
                arguments = {QStringLiteral("delete"), QString::number(id),
                             QStringLiteral("--yes")};
            } else {
                arguments = {QStringLiteral("saved"), QStringLiteral("list"), QString::number(id)};
            }
            const Outcome r = run(arguments);
            std::lock_guard lock(mutex);
            ++tried;
            ++exitCodes[r.code];
        }
    };
    std::vector<std::thread> threads;
    for (int p = 0; p < 4; ++p) {
        threads.emplace_back(worker, p);
    }
    for (auto& t : threads) {
        t.join();
    }
    const Check check = checkStore(m_home, byName, kPoints, kLocations);
    std::cout << "operations tried " << tried << ", saved calculations checked " << check.saved
              << ", wrong " << check.wrong << ", orphaned " << check.orphaned << ", partial "
              << check.partial << "; exit codes";
    for (const auto& [code, count] : exitCodes) {
        std::cout << " " << code << ":" << count;
    }
    std::cout << std::endl;
    RecordProperty("operations", tried);
    RecordProperty("saved", check.saved);
    EXPECT_GT(check.saved, 0);
    EXPECT_EQ(check.wrong, 0);
    EXPECT_EQ(check.orphaned, 0);
    EXPECT_EQ(check.partial, 0);
    // Every failure was a told one: no crash, no code outside the documented ones.
    for (const auto& [code, count] : exitCodes) {
        EXPECT_TRUE(code >= 0 && code <= 6) << code;
    }
}

// A calculation waits while another one uses the working directories, says so on stderr, and
// gets its own company's loads; one that waits longer than it may gives up with code 4.
TEST_F(Processes, ASecondCalculationWaitsForTheFirst) {
    QJsonArray companies{companyJson(QStringLiteral("Sjabloon0"), 0),
                         companyJson(QStringLiteral("Sjabloon1"), 1)};
    ASSERT_EQ(
        run({QStringLiteral("import"), write(QStringLiteral("c.json"), companiesJson(companies))})
            .code,
        0);
    const auto alone0 = loadsAlone(1);
    const auto alone1 = loadsAlone(2);
    m_env.insert(QStringLiteral("VV_FAKE_MODEL_SLEEP_MS"), QStringLiteral("4000"));
    std::unique_ptr<QProcess> first(
        start({QStringLiteral("calc"), QStringLiteral("1"), QStringLiteral("--ruwheid"),
               QStringLiteral("0.3"), QStringLiteral("--json")}));
    // The second starts once the first holds the working directory, however slow the machine.
    const QString lockFile = m_root.path() + QStringLiteral("/Input/Berekening.lock");
    for (int waited = 0; !QFileInfo::exists(lockFile) && waited < 30000; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(QFileInfo::exists(lockFile));
    const Outcome second =
        run({QStringLiteral("calc"), QStringLiteral("2"), QStringLiteral("--ruwheid"),
             QStringLiteral("0.3"), QStringLiteral("--json")});
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_TRUE(
        second.err.contains(QStringLiteral("Een andere berekening gebruikt de werkdirectory")))
        << second.err.toStdString();
    auto loadsOf = [](const QByteArray& json) {
        std::map<QString, double> loads;
        for (const auto& row : QJsonDocument::fromJson(json)[QStringLiteral("rijen")].toArray()) {
            if (row[QStringLiteral("type")].toString() == QStringLiteral("G")) {
                loads[row[QStringLiteral("id")].toString()] =
                    row[QStringLiteral("geurBelasting")].toDouble();
            }
        }
        return loads;
    };
    EXPECT_EQ(loadsOf(first->readAllStandardOutput()), alone0);
    EXPECT_EQ(loadsOf(second.out.toUtf8()), alone1);

    // Held by someone else for longer than the wait: code 4 and why, nothing run.
    calculation::WorkDirLock other(m_root.path() + QStringLiteral("/Input/"));
    ASSERT_EQ(other.acquire(0), calculation::WorkDirLock::Outcome::Locked);
    const Outcome gaveUp =
        run({QStringLiteral("calc"), QStringLiteral("1"), QStringLiteral("--wacht"),
             QStringLiteral("1"), QStringLiteral("--save"), QStringLiteral("x")});
    EXPECT_EQ(gaveUp.code, 4);
    EXPECT_TRUE(
        gaveUp.err.contains(QStringLiteral("al 1 seconden; deze berekening is niet uitgevoerd")))
        << gaveUp.err.toStdString();
    EXPECT_EQ(run({QStringLiteral("saved"), QStringLiteral("list"), QStringLiteral("1")}).out,
              QString());
}

// A company deleted while its calculation runs gets no saved calculation, and the next company
// that receives its identifier inherits nothing.
TEST_F(Processes, ACompanyDeletedDuringItsRunGetsNoSavedCalculation) {
    ASSERT_EQ(run({QStringLiteral("import"),
                   write(QStringLiteral("c.json"),
                         companiesJson({companyJson(QStringLiteral("Sjabloon0"), 0),
                                        companyJson(QStringLiteral("Weg"), 1)}))})
                  .code,
              0);
    m_env.insert(QStringLiteral("VV_FAKE_MODEL_SLEEP_MS"), QStringLiteral("1500"));
    std::unique_ptr<QProcess> calc(
        start({QStringLiteral("calc"), QStringLiteral("2"), QStringLiteral("--ruwheid"),
               QStringLiteral("0.3"), QStringLiteral("--save"), QStringLiteral("lang")}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(run({QStringLiteral("delete"), QStringLiteral("2"), QStringLiteral("--yes")}).code,
              0);
    ASSERT_TRUE(calc->waitForFinished(60000));
    EXPECT_NE(calc->exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(calc->readAllStandardError())
            .contains(QStringLiteral("bestaat niet meer of is inmiddels een ander bedrijf")));
    // The identifier is given out again.
    const Outcome imported = run({QStringLiteral("import"),
                                  write(QStringLiteral("n.json"),
                                        companiesJson({companyJson(QStringLiteral("Nieuw"), 2)}))});
    EXPECT_EQ(imported.out, QStringLiteral("2\n"));
    EXPECT_EQ(run({QStringLiteral("saved"), QStringLiteral("list"), QStringLiteral("2")}).out,
              QString());
    const Check check = checkStore(m_home, {}, 2, 3);
    EXPECT_EQ(check.saved, 0);
}

// calc --save killed at moments spread over its whole run, the save included: the store never
// holds a calculation without all its rows, nor rows without their calculation, and the next
// calculation is not kept waiting by the lock the killed one left.
TEST_F(Processes, KilledCalcSaveLeavesAllOrNothing) {
    constexpr int kPoints = 300;
    constexpr int kLocations = 300;
    ASSERT_EQ(
        run({QStringLiteral("import"),
             write(QStringLiteral("c.json"), companiesJson({companyJson(QStringLiteral("Sjabloon0"),
                                                                        0, kPoints, kLocations)}))})
            .code,
        0);
    m_env.insert(QStringLiteral("VV_FAKE_MODEL_SLEEP_MS"), QStringLiteral("0"));
    const std::map<QString, std::map<QString, double>> byName = {
        {QStringLiteral("Sjabloon0"), loadsAlone(1)}};
    const QStringList save = {QStringLiteral("calc"),      QStringLiteral("1"),
                              QStringLiteral("--ruwheid"), QStringLiteral("0.3"),
                              QStringLiteral("--wacht"),   QStringLiteral("5"),
                              QStringLiteral("--save"),    QStringLiteral("k")};
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(run(save).code, 0);
    const qint64 duration = timer.elapsed();
    const int kills = qEnvironmentVariableIsSet("VV_PROCESSES_KILLS")
                          ? qEnvironmentVariableIntValue("VV_PROCESSES_KILLS")
                          : 20;
    int killed = 0;
    int partialStates = 0;
    int wrong = 0;
    for (int k = 0; k < kills; ++k) {
        std::unique_ptr<QProcess> p(start(save));
        ASSERT_TRUE(p->waitForStarted());
        std::this_thread::sleep_for(std::chrono::milliseconds(duration * (k + 1) / kills));
        if (p->state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
            ++killed;
        }
        p->waitForFinished(60000);
        const Check check = checkStore(m_home, byName, kPoints, kLocations);
        partialStates += check.partial;
        wrong += check.wrong + check.orphaned;
    }
    // The lock the last killed run left does not hold the next one up.
    const Outcome after = run(save);
    EXPECT_EQ(after.code, 0) << after.err.toStdString();
    std::cout << "kills " << killed << " of " << kills << " runs (one run " << duration
              << " ms), partial states " << partialStates << ", wrong " << wrong << std::endl;
    RecordProperty("kills", killed);
    EXPECT_GT(killed, 0);
    EXPECT_EQ(partialStates, 0);
    EXPECT_EQ(wrong, 0);
}

// A company that does not exist is named, with code 1; a command-line run leaves the window
// program's settings file as it found it (it changes no setting), or absent when there is none.
TEST_F(Processes, MissingCompanyIsNamedAndTheSettingsFileIsLeftAlone) {
    const QString settings = m_root.path() + QStringLiteral("/s.ini");
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("calc"), QStringLiteral("999")},
          QStringList{QStringLiteral("saved"), QStringLiteral("list"), QStringLiteral("999")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Outcome r = run(arguments);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Er is geen bedrijf met ID 999.")))
            << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(settings));
    }
    const QByteArray kept = "[BrowseBedrijven]\r\nXPos=12\r\n";
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kept);
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    f.close();
    const QDateTime written = QFileInfo(settings).lastModified();
    EXPECT_EQ(run({QStringLiteral("list")}).code, 0);
    EXPECT_EQ(run({QStringLiteral("calc"), QStringLiteral("999")}).code, 1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kept);
    EXPECT_EQ(QFileInfo(settings).lastModified(), written);
}

}  // namespace
