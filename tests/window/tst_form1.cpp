/*
 * Drives a real Form1 through Qt Test and checks what a user would see together with what ends up
 * in the profile, in the saved list and in the global NameList. A typical test makes a temporary
 * folder, then a form that keeps its files there, sends it synthetic drops, clicks, keys or
 * pointer moves, and compares panels, labels and files afterwards. NameList and SoundData are
 * global and outlive each form, so init and cleanup empty them between tests. The last three tests
 * act while a sort holds NameList: the action runs from the event loop inside a click on "LIST",
 * and its effect is expected only after the sort.
 */
#include "Form1TestSupport.h"

#include "catalogue/DisplayTexts.h"
#include "catalogue/NameList.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"
#include "window/Fonts.h"
#include "window/Form1.h"
#include "window/Sound.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using window::Form1;
using namespace form1test;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kAccent(255, 156, 0);
// This is both the idle caption colour and the lilac of the background bitmap's bar, which
// windowAfterStartUp samples at column 120.
const QColor kIdle(206, 156, 206);

// The sizes of the two embedded sounds, which tell which one was started last.
constexpr std::size_t kHoverSoundBytes = 1052;
// SoundData is recognised by its length alone, so these two sizes must differ and must follow the
// embedded sounds if those are replaced.
constexpr std::size_t kClickSoundBytes = 31484;

// The colours of the captions "EXIT", "LIST", "DEL".
QString captionColours(Form1& form)
{
    // Gives one word for each caption in index order, for example "idle accent idle" while the
    // pointer is on "LIST". A colour that is neither of the two known ones comes out as its hex
    // name, so a failed comparison shows the actual colour.
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const QColor c = label(form, QStringLiteral("Label1_%1").arg(i))->palette().color(QPalette::WindowText);
        names << (c == kAccent ? QStringLiteral("accent") : c == kIdle ? QStringLiteral("idle") : c.name());
    }
    return names.join(u' ');
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds a test from the slot of the
// same name ending in _data, once per row. The class has no fields: each test builds its own
// folder and form, so tests share nothing but the program's globals.
class Form1Test : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs once before the first test, while init and cleanup surround each test and
    // each data row, cleanup even after a failure.
    void initTestCase();
    void init();
    void cleanup();

    void controlPlaces_data();
    void controlPlaces();
    void coloursAndFonts();
    void windowAfterStartUp();
    void startUpPosition_data();
    void startUpPosition();
    void shutDownWritesPlaceThenList_data();
    void shutDownWritesPlaceThenList();
    void panelsThroughTheCommands();
    void listEntryChosenByKeyboard();
    void dropAccepted_data();
    void dropAccepted();
    void dropRefused_data();
    void dropRefused();
    void dropWithoutFileList();
    void dropKeepsBytesThatAreNotUtf8();
    void hoverRule();
    void pointerOverPanelsChangesNothing();
    void clickLeavesHoverAlone();
    void deleteHidesItselfUnderPointer();
    void pressMovesWindowOnlyFromBackground_data();
    void pressMovesWindowOnlyFromBackground();
    void memoWritesEachUserEdit();
    void loadedLongMemoIsNotWrittenBack();
    void closeDuringSortWaitsForIt();
    void deleteDuringSortWaitsForIt();
    void dropDuringSortWaitsForIt();
};

// The fonts are set up once, before any Form1 is built, which is the order the drop probe's main
// keeps as well. coloursAndFonts depends on it when it checks which real font a family resolves
// to.
void Form1Test::initTestCase()
{
    window::setUpFonts();
}

// Names left by an earlier test would take up slots: dropAccepted expects its file in slot 0 and
// slot 1 empty, and the sort tests count on an exact number of free slots.
void Form1Test::init()
{
    catalogue::NameList.fill({});
}

// Dropping the sound here keeps one test's hover or click sound from being taken for the next
// test's.
void Form1Test::cleanup()
{
    window::ReleaseSoundData();
}

// Each row names a control, its parent's object name, its rectangle within that parent and its
// caption. Qt Test stores a plain literal streamed into a row as a QString, which is why literals
// fit the QString columns.
void Form1Test::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry"); // pixels: the designed twips over 15
    QTest::addColumn<QString>("caption");

    QTest::newRow("EXIT box") << "Picture1_0" << "Form1" << QRect(8, 344, 97, 28) << "";
    QTest::newRow("LIST box") << "Picture1_1" << "Form1" << QRect(8, 56, 97, 28) << "";
    QTest::newRow("DEL box") << "Picture1_2" << "Form1" << QRect(8, 88, 97, 28) << "";
    // The index in this array is the index in the control names, and also the value HoverIndex
    // takes: 0 for EXIT, 1 for LIST, 2 for DEL.
    const char* captions[] = {"EXIT", "LIST", "DEL"};
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("caption %s", captions[i]) << QStringLiteral("Label1_%1").arg(i)
                                                << QStringLiteral("Picture1_%1").arg(i)
                                                << QRect(24, 8, 73, 18) << captions[i];
    }
    // The three panels have the same rectangle, so only one can be seen at a time; this is why
    // panels() reports hidden and shown rather than places.
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("panel %d", i) << QStringLiteral("Picture2_%1").arg(i) << "Form1"
                                     << QRect(192, 56, 417, 257) << "";
    }
    QTest::newRow("list box") << "List1" << "Picture2_1" << QRect(8, 8, 401, 244) << "";
    QTest::newRow("memo") << "Text1" << "Picture2_0" << QRect(8, 120, 401, 18) << "";

    // Values of width 345 start at x 64 and end at 64 + 345 = 409, the right edge of the memo (8 +
    // 401). The sixth and seventh entries share the line at y 96, so their values are narrower:
    // the first ends at 64 + 113 = 177, before the second caption starts at 200.
    const struct {
        const char* caption;
        QPoint captionAt;
        QPoint valueAt;
        int valueWidth;
    } rows[] = {
        {"フルパス", {8, 16}, {64, 16}, 345},  {"ファイル名", {8, 32}, {64, 32}, 345},
        {"サイズ", {8, 48}, {64, 48}, 345},    {"作成", {8, 64}, {64, 64}, 345},
        {"属性", {8, 80}, {64, 80}, 345},      {"Ver", {8, 96}, {64, 96}, 113},
        {"製品", {200, 96}, {256, 96}, 113},
    };
    for (int i = 0; i < 7; ++i) {
        QTest::addRow("detail caption %d", i)
            << QStringLiteral("Label2_%1").arg(i) << "Picture2_0" << QRect(rows[i].captionAt, QSize(57, 17))
            << QString::fromUtf8(rows[i].caption);
        QTest::addRow("detail value %d", i) << QStringLiteral("Label3_%1").arg(i) << "Picture2_0"
                                            << QRect(rows[i].valueAt, QSize(rows[i].valueWidth, 17)) << "";
    }
}

