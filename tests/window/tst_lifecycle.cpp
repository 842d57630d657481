// The window's shut-down however the run ends, inside one process: signals
// (raised here, with the program's handlers installed), the session
// manager's request to save, a second end after the first, and a signal
// during the sort of "LIST". The real program's signals and the loss of the
// display are tested by lifecycle_e2e.sh.
#include "catalogue/NameList.h"
#include "tests/support/TestFiles.h"
#include "window/Form1.h"
#include "window/SessionEnd.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSessionManager>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using window::Form1;

namespace {

// Set in a child process that ends as Qt's exit() ends the program, with
// everything Qt holds still allocated.
bool g_endsWithoutTeardown = false;

} // namespace

// A sanitizer build asks this before its leak check at exit.
extern "C" int __lsan_is_turned_off()
{
    return g_endsWithoutTeardown ? 1 : 0;
}

namespace {

std::filesystem::path profilePath(const testsupport::TempFolder& folder)
{
    return folder.path() / "Nuvik.ini";
}

std::filesystem::path listPath(const testsupport::TempFolder& folder)
{
    return folder.path() / "Nuvik.dat";
}

void dropNewFile(Form1& form, const testsupport::TempFolder& folder, const std::string& name)
{
    const auto path = folder.path() / name;
    testsupport::writeFile(path, "12345");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
    form.OnFormOLEDragDrop(mime, 1, 1, 0, 0.0F, 0.0F);
}

// How a run ends.
using SessionEndEvent = std::function<void()>;

void raiseSignal(int signal)
{
    std::raise(signal);
}

// The session manager's request to save, as Qt's X11 session support emits
// it; the application owns the one manager.
void requestCommitData()
{
    auto* manager = qGuiApp->findChild<QSessionManager*>();
    QVERIFY(manager != nullptr);
    emit qGuiApp->commitDataRequest(*manager);
}

// A run with its session end in a folder of its own: b.txt listed, c.txt
// dropped, the window moved to 100, 50. The list file is then written back
// unquoted, so that only a save quotes it again.
struct Run {
    Run()
    {
        testsupport::writeFile(listPath(folder), "b.txt\r\n");
        form = std::make_unique<Form1>();
        sessionEnd.closes(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        dropNewFile(*form, folder, "c.txt");
        form->move(100, 50);
        QTRY_COMPARE(form->pos(), QPoint(100, 50));
        testsupport::writeFile(listPath(folder), "b.txt\r\nc.txt\r\n");
    }

    testsupport::ExecutableFolder folder;
    window::SessionEnd sessionEnd;
    std::unique_ptr<Form1> form;
};

const std::string kPlace = "[Locate]\r\nx=1500\r\ny=750\r\n";
const std::string kList = "\"b.txt\"\r\n\"c.txt\"\r\n";

} // namespace

Q_DECLARE_METATYPE(SessionEndEvent)

class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void init() { catalogue::NameList.fill({}); }
    void cleanup() { catalogue::NameList.fill({}); }
    void endRunsShutDownOnce_data();
    void endRunsShutDownOnce();
    void saveRequestWritesAndKeepsRunning();
    void sortSavesWhenDone_data();
    void sortSavesWhenDone();
    void unstorableNameTakesNoMemo();
    void exitDuringSortWritesPlaceNotTable();
};

void LifecycleTest::endRunsShutDownOnce_data()
{
    QTest::addColumn<SessionEndEvent>("end");
    QTest::newRow("SIGTERM") << SessionEndEvent([] { raiseSignal(SIGTERM); });
    QTest::newRow("SIGHUP") << SessionEndEvent([] { raiseSignal(SIGHUP); });
    QTest::newRow("SIGINT") << SessionEndEvent([] { raiseSignal(SIGINT); });
    // The session manager's "die".
    QTest::newRow("quit event") << SessionEndEvent([] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    });
}

void LifecycleTest::endRunsShutDownOnce()
{
    QFETCH(SessionEndEvent, end);

    Run run;
    const auto& folder = run.folder;
    Form1& form = *run.form;

    end();
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(form.shutDownRan());
    const std::string ini = testsupport::readFile(profilePath(folder));
    QVERIFY2(ini.starts_with(kPlace), ini.c_str());
    QCOMPARE(testsupport::readFile(listPath(folder)), kList);

    // A second end writes nothing more.
    std::filesystem::remove(profilePath(folder));
    std::filesystem::remove(listPath(folder));
    end();
    raiseSignal(SIGTERM);
    requestCommitData();
    form.close();
    QTest::qWait(50);
    QVERIFY(!std::filesystem::exists(profilePath(folder)));
    QVERIFY(!std::filesystem::exists(listPath(folder)));
}

