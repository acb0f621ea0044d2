#pragma once
// What the tests of the totals share: a temporary folder for the log, recorded
// messages with a fixed date and a recording viewer.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "logfile/logfile.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog {

// Names a parameterised test after the `name` of its case.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& c) const {
        return c.param.name;
    }
};

class TotalsTest : public ::testing::Test {
protected:
    // Writes the log and sets the count the start window would have read.
    void writeLog(const fixture::LogBuilder& log, std::int16_t count) {
        log.write(dir.log());
        numcollegamenti = count;
    }

    const std::u16string path{logPath()};
    testing::TempFolder dir;  // first: it resets the shared state
    testing::RecordingServices services;
    testing::RecordingViewer viewer;
};

}  // namespace callog
