// What Qt is given of the program's command line: the program's name alone,
// so that an argument Qt would read as its own option changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QStringList>

#include "app/cli.h"

namespace callog {
namespace {

TEST(QtCommandLine, QtSeesOnlyTheProgramsName) {
    const std::vector<std::vector<std::string>> lines = {
        {"registro-viewer"},
        {"registro-viewer", "--", "-reverse"},
        {"registro-viewer", "--csv", "--", "-reverse"},
        {},
    };
    for (const auto& line : lines) {
        std::vector<std::string> words = line;
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        app::QtCommandLine qt(static_cast<int>(line.size()), argv.data());
        QApplication application(qt.argc(), qt.argv());
        const std::string shown = line.empty() ? "(none)" : line.back();
        EXPECT_EQ(QCoreApplication::arguments().join(QLatin1Char(' ')).toStdString(), "registro-viewer") << shown;
        EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight) << shown;
        EXPECT_EQ(qt.argc(), 1) << shown;
        EXPECT_EQ(qt.argv()[1], nullptr) << shown;
    }
}

}  // namespace
}  // namespace callog
