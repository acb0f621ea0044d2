// The command line's summary of a period.

#include "report/summaryreport.h"

#include "logfile/logfile.h"
#include "platform/logpath.h"
#include "report/summarycsv.h"
#include "state/shared.h"
#include "table/leggicollegamenti.h"

namespace callog::report {

PeriodSummaries periodSummaries(Period period, int billingDay, platform::NumberFormat format) {
    PeriodSummaries report;
    const bool create = platform::logCreatedWhenMissing();
    platform::setLogCreatedWhenMissing(false);
    // As the start window reads it, then as the viewer loads the period.
    numcollegamenti = contacollegamenti(logPath());
    if (numcollegamenti < 0) numcollegamenti = 0;
    tipofiltro = period.mode;
    mesiindietro = period.monthsBack;
    numrighe = -1;  // the loader sets the row count only when it opened the log
    leggicollegamenti(period.mode);
    if (numrighe >= 0) {
        report.opened = true;
        // Both summaries, as the summary window makes them, so that the two agree.
        report.summaries = summariseShown(billingDay, format);
        report.damaged = findLoadedDamagedCost(period.mode, report.checked);
    } else {
        numrighe = 0;
    }
    platform::setLogCreatedWhenMissing(create);
    return report;
}

SummaryReport periodSummaryCsv(Period period, Grouping grouping, int billingDay, platform::NumberFormat format,
                               char separator, const UserOrder& order) {
    PeriodSummaries both = periodSummaries(period, billingDay, format);
    SummaryReport report;
    report.opened = both.opened;
    report.checked = both.checked;
    if (both.opened) {
        sortUsers(both.summaries.byUser, order);
        const Summary& s = grouping == Grouping::month ? both.summaries.byMonth : both.summaries.byUser;
        report.csv = summaryCsv(s.rows, s.total, grouping, format, separator);
    }
    report.damaged = std::move(both.damaged);
    return report;
}

}  // namespace callog::report
