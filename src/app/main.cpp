// Starts the program on its start window.

#include <QApplication>

#include "platform/qtservices.h"
#include "platform/services.h"
#include "ui/program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    callog::platform::QtServices services;
    callog::platform::installServices(&services);

    callog::ui::Program program;
    // The program decides its end itself: when neither of its windows is open.
    QObject::connect(&program, &callog::ui::Program::finished, &app, &QApplication::quit, Qt::QueuedConnection);
    program.start();
    return QApplication::exec();
}