// The form is not shown here: places and captions must already be right when the constructor
// returns.
void Form1Test::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);

    // The folder is declared before the form, here and in the other tests, so that it is destroyed
    // after it: the form's Nuvik.ini and Nuvik.dat are looked for in this folder.
    testsupport::ExecutableFolder folder;
    Form1 form;
    QWidget* widget = control(form, name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    // The caption column is compared only for labels. The Picture1 boxes are left out by name,
    // since their words belong to the Label1 children, which have rows of their own.
    if (auto* text = qobject_cast<QLabel*>(widget); text && !name.startsWith(QLatin1String("Picture1"))) {
        QCOMPARE(text->text(), caption);
        // The mask drops the vertical alignment bits, so only the horizontal part has to be left.
        QCOMPARE(text->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }
}

// Checks palettes and fonts on a form that is not shown. Which palette role counts depends on the
// widget: Window for the filled background of panels and boxes, WindowText for labels, Base and
// Text for the list box and the memo.
void Form1Test::coloursAndFonts()
{
    testsupport::ExecutableFolder folder;
    Form1 form;

    for (int i = 0; i < 3; ++i) {
        QWidget* panel = control(form, QStringLiteral("Picture2_%1").arg(i));
        QVERIFY(panel->autoFillBackground());
        QCOMPARE(panel->palette().color(QPalette::Window), kBlack);
        QWidget* box = control(form, QStringLiteral("Picture1_%1").arg(i));
        QCOMPARE(box->palette().color(QPalette::Window), kBlack);

        QLabel* caption = label(form, QStringLiteral("Label1_%1").arg(i));
        // The caption lies on its box, so it must not paint a background of its own or it would
        // cover the picture beneath.
        QVERIFY(!caption->autoFillBackground());
        const QFont font = caption->font();
        // family() is the name that was asked for, while QFontInfo below gives the font that is
        // really used. Both are checked, so a missing substitute font fails the test even though
        // the requested name is right.
        QCOMPARE(font.family(), QStringLiteral("ＭＳ Ｐ明朝"));
        QCOMPARE(font.pointSizeF(), 14.25);
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPMincho"));
    }
    QCOMPARE(captionColours(form), QStringLiteral("idle idle idle"));

    for (const char* name : {"List1", "Text1"}) {
        QWidget* widget = control(form, QLatin1String(name));
        QCOMPARE(widget->palette().color(QPalette::Base), kBlack);
        QCOMPARE(widget->palette().color(QPalette::Text), kAccent);
    }
    for (int i = 0; i < 7; ++i) {
        for (const auto& name : {QStringLiteral("Label2_%1").arg(i), QStringLiteral("Label3_%1").arg(i)}) {
            QLabel* detail = label(form, name);
            QVERIFY2(!detail->autoFillBackground(), qPrintable(name));
            QCOMPARE(detail->palette().color(QPalette::WindowText), kAccent);
            QCOMPARE(QFontInfo(detail->font()).family(), QStringLiteral("IPAPGothic"));
        }
    }
}

// Checks the state straight after construction, before any show, so nothing here may depend on a
// first paint or on the event loop.
void Form1Test::windowAfterStartUp()
{
    testsupport::ExecutableFolder folder;
    Form1 form;

    QCOMPARE(form.windowTitle(), QStringLiteral("Nuvik 1.00"));
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form.size(), QSize(617, 395));
    QVERIFY(form.acceptDrops());
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(32, 32)));
    QCOMPARE(panels(form), QStringLiteral("details hidden, list hidden, DEL hidden"));
    // isVisible() would be false for every child of a form that is not shown; isVisibleTo() tells
    // whether the child would appear once the form does.
    QVERIFY(!control(form, QStringLiteral("Picture2_2"))->isVisibleTo(&form));
    QVERIFY(control(form, QStringLiteral("Picture1_0"))->isVisibleTo(&form));
    QVERIFY(control(form, QStringLiteral("Picture1_1"))->isVisibleTo(&form));
    QCOMPARE(form.HoverIndex, std::int16_t{-1});
    // The list box stays empty until "LIST" fills it.
    QCOMPARE(entryCount(form), 0);

    // The background bitmap unscaled at the top-left: a lilac bar at column
    // 120, the black field right of it; the end cap's mauve in each box.
    const QImage image = form.grab().toImage();
    // grab() paints the widget into a pixmap even though the form is not shown. The second point,
    // (300, 200), lies inside the panels' rectangle, so it also shows that no panel covers the
    // bitmap with anything but black.
    QCOMPARE(image.pixelColor(120, 150), kIdle);
    QCOMPARE(image.pixelColor(300, 200), kBlack);
    const QImage box = control(form, QStringLiteral("Picture1_1"))->grab().toImage();
    QCOMPARE(box.pixelColor(15, 14), QColor(148, 99, 148));
    QCOMPARE(box.pixelColor(0, 0), kBlack);
    QCOMPARE(box.pixelColor(90, 2), kBlack);
}

