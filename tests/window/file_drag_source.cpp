// A drag source for the end-to-end tests of the real program (see
// FileDragSource): it prints the action each drag ended with.
#include "tests/window/FileDragSource.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FileDragSource source([](Qt::DropAction action) {
        std::puts(FileDragSource::actionName(action));
        std::fflush(stdout);
    });
    return app.exec();
}
