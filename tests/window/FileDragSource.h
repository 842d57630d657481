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
#include <string>
#include <utility>

// The drag source of the end-to-end drop tests: a window "NuvikDropSource"
// at 700, 100, 200 x 200 where a press starts a drag of the file named by the
// next line of standard input, offering copy and move with move proposed, as
// file managers do. After each drag it calls done with the action the drag
// ended with. Shown, it prints "ready" once the event loop runs.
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

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        std::string path;
        std::getline(std::cin, path);
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        m_done(drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction));
    }

private:
    std::function<void(Qt::DropAction)> m_done;
};