// The profile holds twips, 15 to a pixel, so x=-1500 and y=750 give (-100, 50). Only when both
// values read as 0 is the window's present place taken and written back; a single 0 is an ordinary
// coordinate, as x=0, y=300 giving (0, 20) shows.
void Form1Test::startUpPosition_data()
{
    QTest::addColumn<QByteArray>("profile"); // empty: no profile file
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QByteArray>("after"); // empty: left as it was

    const QByteArray firstRun("[Locate]\r\nx=0\r\ny=0\r\n");
    // The present place of a new, unplaced window is 0, 0 on this platform.
    QTest::newRow("first run: present place written") << QByteArray() << QPoint(0, 0) << firstRun;
    // The odd spelling "00" reads as 0 but differs from the "0" that is written, so the file
    // itself shows that a write took place.
    QTest::newRow("both read 0: present place written")
        << QByteArray("[Locate]\r\nx=00\r\ny=0\r\n") << QPoint(0, 0) << firstRun;
    QTest::newRow("damaged values read 0: present place written")
        << QByteArray("[Locate]\r\nx=left\r\ny=\r\n") << QPoint(0, 0) << firstRun;
    QTest::newRow("x 0, y not: nothing written")
        << QByteArray("[Locate]\r\nx=0\r\ny=300\r\n") << QPoint(0, 20) << QByteArray();
    // A place partly off the left edge is kept as stored. The last row is wholly outside: 60000 /
    // 15 = 4000 is pulled back to 800 - 617 = 183, while y stays at 45 / 15 = 3.
    QTest::newRow("negative left")
        << QByteArray("[Locate]\r\nx=-1500\r\ny=750\r\n") << QPoint(-100, 50) << QByteArray();
    // This platform's one screen is 800 x 600: the window is 617 x 395.
    QTest::newRow("off the screen: the nearest place on it")
        << QByteArray("[Locate]\r\nx=60000\r\ny=45\r\n") << QPoint(183, 3) << QByteArray();
}

void Form1Test::startUpPosition()
{
    QFETCH(QByteArray, profile);
    QFETCH(QPoint, place);
    QFETCH(QByteArray, after);

    testsupport::ExecutableFolder folder;
    // An empty column means that no file is made, not that an empty one is. The comparison after
    // construction then relies on readFile giving an empty string for a file that does not exist.
    if (!profile.isEmpty()) {
        testsupport::writeFile(profilePath(folder), profile.toStdString());
    }
    // The profile has to be in place first, because the form takes its position while it is being
    // constructed.
    Form1 form;
    QCOMPARE(form.pos(), place);
    // A first run stores the place once the first frame is painted.
    QCOMPARE(QByteArray::fromStdString(testsupport::readFile(profilePath(folder))), profile);
    showAndWait(form);
    QCOMPARE(form.pos(), place);
    // The write follows the first paint through the event loop, so the comparison is retried until
    // it holds. An empty "after" stands for an unchanged file and falls back to the starting
    // profile.
    QTRY_COMPARE(QByteArray::fromStdString(testsupport::readFile(profilePath(folder))),
                 after.isEmpty() ? profile : after);
}

void Form1Test::shutDownWritesPlaceThenList_data()
{
    QTest::addColumn<bool>("byExit");
    QTest::newRow("EXIT") << true;
    QTest::newRow("closed by the system") << false;
}

// Ends the program in two ways and expects the same files from both. The list starts as b, a and
// must be saved as b, a, c: shutting down keeps the slot order and does not sort, and the dropped
// file goes into the first free slot after the loaded names.
void Form1Test::shutDownWritesPlaceThenList()
{
    QFETCH(bool, byExit);

    testsupport::ExecutableFolder folder;
    testsupport::writeFile(listPath(folder), "\"b.txt\"\r\n\"a.txt\"\r\n");
    Form1 form;
    showAndWait(form);
    // The first run's place is stored right after the first frame.
    QTRY_VERIFY(hasSection(folder, "Locate"));
    dropFile(form, makeFile(folder, "c.txt"));
    form.move(100, 50);
    // The place must have settled before the form closes, since this is the one that gets stored:
    // 100 x 15 = 1500 and 50 x 15 = 750.
    QTRY_COMPARE(form.pos(), QPoint(100, 50));

    if (byExit) {
        QTest::mouseClick(control(form, QStringLiteral("Picture1_0")), Qt::LeftButton);
        QCOMPARE(window::SoundData.size(), kClickSoundBytes);
    } else {
        // Closing the QWindow instead of calling the widget's close() takes the route of a close
        // request from the window system.
        form.windowHandle()->close();
    }
    QTRY_VERIFY(!form.isVisible());

    const std::string ini = testsupport::readFile(profilePath(folder));
    // Only the start is compared, because the section of the dropped file follows. Locate comes
    // first because it was already stored before the drop, which the wait above makes sure of.
    QVERIFY2(ini.starts_with("[Locate]\r\nx=1500\r\ny=750\r\n"), ini.c_str());
    QCOMPARE(testsupport::readFile(listPath(folder)), std::string("\"b.txt\"\r\n\"a.txt\"\r\n\"c.txt\"\r\n"));
}

