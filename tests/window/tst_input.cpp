// What the user types or pastes into the memo box, through the real widget,
// against the record on disk.
#include "catalogue/NameList.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"
#include "window/Fonts.h"
#include "window/Form1.h"
#include "window/Sound.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <string>

using window::Form1;

namespace {

QLineEdit* memo(Form1& form)
{
    // findChild searches by object name and returns null if no child has it, so the name given to
    // the box in the form must stay Text1.
    return form.findChild<QLineEdit*>(QStringLiteral("Text1"));
}

// The profile's bytes, where the record's Doc line is looked for.
std::string profileBytes(const testsupport::TempFolder& folder)
{
    return testsupport::readFile(folder.path() / "Nuvik.ini");
}

// The line breaks on both sides make the match cover a whole line: with "Doc=abdz" on disk, a
// search for "abd" fails. The section is not looked at, so this suits tests that record one file.
bool storesDoc(const testsupport::TempFolder& folder, const std::string& cp932)
{
    return profileBytes(folder).find("\r\nDoc=" + cp932 + "\r\n") != std::string::npos;
}

// Drops a new file of that name on the window, which shows its record with
// an empty memo.
void dropNew(Form1& form, const testsupport::TempFolder& folder, const std::string& name)
{
    const auto path = folder.path() / name;
    testsupport::writeFile(path, "12345");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
    const QPoint at = form.rect().center();
    // QApplication hands a drop to the widget that accepted the drag before it, so the enter event
    // has to go first.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
}

// Types text key by key, as a keyboard or an input method delivers it: each
// character (a surrogate pair as one) as the text of one key press.
void type(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "a😀b" has four UTF-16 units: i is 0 for "a", 1 for the pair, and the extra step below
        // takes it to 3 for "b". A high surrogate at the very end is sent alone.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

// Shows the window active with a new record and gives the memo box the
// focus; null if the window did not become active.
QLineEdit* focusedMemoOfNewRecord(Form1& form, const testsupport::TempFolder& folder)
{
    form.show();
    QApplication::setActiveWindow(&form);
    // QVERIFY returns without a value and so cannot stand in a function with a result; callers
    // test for null instead.
    if (!QTest::qWaitForWindowActive(&form)) {
        return nullptr;
    }
    dropNew(form, folder, "shown.txt");
    // Focus comes last, when the window is active and a record is there for the memo to belong to.
    memo(form)->setFocus();
    return memo(form);
}

} // namespace

// Each test builds its own folder and form, but the name list, the clipboard and the sound data
// belong to the whole process and outlive them.
class InputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { window::setUpFonts(); }
    // Runs before every data row. Names left by an earlier row would upset the tests that expect
    // one list row or an empty first entry.
    void init() { catalogue::NameList.fill({}); }
    // Runs after every row, also a failed one, when the test's local form is already destroyed.
    void cleanup() { window::ReleaseSoundData(); }

    void pasteKeepsOneLine_data();
    void pasteKeepsOneLine();
    void charactersCp932CannotHold_data();
    void charactersCp932CannotHold();
    void listClickLeavesMemoOutOfReach();
    void dragWithoutCopyRefused_data();
    void dragWithoutCopyRefused();
};

void InputTest::pasteKeepsOneLine_data()
{
    QTest::addColumn<QString>("before"); // typed first
    QTest::addColumn<int>("cursor");     // where the paste goes
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("byShortcut"); // Ctrl+V, else QLineEdit::paste
    QTest::addColumn<QString>("after");
    // Text alone would not show where the paste left the cursor; the place of the "z" does.
    QTest::addColumn<QString>("thenZ"); // after a "z" typed next

    QTest::newRow("LF: the first line")
        << "" << 0 << "first line\nsecond line" << true << "first line" << "first linez";
    QTest::newRow("CRLF: the first line") << "" << 0 << "one\r\ntwo\r\n" << false << "one" << "onez";
    QTest::newRow("CR alone") << "" << 0 << "old Mac\rline" << true << "old Mac" << "old Macz";
    // "ad" with the cursor at 1 takes only "b", giving "abd" with the cursor at 2, so the "z"
    // makes "abzd" and not "abdz".
    QTest::newRow("into the middle: the text after the cursor stays")
        << "ad" << 1 << "b\nx\ny" << true << "abd" << "abzd";
    QTest::newRow("ending in a break") << "note " << 5 << "kept\n" << false << "note kept" << "note keptz";
    QTest::newRow("one line: as it is") << "a" << 1 << " plain" << true << "a plain" << "a plainz";
}

