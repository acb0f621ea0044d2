// Draws the start window and the viewer on a demo log into PNG files, on
// whatever Qt platform runs it (the offscreen one for the README's pictures).
//
//   window-pictures OUTPUT_FOLDER

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>

#include "demolog.h"
#include "platform/qtservices.h"
#include "ui/datagrid.h"
#include "ui/form1.h"
#include "ui/frmcool.h"
#include "ui/program.h"
#include "ui/vieweractions.h"
#include "ui/viewerhost.h"

namespace {

// The viewer with three rows selected and its context menu open on them, the
// menu drawn over the window where it opened.
QPixmap contextMenuPicture(callog::ui::frmcool& viewer, callog::ui::ViewerActions& actions) {
    QTableView* grid = viewer.DBtab->view();
    QAbstractItemModel* model = grid->model();
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(model->index(3, 0), QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(QItemSelection(model->index(2, 0), model->index(4, model->columnCount() - 1)),
                                   QItemSelectionModel::ClearAndSelect);
    const QRect cell = grid->visualRect(model->index(3, 2));
    actions.menu()->popup(grid->viewport()->mapToGlobal(cell.center()));
    QApplication::processEvents();
    QPixmap picture = viewer.grab();
    QPainter painter(&picture);
    painter.drawPixmap(viewer.mapFromGlobal(actions.menu()->pos()), actions.menu()->grab());
    painter.end();
    actions.menu()->hide();
    return picture;
}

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
    contextMenuPicture(*viewer, *program.viewer().actions())
        .save(QString::fromStdString((out / "context-menu.png").string()));
    std::printf("window-pictures: written to %s\n", out.string().c_str());
    return 0;
}