// Walks through the panel changes in one go: a drop shows the details and "DEL", "LIST" swaps them
// for the list, choosing an entry swaps back, and "DEL" leaves no panel. Clicks alternate between
// a button's box and its caption, as both must work.
void Form1Test::panelsThroughTheCommands()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    QCOMPARE(panels(form), QStringLiteral("details hidden, list hidden, DEL hidden"));

    const auto path = makeFile(folder, "a.txt");
    dropFile(form, path);
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
    QCOMPARE(label(form, QStringLiteral("Label3_0"))->text(), QString::fromStdString(path.string()));
    QCOMPARE(label(form, QStringLiteral("Label3_1"))->text(), QStringLiteral("a.txt"));

    QTest::mouseClick(control(form, QStringLiteral("Label1_1")), Qt::LeftButton);
    QCOMPARE(panels(form), QStringLiteral("details hidden, list shown, DEL hidden"));
    QCOMPARE(entries(form), QStringList{QStringLiteral("a.txt")});

    // A second LIST gives the same list, nothing doubled.
    QTest::mouseClick(control(form, QStringLiteral("Picture1_1")), Qt::LeftButton);
    QCOMPARE(entries(form), QStringList{QStringLiteral("a.txt")});

    // A click on the entry shows the record and writes nothing.
    const std::string before = testsupport::readFile(profilePath(folder));
    // The label already reads "a.txt" from the drop. Clearing it first means the later check can
    // pass only if the click on the entry filled it again.
    label(form, QStringLiteral("Label3_1"))->clear();
    QListView* box = list(form);
    // Mouse events of a list view go to its viewport, and visualRect() is in viewport coordinates,
    // so the two belong together.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(box->model()->index(0, 0)).center());
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
    QCOMPARE(label(form, QStringLiteral("Label3_1"))->text(), QStringLiteral("a.txt"));
    QCOMPARE(testsupport::readFile(profilePath(folder)), before);

    QTest::mouseClick(control(form, QStringLiteral("Label1_2")), Qt::LeftButton);
    QCOMPARE(panels(form), QStringLiteral("details hidden, list hidden, DEL hidden"));
    // "DEL" must remove both traces of the record: its section in the profile and its name in
    // NameList.
    QVERIFY(!hasSection(folder, "a.txt"));
    QVERIFY(std::ranges::none_of(catalogue::NameList, [](const auto& name) { return name == u"a.txt"; }));

    // The refill leaves no entry selected, which shows no record.
    QTest::mouseClick(control(form, QStringLiteral("Picture1_1")), Qt::LeftButton);
    QCOMPARE(panels(form), QStringLiteral("details hidden, list shown, DEL hidden"));
    QCOMPARE(entries(form), QStringList{});
}

// The files are dropped as b, then a, and listed as a, b, so this also checks that "LIST" sorts.
// Filling the list must not select an entry by itself, or the details would replace the list at
// once.
void Form1Test::listEntryChosenByKeyboard()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    dropFile(form, makeFile(folder, "b.txt"));
    dropFile(form, makeFile(folder, "a.txt"));
    QTest::mouseClick(control(form, QStringLiteral("Picture1_1")), Qt::LeftButton);
    QCOMPARE(entries(form), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    QCOMPARE(panels(form), QStringLiteral("details hidden, list shown, DEL hidden"));

    QListView* box = list(form);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    QTRY_VERIFY(box->currentIndex().isValid());
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
    // The record is compared with whichever entry became current, so the test does not depend on
    // the row that the first Down key lands on.
    QCOMPARE(label(form, QStringLiteral("Label3_1"))->text(), box->currentIndex().data().toString());
}

// Covers each kind of control that passes a drop on to the form. The buttons "EXIT" and "DEL" are
// absent: they refuse drops and have their rows in dropRefused_data.
void Form1Test::dropAccepted_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << "Form1";
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("panel %d", i) << QStringLiteral("Picture2_%1").arg(i);
    }
    for (int i = 0; i < 7; ++i) {
        QTest::addRow("detail caption %d", i) << QStringLiteral("Label2_%1").arg(i);
        QTest::addRow("detail value %d", i) << QStringLiteral("Label3_%1").arg(i);
    }
    QTest::newRow("list box") << "List1";
    // A list view's viewport is a widget of its own and is the one under the pointer in a real
    // drag, so it has a row besides the list box.
    QTest::newRow("list box viewport") << "List1 viewport";
    QTest::newRow("memo") << "Text1";
    QTest::newRow("LIST box") << "Picture1_1";
    QTest::newRow("LIST caption") << "Label1_1";
}

