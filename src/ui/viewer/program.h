#pragma once
// The whole program: the start window and the single viewer. It ends when
// neither window is open (both are tool windows, which Qt leaves out when it
// decides whether the last window has closed).

#include <memory>

#include <QObject>

namespace callog::ui {

class Form1;
class ViewerHost;

class Program : public QObject {
    Q_OBJECT
public:
    Program();
    ~Program() override;

    // Loads the start window (reading the entry count) and shows it. When the
    // log cannot be opened the program ends inside this call, before any window
    // is shown.
    void start();

    // Opens the viewer over the start window, as a click on "Mostra" does.
    void showViewer();

    Form1& startWindow() { return *form_; }
    ViewerHost& viewer() { return *viewer_; }

signals:
    // Neither window is open any more.
    void finished();

private:
    void windowClosed();

    std::unique_ptr<ViewerHost> viewer_;
    std::unique_ptr<Form1> form_;
    bool formOpen_ = false;
};

}  // namespace callog::ui
