#pragma once

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

// The drag source of the end-to-end drop tests: a window "NuvikDropSource"
// at 700, 100, 200 x 200 where a press starts a drag as the next line of
// standard input says, "ACTIONS PROPOSED PATH": the actions offered (a comma
// list of copy, move and link), the one proposed and the file. After each
// drag it calls done with the action the drag ended with. Shown, it prints
// "ready" once the event loop runs.
class FileDragSource : public QWidget {
public:
    explicit FileDragSource(std::function<void(Qt::DropAction)> done) : m_done(std::move(done))
    {
        setWindowTitle(QStringLiteral("NuvikDropSource"));
        setGeometry(700, 100, 200, 200);
        show();
        QTimer::singleShot(0, [] {
            std::puts("ready");
            std::fflush(stdout);
        });
    }

    static const char* actionName(Qt::DropAction action)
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

    static Qt::DropAction actionNamed(const std::string& name)
    {
        return name == "copy" ? Qt::CopyAction : name == "move" ? Qt::MoveAction : Qt::LinkAction;
    }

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
        m_done(drag->exec(actions, actionNamed(proposed)));
    }

private:
    std::function<void(Qt::DropAction)> m_done;
};