// Events are sent straight to the target, so even the controls that are hidden at start-up can be
// tested without showing the form.
void Form1Test::dropAccepted()
{
    QFETCH(QString, target);

    testsupport::ExecutableFolder folder;
    Form1 form;
    const auto first = makeFile(folder, "dropped.txt");
    const auto second = makeFile(folder, "second.txt");
    const auto mime = filesMime({first, second});

    const DropAnswer answer = sendDrop(control(form, target), *mime);
    QVERIFY(answer.enterAccepted);
    QVERIFY(answer.moveAccepted);
    QVERIFY(answer.dropAccepted);
    // sendDrop proposes a move and reports copy only if enter, move and drop all changed to copy;
    // otherwise it gives IgnoreAction. Answering with copy matters because a source that is told
    // its file was moved may delete it.
    QCOMPARE(answer.dropAction, Qt::CopyAction);

    // Only the first file is shown and recorded.
    QCOMPARE(label(form, QStringLiteral("Label3_0"))->text(), QString::fromStdString(first.string()));
    QCOMPARE(label(form, QStringLiteral("Label3_1"))->text(), QStringLiteral("dropped.txt"));
    QVERIFY(hasSection(folder, "dropped.txt"));
    QVERIFY(!hasSection(folder, "second.txt"));
    QVERIFY(catalogue::NameList[0] == u"dropped.txt");
    QVERIFY(catalogue::NameList[1].empty());
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
    // A line edit accepts dropped text by default, so an empty memo shows that the file's address
    // was not inserted into it.
    QCOMPARE(memo(form)->text(), QString());
    QCOMPARE(entryCount(form), 0);
}

void Form1Test::dropRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("EXIT box") << "Picture1_0";
    QTest::newRow("EXIT caption") << "Label1_0";
    QTest::newRow("DEL box") << "Picture1_2";
    QTest::newRow("DEL caption") << "Label1_2";
}

void Form1Test::dropRefused()
{
    QFETCH(QString, target);

    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    // A record shown, so that "DEL" is there to refuse the drop.
    dropFile(form, makeFile(folder, "shown.txt"));
    const std::string before = testsupport::readFile(profilePath(folder));
    const auto mime = filesMime({makeFile(folder, "dropped.txt")});

    // sendDrop goes on to the drop even when enter and move were refused, so the refusal of the
    // drop itself is tested and not just the earlier answers.
    const DropAnswer answer = sendDrop(control(form, target), *mime);
    QVERIFY(!answer.enterAccepted);
    QVERIFY(!answer.moveAccepted);
    QVERIFY(!answer.dropAccepted);
    QCOMPARE(testsupport::readFile(profilePath(folder)), before);
    // Slot 0 holds shown.txt, so slot 1 is where a wrongly recorded file would appear.
    QVERIFY(catalogue::NameList[1].empty());
    QCOMPARE(label(form, QStringLiteral("Label3_1"))->text(), QStringLiteral("shown.txt"));
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
}

// Drops plain text, which carries no file list, first on a fresh form and then on a form with a
// record and a memo. In both cases the drop is accepted as a copy but must leave the profile
// unchanged.
void Form1Test::dropWithoutFileList()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    QMimeData text;
    text.setText(QStringLiteral("dragged words"));
    // The start-up's own write of a first run's place comes with the first frame.
    showAndWait(form);
    QTRY_VERIFY(testsupport::readFile(profilePath(folder)).starts_with("[Locate]"));

    // From start-up: the details panel and "DEL" show, nothing is written.
    const std::string atStart = testsupport::readFile(profilePath(folder));
    QCOMPARE(sendDrop(&form, text).dropAction, Qt::CopyAction);
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
    QCOMPARE(testsupport::readFile(profilePath(folder)), atStart);

    dropFile(form, makeFile(folder, "noted.txt"));
    memo(form)->setFocus();
    QTest::keyClicks(memo(form), QStringLiteral("note"));
    QVERIFY(storedMemo(u"noted.txt") == u"note");
    // Keeps the seven detail values as they are before the second drop, so that each can be
    // compared afterwards.
    const QStringList shown = [&] {
        QStringList texts;
        for (int i = 0; i < 7; ++i) {
            texts << label(form, QStringLiteral("Label3_%1").arg(i))->text();
        }
        return texts;
    }();
    const std::string before = testsupport::readFile(profilePath(folder));

    // Text dragged onto the memo empties it and inserts nothing.
    const DropAnswer answer = sendDrop(memo(form), text);
    QVERIFY(answer.dropAccepted);
    QCOMPARE(answer.dropAction, Qt::CopyAction);
    QCOMPARE(memo(form)->text(), QString());
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(label(form, QStringLiteral("Label3_%1").arg(i))->text(), shown[i]);
    }
    // The memo was emptied by the program, not by the user, so the stored "note" must survive in
    // the profile.
    QCOMPARE(testsupport::readFile(profilePath(folder)), before);
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
}

// A file name on Linux is a string of bytes that need not be UTF-8. The name must come through the
// drop, the label and the conversion back without losing a byte, or the file could no longer be
// found by the path shown.
void Form1Test::dropKeepsBytesThatAreNotUtf8()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    const std::string name = "caf\xe9.txt"; // Latin-1, not valid UTF-8
    const auto path = makeFile(folder, name, "abc");
    auto mime = std::make_unique<QMimeData>();
    // The address is built by hand, with the odd byte written as %E9 and the slashes left alone.
    // filesMime would not do, since it goes through QString::fromStdString, which replaces bytes
    // that are not valid UTF-8.
    mime->setUrls({QUrl::fromEncoded("file://" + QByteArray::fromStdString(path.string()).toPercentEncoding("/"))});

    sendDrop(&form, *mime);
    const std::u16string shownPath = label(form, QStringLiteral("Label3_0"))->text().toStdU16String();
    QVERIFY(shownPath == platform::fromUtf8(path.string()));
    QVERIFY(platform::toUtf8(shownPath) == path.string());
    QCOMPARE(label(form, QStringLiteral("Label3_2"))->text().toStdU16String(),
             catalogue::GetSizeText(platform::fromUtf8(path.string())));
    // Makes sure that the size text of a real file differs from that of a missing one; without
    // this the comparison above would also hold if the path had been damaged.
    QVERIFY(catalogue::GetSizeText(platform::fromUtf8(path.string()))
            != catalogue::GetSizeText(platform::fromUtf8((folder.path() / "missing").string())));
}