void InputTest::pasteKeepsOneLine()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, clipboard);
    QFETCH(bool, byShortcut);
    QFETCH(QString, after);
    QFETCH(QString, thenZ);

    // Declared before the form, so that it is destroyed after it and the folder exists for the
    // form's whole life.
    testsupport::ExecutableFolder folder;
    Form1 form;
    QLineEdit* box = focusedMemoOfNewRecord(form, folder);
    QVERIFY(box != nullptr);
    type(box, before);
    // Typing leaves the cursor at the end of the text, so it is placed only now.
    box->setCursorPosition(cursor);

    QApplication::clipboard()->setText(clipboard);
    if (byShortcut) {
        // The shortcut goes through the box's key handling, while paste() is called directly; both
        // ways in must cut the text at the break.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else {
        box->paste();
    }
    QCOMPARE(box->text(), after);
    // The form is still open here, so the edit itself must have written the profile. The rows are
    // plain ASCII, for which the UTF-8 of toStdString and code page 932 have the same bytes.
    QVERIFY2(storesDoc(folder, after.toStdString()), profileBytes(folder).c_str());

    // The edits after the paste are stored too, at the cursor the paste left.
    QTest::keyClick(box, Qt::Key_Z);
    QCOMPARE(box->text(), thenZ);
    QVERIFY2(storesDoc(folder, thenZ.toStdString()), profileBytes(folder).c_str());
}

void InputTest::charactersCp932CannotHold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("stored"); // the Doc value's bytes

    // Code page 932 holds kana, kanji and the full-width forms, not accented
    // Latin letters, Hangul or characters beyond the BMP.
    QTest::newRow("typed accent") << "café" << "" << "caf?" << QByteArray("caf?");
    // Two Hangul syllables give two question marks; the space and the Latin letters stay.
    QTest::newRow("pasted Hangul") << "" << "한국 memo" << "?? memo" << QByteArray("?? memo");
    QTest::newRow("pasted emoji, one ? per character")
        << "a" << "😀b" << "a?b" << QByteArray("a?b");
    // Typed and pasted parts end up in one value: five characters of two bytes each, ten bytes in
    // all.
    QTest::newRow("Japanese kept") << "メモ" << "、漢字" << "メモ、漢字"
                                    << QByteArray("\x83\x81\x83\x82\x81\x41\x8a\xbf\x8e\x9a");
}

void InputTest::charactersCp932CannotHold()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);

    testsupport::ExecutableFolder folder;
    Form1 form;
    QLineEdit* box = focusedMemoOfNewRecord(form, folder);
    QVERIFY(box != nullptr);
    type(box, typed);
    // An empty cell means no paste at all; the clipboard may still hold an earlier row's text.
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    // The question marks must stand in the box as well as on disk, so the user sees what is
    // stored.
    QCOMPARE(box->text(), shown);
    QVERIFY2(storesDoc(folder, stored.toStdString()), profileBytes(folder).c_str());

    // The cursor stands after what was put in, so typing goes on there.
    QTest::keyClick(box, Qt::Key_Z);
    QCOMPARE(box->text(), shown + u'z');
    QVERIFY2(storesDoc(folder, stored.toStdString() + "z"), profileBytes(folder).c_str());
}

