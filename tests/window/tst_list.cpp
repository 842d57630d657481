// What the user does while "LIST" sorts: the actions that touch the name
// table wait for the sort, then act in the order they came, on what the
// window showed when they came; a close waits for all of them.
#include "Form1TestSupport.h"

#include "window/Fonts.h"
#include "window/Sound.h"

#include <QTest>

#include <algorithm>
#include <sstream>
#include <string>

using namespace form1test;

namespace {

// The names of the list file, in file order, joined by blanks.
QString listFileNames(const testsupport::TempFolder& folder)
{
    std::istringstream in(testsupport::readFile(listPath(folder)));
    QStringList names;
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= 3 && line.front() == '"') {
            names << QString::fromStdString(line.substr(1, line.find('"', 1) - 1));
        }
    }
    return names.join(u' ');
}

// The records of the profile other than "Locate", sorted and joined by
// blanks; each with ":" and its memo where one is stored.
QString records(const testsupport::TempFolder& folder)
{
    std::istringstream in(testsupport::readFile(profilePath(folder)));
    QStringList found;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with('[') && line != "[Locate]") {
            found << QString::fromStdString(line.substr(1, line.size() - 2));
        } else if (line.starts_with("Doc=") && line.size() > 4 && !found.isEmpty()) {
            found.back() += QString::fromStdString(":" + line.substr(4));
        }
    }
    found.sort();
    return found.join(u' ');
}

// The record shown and which panels show, or "closed".
QString shownAfter(Form1& form)
{
    if (!form.isVisible()) {
        return QStringLiteral("closed");
    }
    return label(form, QStringLiteral("Label3_1"))->text() + QStringLiteral(" | ") + panels(form);
}

} // namespace

class ListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionsDuringTheSort_data();
    void actionsDuringTheSort();
};

void ListTest::initTestCase()
{
    window::setUpFonts();
}

void ListTest::init()
{
    catalogue::NameList.fill({});
}

void ListTest::cleanup()
{
    window::ReleaseSoundData();
}

void ListTest::actionsDuringTheSort_data()
{
    // Before "LIST" is clicked, k.txt and then a.txt were dropped, so the
    // table holds k.txt, a.txt in slots 0 and 1; at "record" a.txt is shown,
    // at "list" the list panel shows both names and no record.
    QTest::addColumn<QString>("start");
    // What the user does while the sort runs, in this order: "drop b" (a
    // drop of b.txt), "del", "exit", "list", "memo" (typing x in the memo),
    // "click a" (a click on the list entry a.txt).
    QTest::addColumn<QStringList>("steps");
    // The window after the sort and the held actions; then it is closed, if
    // it is still open, and the files are read.
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("listFile");

    const QString showsB = QStringLiteral("b.txt | details shown, list hidden, DEL shown");
    const QString showsList = QStringLiteral("details hidden, list shown, DEL hidden");
    const QString closed = QStringLiteral("closed");

    QTest::newRow("drop, DEL: the DEL deletes the record shown at its click")
        << "record" << QStringList{"drop b", "del"} << showsB << "b.txt k.txt" << "b.txt k.txt";
    QTest::newRow("DEL, drop")
        << "record" << QStringList{"del", "drop b"} << showsB << "b.txt k.txt" << "b.txt k.txt";
    QTest::newRow("EXIT, drop: the drop is recorded and listed before the close")
        << "record" << QStringList{"exit", "drop b"} << closed << "a.txt b.txt k.txt"
        << "b.txt a.txt k.txt";
    QTest::newRow("drop, EXIT")
        << "record" << QStringList{"drop b", "exit"} << closed << "a.txt b.txt k.txt"
        << "b.txt a.txt k.txt";
    QTest::newRow("EXIT, DEL") << "record" << QStringList{"exit", "del"} << closed << "k.txt"
                               << "k.txt";
    QTest::newRow("DEL, EXIT") << "record" << QStringList{"del", "exit"} << closed << "k.txt"
                               << "k.txt";
    QTest::newRow("drop, DEL, EXIT")
        << "record" << QStringList{"drop b", "del", "exit"} << closed << "b.txt k.txt"
        << "b.txt k.txt";
    QTest::newRow("EXIT twice: one shut-down")
        << "record" << QStringList{"exit", "exit"} << closed << "a.txt k.txt" << "a.txt k.txt";
    QTest::newRow("EXIT, LIST, drop: the second sort and the drop come first")
        << "record" << QStringList{"exit", "list", "drop b"} << closed << "a.txt b.txt k.txt"
        << "b.txt a.txt k.txt";
    QTest::newRow("drop, LIST: the second sort lists the dropped name")
        << "record" << QStringList{"drop b", "list"} << "b.txt | " + showsList
        << "a.txt b.txt k.txt" << "a.txt b.txt k.txt";
    QTest::newRow("LIST, drop: the drop shows last")
        << "record" << QStringList{"list", "drop b"} << showsB << "a.txt b.txt k.txt"
        << "b.txt a.txt k.txt";
    QTest::newRow("memo, drop: the memo is the shown record's")
        << "record" << QStringList{"memo", "drop b"} << showsB << "a.txt:x b.txt k.txt"
        << "b.txt a.txt k.txt";
    QTest::newRow("drop, memo: the memo is the shown record's")
        << "record" << QStringList{"drop b", "memo"} << showsB << "a.txt:x b.txt k.txt"
        << "b.txt a.txt k.txt";
    QTest::newRow("list click, DEL: the clicked record goes")
        << "list" << QStringList{"click a", "del"} << "a.txt | " + showsList << "k.txt"
        << "k.txt";
    QTest::newRow("list click, drop, DEL")
        << "list" << QStringList{"click a", "drop b", "del"} << showsB << "b.txt k.txt"
        << "b.txt k.txt";
    QTest::newRow("list click, memo, EXIT")
        << "list" << QStringList{"click a", "memo", "exit"} << closed << "a.txt:x k.txt"
        << "a.txt k.txt";
}