// Entering a button colours its caption and plays the hover sound once; moving between its box and
// caption does nothing more, and the bare background sets HoverIndex back to -1. SoundData is
// released before the steps that expect a sound or silence, so its size tells what that step alone
// did.
void Form1Test::hoverRule()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    QWidget* listBox = control(form, QStringLiteral("Picture1_1"));
    QWidget* listCaption = control(form, QStringLiteral("Label1_1"));

    window::ReleaseSoundData();
    QTest::mouseMove(listCaption);
    QCOMPARE(form.HoverIndex, std::int16_t{1});
    QCOMPARE(captionColours(form), QStringLiteral("idle accent idle"));
    QCOMPARE(window::SoundData.size(), kHoverSoundBytes);

    // Moving on inside the same button, off its caption, plays nothing more.
    window::ReleaseSoundData();
    // x 4 is left of the caption, which starts at x 24 in the box, so this move leaves the caption
    // but not the button.
    QTest::mouseMove(listBox, QPoint(4, 14));
    QTest::mouseMove(listCaption, QPoint(2, 2));
    QCOMPARE(form.HoverIndex, std::int16_t{1});
    QVERIFY(window::SoundData.empty());

    // The bare background resets, and re-arms the sound.
    QTest::mouseMove(&form, QPoint(50, 200));
    // (50, 200) is bare background: left of the panels, which start at x 192, below the "DEL" box,
    // which ends at y 116, and above "EXIT" at y 344.
    QCOMPARE(form.HoverIndex, std::int16_t{-1});
    QCOMPARE(captionColours(form), QStringLiteral("idle idle idle"));
    QTest::mouseMove(listBox, QPoint(4, 14));
    QCOMPARE(form.HoverIndex, std::int16_t{1});
    QCOMPARE(window::SoundData.size(), kHoverSoundBytes);

    // Straight from one button to another.
    window::ReleaseSoundData();
    QTest::mouseMove(control(form, QStringLiteral("Label1_0")));
    QCOMPARE(form.HoverIndex, std::int16_t{0});
    QCOMPARE(captionColours(form), QStringLiteral("accent idle idle"));
    QCOMPARE(window::SoundData.size(), kHoverSoundBytes);

    // Where the hidden "DEL" lies, the pointer is over the background.
    QTest::mouseMove(&form, QPoint(50, 100));
    QCOMPARE(form.HoverIndex, std::int16_t{-1});
}

// The panels and their contents are neither a button nor the background: passing over them must
// keep the last button lit and start no sound. HoverIndex therefore stays 1 on all of them instead
// of going back to -1.
void Form1Test::pointerOverPanelsChangesNothing()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    dropFile(form, makeFile(folder, "shown.txt"));
    QTest::mouseMove(control(form, QStringLiteral("Picture1_1")));
    QCOMPARE(form.HoverIndex, std::int16_t{1});

    window::ReleaseSoundData();
    for (const char* name : {"Picture2_0", "Label2_3", "Label3_0", "Label3_6", "Text1"}) {
        QTest::mouseMove(control(form, QLatin1String(name)), QPoint(3, 3));
        QVERIFY2(form.HoverIndex == 1, name);
    }
    // The memo ends at y 138 of the panel, so this point is on the panel's empty lower part.
    QTest::mouseMove(control(form, QStringLiteral("Picture2_0")), QPoint(300, 200));
    QCOMPARE(form.HoverIndex, std::int16_t{1});
    QCOMPARE(captionColours(form), QStringLiteral("idle accent idle"));
    QVERIFY(window::SoundData.empty());

    // "DEL" shows with the record; the list panel after "LIST".
    QTest::mouseMove(control(form, QStringLiteral("Picture1_2")));
    QCOMPARE(form.HoverIndex, std::int16_t{2});
    QTest::mouseClick(control(form, QStringLiteral("Picture1_2")), Qt::LeftButton);
    QTest::mouseMove(control(form, QStringLiteral("Label1_1")));
    QTest::mouseClick(control(form, QStringLiteral("Label1_1")), Qt::LeftButton);
    QCOMPARE(panels(form), QStringLiteral("details hidden, list shown, DEL hidden"));
    QTest::mouseMove(list(form)->viewport(), QPoint(50, 50));
    QTest::mouseMove(control(form, QStringLiteral("Picture2_1")), QPoint(2, 2));
    QCOMPARE(form.HoverIndex, std::int16_t{1});
}