void InputTest::listClickLeavesMemoOutOfReach()
{
    testsupport::ExecutableFolder folder;
    Form1 form;
    QVERIFY(focusedMemoOfNewRecord(form, folder) != nullptr);
    type(memo(form), QStringLiteral("important memo"));
    QVERIFY(storesDoc(folder, "important memo"));
    // Taken after the memo is stored, so that the comparison at the end shows any later write that
    // changes the profile.
    const std::string before = profileBytes(folder);

    QTest::mouseClick(form.findChild<QWidget*>(QStringLiteral("Label1_1")), Qt::LeftButton);
    auto* list = form.findChild<QAbstractItemView*>(QStringLiteral("List1"));
    // The one row is the file dropped at the start, since the name list was emptied before the
    // test.
    QCOMPARE(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    // Retries while events are processed, as the picture need not be visible as soon as the click
    // returns.
    QTRY_VERIFY(form.findChild<QWidget*>(QStringLiteral("Picture2_0"))->isVisible());
    QCOMPARE(memo(form)->text(), QStringLiteral("important memo"));
    // A selection would be replaced by the next key typed, and the memo lost.
    QVERIFY(!memo(form)->hasSelectedText());

    // A key typed now reaches whatever holds the focus: not the memo.
    QWidget* focus = QApplication::focusWidget();
    // With no focus widget the key goes to the window itself, which must not pass it to the memo
    // either.
    QTest::keyClick(focus != nullptr ? focus : &form, Qt::Key_X);
    QCOMPARE(memo(form)->text(), QStringLiteral("important memo"));
    QCOMPARE(profileBytes(folder), before);
}

// Crosses 22 targets, the window and 21 controls, with two offers lacking a copy, which makes 44
// rows. Flags travel as int and are cast back in the test.
void InputTest::dragWithoutCopyRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("offered"); // Qt::DropActions
    QTest::addColumn<int>("proposed");

    QStringList targets{QStringLiteral("Form1"), QStringLiteral("List1"), QStringLiteral("Text1"),
                        QStringLiteral("Picture1_1"), QStringLiteral("Label1_1")};
    for (int i = 0; i < 3; ++i) {
        targets << QStringLiteral("Picture2_%1").arg(i);
    }
    for (int i = 0; i < 7; ++i) {
        targets << QStringLiteral("Label2_%1").arg(i) << QStringLiteral("Label3_%1").arg(i);
    }
    for (const QString& target : targets) {
        QTest::addRow("%s, move only", qPrintable(target)) << target << int(Qt::MoveAction) << int(Qt::MoveAction);
        QTest::addRow("%s, move or link", qPrintable(target))
            << target << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::LinkAction);
    }
}

void InputTest::dragWithoutCopyRefused()
{
    QFETCH(QString, target);
    QFETCH(int, offered);
    QFETCH(int, proposed);

    testsupport::ExecutableFolder folder;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::string atStart = profileBytes(folder);
    // findChild looks only at descendants, so the window itself has to be picked by hand.
    QWidget* control = target == QLatin1String("Form1") ? &form : form.findChild<QWidget*>(target);
    QVERIFY(control != nullptr);

    const auto path = folder.path() / "moved.txt";
    testsupport::writeFile(path, "12345");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
    const auto actions = Qt::DropActions::fromInt(static_cast<unsigned>(offered));
    const auto action = static_cast<Qt::DropAction>(proposed);
    const QPoint at = control->rect().center();
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    // The constructor chooses an action from those offered; this puts the row's own in its place,
    // such as a link where a move is offered too.
    enter.setDropAction(action);
    // Qt offers an enter event that a control does not accept to its parents up to the window, so
    // their answer counts here as well.
    QCoreApplication::sendEvent(control, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(action);
    QCoreApplication::sendEvent(control, &move);
    QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(action);
    QCoreApplication::sendEvent(control, &drop);

    QVERIFY(!enter.isAccepted());
    QVERIFY(!move.isAccepted());
    QVERIFY(!drop.isAccepted());
    // Refusing the events is not enough: the file must also leave no trace in the profile, the
    // name list or the label.
    QCOMPARE(profileBytes(folder), atStart);
    QVERIFY(catalogue::NameList[0].empty());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Label3_1"))->text(), QString());
}

// Creates the QApplication that widgets and clipboard need and runs the private slots. The moc
// file is included after it because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(InputTest)
#include "tst_input.moc"
