// The main window and a drag source beside it (see FileDragSource), for the
// end-to-end drop test. After each drag it prints the action the drag ended
// with and the file name that the window shows.
#include "tests/support/TestFiles.h"
#include "tests/window/FileDragSource.h"
#include "window/Fonts.h"
#include "window/Form1.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv)
{
    testsupport::ExecutableFolder folder("nuvik-drop");
    QApplication app(argc, argv);
    window::setUpFonts();
    window::Form1 form;
    form.show();
    FileDragSource source([&form](Qt::DropAction action) {
        std::printf("%s %s\n", FileDragSource::actionName(action), qPrintable(form.Label3[1]->text()));
        std::fflush(stdout);
    });
    return app.exec();
}