void ListTest::actionsDuringTheSort()
{
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(QString, profile);
    QFETCH(QString, listFile);

    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    dropFile(form, makeFile(folder, "k.txt"));
    dropFile(form, makeFile(folder, "a.txt"));
    QWidget* listButton = control(form, QStringLiteral("Picture1_1"));
    if (start == QLatin1String("list")) {
        QTest::mouseClick(listButton, Qt::LeftButton);
        QCOMPARE(entries(form), (QStringList{QStringLiteral("a.txt"), QStringLiteral("k.txt")}));
        // Unsorted again, so that the next "LIST" has names to move.
        catalogue::NameList.fill({});
        catalogue::NameList[0] = u"k.txt";
        catalogue::NameList[1] = u"a.txt";
    }
    const auto dropped = filesMime({makeFile(folder, "b.txt")});
    const std::string listBefore = testsupport::readFile(listPath(folder));

    bool ran = false;
    runDuringSort(form, [&] {
        ran = true;
        for (const QString& step : steps) {
            if (step == QLatin1String("drop b")) {
                QVERIFY(sendDrop(&form, *dropped).dropAccepted);
            } else if (step == QLatin1String("del")) {
                QTest::mouseClick(control(form, QStringLiteral("Picture1_2")), Qt::LeftButton);
            } else if (step == QLatin1String("exit")) {
                QTest::mouseClick(control(form, QStringLiteral("Picture1_0")), Qt::LeftButton);
            } else if (step == QLatin1String("list")) {
                QTest::mouseClick(listButton, Qt::LeftButton);
            } else if (step == QLatin1String("memo")) {
                memo(form)->setFocus();
                QTest::keyClicks(memo(form), QStringLiteral("x"));
            } else if (step == QLatin1String("click a")) {
                QListView* box = list(form);
                const QModelIndex row = box->model()->index(static_cast<int>(entries(form).indexOf(QStringLiteral("a.txt"))), 0);
                QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(row).center());
                QCOMPARE(label(form, QStringLiteral("Label3_1"))->text(), QStringLiteral("a.txt"));
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        // Nothing that touches the table acted yet.
        QVERIFY(form.isVisible());
        QCOMPARE(testsupport::readFile(listPath(folder)), listBefore);
        QVERIFY(hasSection(folder, "a.txt") && !hasSection(folder, "b.txt"));
    });
    QTest::mouseClick(listButton, Qt::LeftButton);
    QVERIFY(ran);

    QCOMPARE(shownAfter(form), after);
    if (form.isVisible()) {
        form.close();
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(records(folder), profile);
    QCOMPARE(listFileNames(folder), listFile);

    // Nothing is left to change the files once the shut-down ran.
    const std::string profileBytes = testsupport::readFile(profilePath(folder));
    const std::string listBytes = testsupport::readFile(listPath(folder));
    QCoreApplication::processEvents();
    QCOMPARE(testsupport::readFile(profilePath(folder)), profileBytes);
    QCOMPARE(testsupport::readFile(listPath(folder)), listBytes);
}

QTEST_MAIN(ListTest)
#include "tst_list.moc"
