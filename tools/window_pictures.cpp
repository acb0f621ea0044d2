// Draws the start window and the viewer on a demo log into PNG files, on
// whatever Qt platform runs it (the offscreen one for the README's pictures).
//
//   window-pictures OUTPUT_FOLDER

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QPixmap>
#include <QPushButton>

#include "demolog.h"
#include "platform/qtservices.h"
#include "ui/form1.h"
#include "ui/frmcool.h"
#include "ui/program.h"
#include "ui/viewerhost.h"

namespace {

// Real services with the date fixed, so that the pictures stay the same.
class PictureServices final : public callog::platform::Services {
public:
    void messageBox(std::u16string_view, std::u16string_view) override {}
    callog::platform::CivilDate today() override { return {2026, 12, 22}; }
    callog::platform::NumberFormat numberFormat() override { return callog::platform::italianFormat; }
    std::int32_t openDocument(std::u16string_view) override { return 42; }
    void endProgram() override { std::exit(1); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path out = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(out);
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "callog-window-pictures";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    callog::demo::writeDemoLog(scratch / "Registro.dat", {2026, 12, 22});

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    PictureServices services;
    callog::platform::installServices(&services);

    callog::ui::Program program;
    program.start();
    program.startWindow().grab().save(QString::fromStdString((out / "start-window.png").string()));
    program.startWindow().Command1->click();
    QApplication::processEvents();
    auto* viewer = program.viewer().window();
    if (viewer == nullptr) return 1;
    viewer->grab().save(QString::fromStdString((out / "viewer-window.png").string()));
    std::printf("window-pictures: written to %s\n", out.string().c_str());
    return 0;
}
