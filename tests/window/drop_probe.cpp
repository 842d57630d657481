// The main window and a drag source beside it, for the end-to-end drop test:
// a press on the source starts a drag as the next line of standard input
// says, "ACTIONS PROPOSED PATH": the actions offered (a comma list of copy,
// move and link), the one proposed and the file. After each drag it prints
// the action the drag ended with and the file name that the window shows. It
// prints "ready" once both are shown.
#include "tests/support/TestFiles.h"
#include "window/Fonts.h"
#include "window/Form1.h"

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

const char* actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::IgnoreAction:
        return "ignore";
    default:
        return "other";
    }
}

Qt::DropAction actionNamed(const std::string& name)
{
    return name == "copy" ? Qt::CopyAction : name == "move" ? Qt::MoveAction : Qt::LinkAction;
}

class DragSource : public QWidget {
public:
    explicit DragSource(window::Form1& form) : m_form(form) {}

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        std::string line;
        std::getline(std::cin, line);
        std::istringstream words(line);
        std::string offered, proposed, path;
        words >> offered >> proposed >> path;
        Qt::DropActions actions;
        std::istringstream names(offered);
        for (std::string name; std::getline(names, name, ',');) {
            actions |= actionNamed(name);
        }
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction action = drag->exec(actions, actionNamed(proposed));
        std::printf("%s %s\n", actionName(action), qPrintable(m_form.Label3[1]->text()));
        std::fflush(stdout);
    }

private:
    window::Form1& m_form;
};

} // namespace

int main(int argc, char** argv)
{
    testsupport::ExecutableFolder folder("nuvik-drop");
    QApplication app(argc, argv);
    window::setUpFonts();
    window::Form1 form;
    form.show();
    DragSource source(form);
    source.setWindowTitle(QStringLiteral("NuvikDropSource"));
    source.setGeometry(700, 100, 200, 200);
    source.show();
    QTimer::singleShot(0, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
