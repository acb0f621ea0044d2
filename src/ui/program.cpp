/*
 * Shows the form and emits finished once neither the form nor the viewer host is open; either one
 * closing leads to windowClosed, the form's own closing clearing formOpen_ first.
 */
#include "ui/program.h"

#include "ui/form1.h"
#include "ui/viewerhost.h"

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
    form_->Form_Load();
    form_->show();
    formOpen_ = true;
}

void Program::windowClosed() {
    if (!formOpen_ && !viewer_->isOpen()) emit finished();
}

}  // namespace callog::ui