void Form1Test::clickLeavesHoverAlone()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    QWidget* listCaption = control(form, QStringLiteral("Label1_1"));
    QTest::mouseMove(listCaption);
    // The move onto the caption has just started the hover sound; releasing it makes the size
    // checked below come from the click.
    window::ReleaseSoundData();

    QTest::mouseClick(listCaption, Qt::LeftButton);
    QCOMPARE(form.HoverIndex, std::int16_t{1});
    QCOMPARE(captionColours(form), QStringLiteral("idle accent idle"));
    QCOMPARE(window::SoundData.size(), kClickSoundBytes);
    QCOMPARE(panels(form), QStringLiteral("details hidden, list shown, DEL hidden"));
}

// Hiding the button does not reset the hover state by itself: HoverIndex stays 2 until the pointer
// next moves. That move goes to the box's centre in form coordinates, one pixel to the right, so
// that it differs from the position the pointer already has.
void Form1Test::deleteHidesItselfUnderPointer()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    dropFile(form, makeFile(folder, "gone.txt"));
    QWidget* delBox = control(form, QStringLiteral("Picture1_2"));
    QTest::mouseMove(delBox);
    QTest::mouseClick(delBox, Qt::LeftButton);
    QVERIFY(delBox->isHidden());
    QCOMPARE(form.HoverIndex, std::int16_t{2});
    QCOMPARE(captionColours(form), QStringLiteral("idle idle accent"));

    // The next pointer move there is over the background.
    QTest::mouseMove(&form, delBox->geometry().center() + QPoint(1, 0));
    QCOMPARE(form.HoverIndex, std::int16_t{-1});
    QCOMPARE(captionColours(form), QStringLiteral("idle idle idle"));
}

// The only row that moves the window is the bare background. The panels, their labels, the memo
// and the buttons must keep a press to themselves.
void Form1Test::pressMovesWindowOnlyFromBackground_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("moves");
    QTest::newRow("bare background") << "Form1" << QPoint(50, 200) << true;
    QTest::newRow("details panel") << "Picture2_0" << QPoint(300, 200) << false;
    QTest::newRow("detail caption") << "Label2_0" << QPoint(3, 3) << false;
    QTest::newRow("detail value") << "Label3_4" << QPoint(3, 3) << false;
    QTest::newRow("memo") << "Text1" << QPoint(3, 3) << false;
    QTest::newRow("LIST box") << "Picture1_1" << QPoint(4, 14) << false;
    QTest::newRow("LIST caption") << "Label1_1" << QPoint(3, 3) << false;
}

void Form1Test::pressMovesWindowOnlyFromBackground()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(bool, moves);

    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    dropFile(form, makeFile(folder, "shown.txt"));
    QWidget* widget = control(form, target);

    // Without a window manager the window follows the pointer by grabbing it.
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    // The grab shows whether a move has begun: it must be the form's when the row says so, and not
    // otherwise.
    QCOMPARE(QWidget::mouseGrabber() == &form, moves);
    // Released outside, so that a press on a button makes no click.
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(-3, -3));
    QTRY_VERIFY(QWidget::mouseGrabber() == nullptr);
    // In the button rows this also proves that pressing "LIST" and letting go outside it did not
    // run the command.
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
}

void Form1Test::memoWritesEachUserEdit()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    dropFile(form, makeFile(folder, "memo.txt"));
    QLineEdit* box = memo(form);
    box->setFocus();
    // storedMemo gives "(none)" when the key is absent, so an empty result means that the drop
    // already wrote an empty Doc for the new record.
    QVERIFY(storedMemo(u"memo.txt").empty());

    // "text" is what the memo shows after the key and "stored" what the profile then holds. They
    // part whenever the memo becomes empty, as that is not written: after "a" is deleted the
    // profile still says "a", and after "xy" is deleted it still says "xy".
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        const char16_t* stored;
    } steps[] = {
        {"type a", Qt::Key_A, Qt::NoModifier, "a", u"a"},
        {"type b", Qt::Key_B, Qt::NoModifier, "ab", u"ab"},
        {"type c", Qt::Key_C, Qt::NoModifier, "abc", u"abc"},
        {"delete c", Qt::Key_Backspace, Qt::NoModifier, "ab", u"ab"},
        {"delete b", Qt::Key_Backspace, Qt::NoModifier, "a", u"a"},
        {"delete a: the emptied memo is not written", Qt::Key_Backspace, Qt::NoModifier, "", u"a"},
        {"type x", Qt::Key_X, Qt::NoModifier, "x", u"x"},
        {"type y", Qt::Key_Y, Qt::NoModifier, "xy", u"xy"},
        {"select all", Qt::Key_A, Qt::ControlModifier, "xy", u"xy"},
        {"delete the selection", Qt::Key_Delete, Qt::NoModifier, "", u"xy"},
        {"undo", Qt::Key_Z, Qt::ControlModifier, "xy", u"xy"},
    };
    // Each step builds on the one before, so the order of the table matters; the step's name is
    // printed if it fails.
    for (const auto& step : steps) {
        QTest::keyClick(box, step.key, step.modifiers);
        QVERIFY2(box->text() == QLatin1String(step.text), step.name);
        QVERIFY2(storedMemo(u"memo.txt") == step.stored, step.name);
    }
}

