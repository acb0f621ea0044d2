// Draws the start window, the viewer (with its menu, the filter's dialog and a
// filtered, sorted grid) and the summary on a demo log into PNG
// files (the summary's PDF too, its first page), on
// whatever Qt platform runs it (the offscreen one for the README's pictures).
//
//   window-pictures OUTPUT_FOLDER

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>

#include "demolog.h"
#include "platform/qtservices.h"
#include "ui/grid/datagrid.h"
#include "ui/summary/summarywindow.h"
#include "ui/viewer/filterdialog.h"
#include "ui/viewer/form1.h"
#include "ui/viewer/frmcool.h"
#include "ui/viewer/openlog.h"
#include "ui/viewer/program.h"
#include "ui/viewer/shownrowsactions.h"
#include "ui/viewer/usersettings.h"
#include "ui/viewer/vieweractions.h"
#include "ui/viewer/viewerhost.h"

namespace {

// Logs of other years and offices as the recent logs, one of them no longer
// there (shown disabled).
void rememberRecentLogs(const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    for (const char* folder : {"vecchio", "ufficio", "2025", "casa"}) {
        const fs::path log = scratch / "registri" / folder / "Registro.dat";
        fs::create_directories(log.parent_path());
        callog::demo::writeDemoLog(log, {2026, 12, 22});
        callog::ui::rememberLog(log);
    }
    fs::remove(scratch / "registri" / "vecchio" / "Registro.dat");
}

// The viewer with three rows selected and its context menu open on them,
// "Registri recenti" open beside it; the menus drawn where they opened, on a
// picture that holds them and the window.
QPixmap contextMenuPicture(callog::ui::frmcool& viewer, callog::ui::ViewerActions& actions,
                           callog::ui::LogOpening& opening) {
    QTableView* grid = viewer.DBtab->view();
    QAbstractItemModel* model = grid->model();
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(model->index(3, 0), QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(QItemSelection(model->index(2, 0), model->index(4, model->columnCount() - 1)),
                                   QItemSelectionModel::ClearAndSelect);
    const QRect cell = grid->visualRect(model->index(3, 2));
    QMenu* menu = actions.menu();
    menu->popup(grid->viewport()->mapToGlobal(cell.center()));
    QApplication::processEvents();
    QMenu* recent = opening.recentMenu();
    menu->setActiveAction(recent->menuAction());
    recent->popup(menu->mapToGlobal(menu->actionGeometry(recent->menuAction()).topRight()));
    QApplication::processEvents();

    const QRect window(viewer.mapToGlobal(QPoint(0, 0)), viewer.size());
    const QRect all = window.united(menu->geometry()).united(recent->geometry());
    QPixmap picture(all.size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawPixmap(window.topLeft() - all.topLeft(), viewer.grab());
    for (QMenu* open : {menu, recent}) painter.drawPixmap(open->pos() - all.topLeft(), open->grab());
    painter.end();
    recent->hide();
    menu->hide();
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

    // The settings (the recent logs, the summary's billing day) kept in the scratch folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(scratch.string()));
    callog::ui::userSettings()->clear();
    rememberRecentLogs(scratch);

    callog::ui::Program program;
    program.start();
    program.startWindow().grab().save(QString::fromStdString((out / "start-window.png").string()));
    program.startWindow().Command1->click();
    QApplication::processEvents();
    auto* viewer = program.viewer().window();
    if (viewer == nullptr) return 1;
    viewer->grab().save(QString::fromStdString((out / "viewer-window.png").string()));
    contextMenuPicture(*viewer, *program.viewer().actions(), *program.viewer().opening())
        .save(QString::fromStdString((out / "context-menu.png").string()));

    // The filter's dialog on one user's month, then the viewer filtered so and
    // sorted by cost, dearest first; back to every row and the log's order.
    auto* rows = viewer->findChild<callog::ui::ShownRowsActions*>();
    if (rows == nullptr) return 1;
    callog::ui::installFilterDialogRunner([&out](callog::ui::FilterDialog& dialog) {
        dialog.lastMonthButton()->click();
        dialog.userBox()->setCurrentText(QStringLiteral("Mario Rossi"));
        dialog.show();
        dialog.applyButton()->setFocus();
        QApplication::processEvents();
        dialog.grab().save(QString::fromStdString((out / "filter-dialog.png").string()));
        dialog.applyButton()->click();
    });
    rows->chooseFilter();
    callog::ui::installFilterDialogRunner({});
    rows->sortByColumn(3);
    rows->sortByColumn(3);
    QApplication::processEvents();
    viewer->grab().save(QString::fromStdString((out / "filtered-viewer.png").string()));
    rows->logOrder();
    rows->applyFilter({});

    // The summary on the last 14 months, with billing months from the 15th.
    viewer->txtmesi->setText(QStringLiteral("14"));
    auto* summary = callog::ui::SummaryWindow::showFor(viewer);
    if (summary == nullptr) return 1;
    summary->billingDayBox->setValue(15);
    summary->resize(summary->width(), 620);
    QApplication::processEvents();
    summary->grab().save(QString::fromStdString((out / "summary-window.png").string()));
    // The first page of its PDF, drawn by pdftoppm (poppler-utils).
    const std::filesystem::path pdf = scratch / "Riepilogo.pdf";
    if (const auto failed = summary->exportPdf(QString::fromStdString(pdf.string()))) {
        std::fprintf(stderr, "window-pictures: %s\n", failed->toLocal8Bit().constData());
        return 1;
    }
    const QString page = QString::fromStdString((out / "summary-pdf").string());
    if (QProcess::execute(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
             QStringLiteral("-f"), QStringLiteral("1"), QString::fromStdString(pdf.string()), page}) != 0)
        return 1;
    std::printf("window-pictures: written to %s\n", out.string().c_str());
    return 0;
}
