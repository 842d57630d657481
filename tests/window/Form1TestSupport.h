#pragma once

// Finding the main window's controls, dropping files on them and acting
// while a sort holds NameList, for the tests of the main window.

#include "catalogue/NameList.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"
#include "window/Form1.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace form1test {

using window::Form1;

inline QWidget* control(Form1& form, const QString& name)
{
    if (name == QLatin1String("Form1")) {
        return &form;
    }
    if (name == QLatin1String("List1 viewport")) {
        return form.findChild<QListView*>(QStringLiteral("List1"))->viewport();
    }
    return form.findChild<QWidget*>(name);
}

inline QLabel* label(Form1& form, const QString& name)
{
    return form.findChild<QLabel*>(name);
}

inline QListView* list(Form1& form)
{
    return form.findChild<QListView*>(QStringLiteral("List1"));
}

// The text of entry row of the list box.
inline QString entry(Form1& form, int row)
{
    return list(form)->model()->index(row, 0).data().toString();
}

inline int entryCount(Form1& form)
{
    return list(form)->model()->rowCount();
}

inline QLineEdit* memo(Form1& form)
{
    return form.findChild<QLineEdit*>(QStringLiteral("Text1"));
}

// Which of the details panel, the list panel and "DEL" are shown.
inline QString panels(Form1& form)
{
    const auto shown = [&](const char* name) {
        return control(form, QLatin1String(name))->isHidden() ? "hidden" : "shown";
    };
    return QStringLiteral("details %1, list %2, DEL %3")
        .arg(QLatin1String(shown("Picture2_0")), QLatin1String(shown("Picture2_1")),
             QLatin1String(shown("Picture1_2")));
}

inline QStringList entries(Form1& form)
{
    QStringList texts;
    for (int i = 0; i < entryCount(form); ++i) {
        texts << entry(form, i);
    }
    return texts;
}

inline std::filesystem::path profilePath(const testsupport::TempFolder& folder)
{
    return folder.path() / "Nuvik.ini";
}

inline std::filesystem::path listPath(const testsupport::TempFolder& folder)
{
    return folder.path() / "Nuvik.dat";
}

inline std::filesystem::path makeFile(const testsupport::TempFolder& folder, const std::string& name,
                               std::string_view content = "12345")
{
    const auto path = folder.path() / name;
    testsupport::writeFile(path, content);
    return path;
}

inline std::unique_ptr<QMimeData> filesMime(std::initializer_list<std::filesystem::path> paths)
{
    QList<QUrl> urls;
    for (const auto& path : paths) {
        urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

struct DropAnswer {
    bool enterAccepted;
    bool moveAccepted;
    bool dropAccepted;
    Qt::DropAction dropAction;
};

// Sends a drag's enter, move and drop to target, offering copy and move as
// file managers do.
inline DropAnswer sendDrop(QWidget* target, const QMimeData& mime)
{
    const QPoint at = target->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(target, &drop);
    const bool copies = enter.dropAction() == Qt::CopyAction && move.dropAction() == Qt::CopyAction;
    return {enter.isAccepted(), move.isAccepted(), drop.isAccepted(),
            copies ? drop.dropAction() : Qt::IgnoreAction};
}

inline void dropFile(Form1& form, const std::filesystem::path& path)
{
    const auto mime = filesMime({path});
    sendDrop(&form, *mime);
}

inline std::u16string storedMemo(const std::u16string& section)
{
    return profile::GetIniString(section, u"Doc", u"(none)");
}

inline bool hasSection(const testsupport::TempFolder& folder, const std::string& name)
{
    return testsupport::readFile(profilePath(folder)).find("[" + name + "]") != std::string::npos;
}

// Fills slots 0 to count - 1 with names in descending order ("n09998", ...,
// "n00000" for 9999), so that a sort moves nearly every one of them.
inline void fillDescending(std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = QStringLiteral("n%1").arg(count - 1 - i, 5, 10, QLatin1Char('0')).toStdString();
        catalogue::NameList[i] = platform::fromUtf8(name);
    }
}

// Runs action once from the event loop while a sort holds NameList, posting
// itself again until then; the posts end with form.
inline void runDuringSort(Form1& form, std::function<void()> action, int tries = 100)
{
    QTimer::singleShot(0, &form, [&form, action = std::move(action), tries]() mutable {
        if (catalogue::nameListHeld()) {
            action();
        } else if (tries > 0) {
            runDuringSort(form, std::move(action), tries - 1);
        }
    });
}

inline void showAndWait(Form1& form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

} // namespace form1test