// The memo shows at most 127 characters of a stored text when a record is loaded. Loading must not
// write that shortened text back, so the 200 characters stay in the profile until the user edits.
void Form1Test::loadedLongMemoIsNotWrittenBack()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    const auto path = makeFile(folder, "long.txt");
    dropFile(form, path);
    const std::u16string longMemo(200, u'm');
    // Written straight to the profile behind the form's back; the second drop of the same file
    // makes the form load it.
    QVERIFY(profile::SetIniString(u"long.txt", u"Doc", longMemo));

    dropFile(form, path);
    QCOMPARE(memo(form)->text(), QString(127, u'm'));
    QVERIFY(testsupport::readFile(profilePath(folder)).find("Doc=" + std::string(200, 'm') + "\r\n")
            != std::string::npos);

    // The first keystroke stores the text shown, with that edit.
    memo(form)->setFocus();
    memo(form)->end(false);
    QTest::keyClick(memo(form), Qt::Key_X);
    // From here on the profile holds the 127 characters shown plus the x, 128 in all, and the rest
    // of the 200 is gone.
    QVERIFY(testsupport::readFile(profilePath(folder)).find("Doc=" + std::string(127, 'm') + "x\r\n")
            != std::string::npos);
}

// A close that arrives during a sort must be put off, or the list would be saved half sorted.
// NameList gets 9999 names and one empty slot; the empty slot writes no line, so 9999 lines are
// expected.
void Form1Test::closeDuringSortWaitsForIt()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    fillDescending(catalogue::kNameListSlots - 1);

    bool ran = false;
    // These start with the failing value, so the test cannot pass unless the action really ran and
    // set them.
    bool closedDuringSort = true;
    bool savedDuringSort = true;
    runDuringSort(form, [&] {
        ran = true;
        form.close();
        closedDuringSort = !form.isVisible();
        savedDuringSort = std::filesystem::exists(listPath(folder));
    });
    // The click returns only after the sort. The action gets its turn because events are handled
    // while the sort runs, and "ran" below proves that it did.
    QTest::mouseClick(control(form, QStringLiteral("Picture1_1")), Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(!closedDuringSort);
    QVERIFY(!savedDuringSort);
    QTRY_VERIFY(!form.isVisible());

    // Saved once the sort had finished: in sorted order.
    const std::string saved = testsupport::readFile(listPath(folder));
    QVERIFY(saved.starts_with("\"n00000\"\r\n\"n00001\"\r\n"));
    QVERIFY(saved.ends_with("\"n09997\"\r\n\"n09998\"\r\n"));
    QCOMPARE(std::ranges::count(saved, '\n'), 9999);
}

// Here 9998 names fill slots 0 to 9997, the dropped foo.txt takes slot 9998 and the last slot
// stays empty. "DEL" is then clicked while "LIST" is sorting, and foo.txt must still have its
// section at that moment.
void Form1Test::deleteDuringSortWaitsForIt()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    fillDescending(catalogue::kNameListSlots - 2);
    dropFile(form, makeFile(folder, "foo.txt"));
    QVERIFY(catalogue::NameList[catalogue::kNameListSlots - 2] == u"foo.txt");

    bool ran = false;
    bool deletedDuringSort = true;
    runDuringSort(form, [&] {
        ran = true;
        QTest::mouseClick(control(form, QStringLiteral("Picture1_2")), Qt::LeftButton);
        deletedDuringSort = !hasSection(folder, "foo.txt");
    });
    QTest::mouseClick(control(form, QStringLiteral("Picture1_1")), Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(!deletedDuringSort);

    // Deleted once the list was filled: the list keeps the entry until the
    // next "LIST", as after any "DEL".
    QVERIFY(!hasSection(folder, "foo.txt"));
    QVERIFY(std::ranges::none_of(catalogue::NameList, [](const auto& name) { return name == u"foo.txt"; }));
    // The 9998 filled names and foo.txt make 9999 entries, one fewer than the slots, as the empty
    // slot is not listed.
    QCOMPARE(entryCount(form), int{catalogue::kNameListSlots} - 1);
    QCOMPARE(entries(form).count(QStringLiteral("foo.txt")), 1);
    QCOMPARE(panels(form), QStringLiteral("details hidden, list shown, DEL hidden"));
}

void Form1Test::dropDuringSortWaitsForIt()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    showAndWait(form);
    fillDescending(catalogue::kNameListSlots - 1);
    const auto mime = filesMime({makeFile(folder, "new.txt")});

    bool ran = false;
    // All fields start as false and IgnoreAction, so the checks below fail if the drop was never
    // sent.
    DropAnswer answer{};
    bool recordedDuringSort = true;
    runDuringSort(form, [&] {
        ran = true;
        answer = sendDrop(memo(form), *mime);
        // Either trace counts as recording too early: a section in the profile or a file name in
        // the details.
        recordedDuringSort = hasSection(folder, "new.txt")
            || !label(form, QStringLiteral("Label3_1"))->text().isEmpty();
    });
    QTest::mouseClick(control(form, QStringLiteral("Picture1_1")), Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(answer.dropAccepted);
    QCOMPARE(answer.dropAction, Qt::CopyAction);
    QVERIFY(!recordedDuringSort);

    // Recorded after the sort: the free slot that the sort put first takes it.
    QVERIFY(hasSection(folder, "new.txt"));
    QVERIFY(catalogue::NameList[0] == u"new.txt");
    QVERIFY(catalogue::NameList[1] == u"n00000");
    QCOMPARE(label(form, QStringLiteral("Label3_1"))->text(), QStringLiteral("new.txt"));
    QCOMPARE(memo(form)->text(), QString());
    // The drop ran after the list was filled, so its record is what shows.
    QCOMPARE(panels(form), QStringLiteral("details shown, list hidden, DEL shown"));
}

// Supplies a main that creates the QApplication the widgets need and then runs the test class. The
// moc output is included below because a Q_OBJECT class defined in a source file needs it in the
// same file.
QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