// Asked to save (also at a checkpoint of a session that goes on), the
// program writes the place and the list file and keeps running; its close
// later runs the shut-down as ever.
void LifecycleTest::saveRequestWritesAndKeepsRunning()
{
    Run run;
    const auto& folder = run.folder;
    Form1& form = *run.form;

    requestCommitData();
    QTest::qWait(50);
    QVERIFY(form.isVisible());
    QVERIFY(!form.shutDownRan());
    QVERIFY(testsupport::readFile(profilePath(folder)).starts_with(kPlace));
    QCOMPARE(testsupport::readFile(listPath(folder)), kList);

    form.move(200, 100);
    QTRY_COMPARE(form.pos(), QPoint(200, 100));
    form.close();
    QVERIFY(form.shutDownRan());
    QVERIFY(testsupport::readFile(profilePath(folder)).starts_with("[Locate]\r\nx=3000\r\ny=1500\r\n"));
}

void LifecycleTest::sortSavesWhenDone_data()
{
    QTest::addColumn<bool>("signalled");
    QTest::newRow("LIST alone") << false;
    QTest::newRow("SIGTERM during the sort") << true;
}

// "LIST" saves the sorted table once the list is filled, so that a kill after
// it keeps the order; a signal read at the sort's first yield closes the
// window only after the sort, and its shut-down saves the sorted table too.
void LifecycleTest::sortSavesWhenDone()
{
    QFETCH(bool, signalled);
    testsupport::ExecutableFolder folder;
    window::SessionEnd sessionEnd;
    Form1 form;
    sessionEnd.closes(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Descending names: the sort moves, and so yields to the event loop.
    constexpr std::size_t kNames = 2000;
    for (std::size_t i = 0; i < kNames; ++i) {
        std::string digits = std::to_string(kNames - i);
        digits.insert(0, 5 - digits.size(), '0');
        catalogue::NameList[i] = u"n" + std::u16string(digits.begin(), digits.end());
    }
    if (signalled) {
        raiseSignal(SIGTERM);
    }
    QTest::mouseClick(form.Picture1[1], Qt::LeftButton);
    QCOMPARE(form.isVisible(), !signalled);
    const std::string saved = testsupport::readFile(listPath(folder));
    QCOMPARE(static_cast<std::size_t>(std::ranges::count(saved, '\n')), kNames);
    QVERIFY(saved.starts_with("\"n00001\"\r\n\"n00002\"\r\n"));
    QVERIFY(saved.ends_with("\"n01999\"\r\n\"n02000\"\r\n"));
}

// A file name with a line break is shown but not recorded; its memo takes no
// typing, and the next file's memo does.
void LifecycleTest::unstorableNameTakesNoMemo()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    dropNewFile(form, folder, "two\nlines.txt");
    QCOMPARE(form.Label3[1]->text(), QStringLiteral("two\nlines.txt"));
    form.Text1->setFocus();
    QTest::keyClicks(form.Text1, QStringLiteral("memo"));
    QCOMPARE(form.Text1->text(), QString());
    QVERIFY(!std::filesystem::exists(profilePath(folder)) || testsupport::readFile(profilePath(folder)).find("memo") == std::string::npos);

    dropNewFile(form, folder, "plain.txt");
    QTest::keyClicks(form.Text1, QStringLiteral("memo"));
    QCOMPARE(form.Text1->text(), QStringLiteral("memo"));
    QVERIFY(testsupport::readFile(profilePath(folder)).find("Doc=memo\r\n") != std::string::npos);
}

// Qt's X11 platform ends the process with exit() from the event loop when the
// display goes, here at the first yield of a sort, in a child process: the
// place last seen is written, and the list file, which holds every name
// already, is not replaced by the table in the middle of a move.
void LifecycleTest::exitDuringSortWritesPlaceNotTable()
{
    testsupport::ExecutableFolder folder;
    std::string names;
    for (int i = 2000; i >= 1; --i) {
        names += "\"n" + std::to_string(10000 + i).substr(1) + "\"\r\n";
    }
    testsupport::writeFile(listPath(folder), names);
    std::fflush(stdout);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        g_endsWithoutTeardown = true;
        window::SessionEnd sessionEnd;
        Form1 form;
        sessionEnd.closes(form);
        form.show();
        form.move(100, 50);
        for (int tries = 0; tries < 200 && form.pos() != QPoint(100, 50); ++tries) {
            QTest::qWait(10);
        }
        QTimer::singleShot(0, [] { std::exit(1); });
        QTest::mouseClick(form.Picture1[1], Qt::LeftButton);
        ::_exit(2);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
    QCOMPARE(testsupport::readFile(listPath(folder)), names);
    const std::string ini = testsupport::readFile(profilePath(folder));
    QVERIFY2(ini.find("[Locate]\r\nx=1500\r\ny=750\r\n") != std::string::npos, ini.c_str());
}

QTEST_MAIN(LifecycleTest)
#include "tst_lifecycle.moc"
