// The program's windows and when it ends.

#include "ui/viewer/program.h"

#include <QApplication>
#include <QPushButton>

#include "ui/viewer/form1.h"
#include "ui/viewer/viewerhost.h"

namespace callog::ui {

Program::Program() : viewer_(std::make_unique<ViewerHost>()), form_(std::make_unique<Form1>(*viewer_)) {
    connect(form_.get(), &Form1::closed, this, [this] {
        formOpen_ = false;
        windowClosed();
    });
    connect(viewer_.get(), &ViewerHost::closed, this, &Program::windowClosed);
}

Program::~Program() = default;

void Program::start() {
    // Both windows are tool windows, which Qt leaves out when it decides that the
    // last window has closed: closing a message box would end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    form_->Form_Load();
    form_->show();
    formOpen_ = true;
}

void Program::showViewer() { form_->Command1->click(); }

void Program::windowClosed() {
    if (!formOpen_ && !viewer_->isOpen()) emit finished();
}

}  // namespace callog::ui
