// `costototale` and the damaged-log recovery `recuperoregistro`.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/services.h"
#include "state/viewer.h"
#include "totals/conversion.h"
#include "totals/totals.h"
#include "totals/totalswalk.h"

namespace callog {

void recuperoregistro(platform::FileNumber log) {
    codiceerrore = 0;
    // The file that was read, asked of its handle while it is still open.
    const std::optional<platform::FileState> read = platform::stateOf(log);
    platform::services().messageBox(
        u"Il file contenente l'archivio è probabilmente corrotto. Ipossibile recuperarlo. il file di registro "
        u"verrà ora rimosso",
        u"Attenzione");
    // The log is moved aside, not deleted: its path is free again and the
    // user's data survive for a look or a repair. Only the file that was read
    // is moved: one put at the path meanwhile (by the logger, a copy, another
    // viewer) is left where it is. The log is still open, so that no file made
    // meanwhile can be given its identity.
    const platform::SetAsideResult aside =
        read ? platform::setAsideDamaged(logPath(), *read) : platform::SetAsideResult{};
    platform::closeAllFiles();
    platform::SetAside outcome = aside.outcome;
    // A file removed while it was open may keep its name until it is closed
    // (on Windows): moved so, it is gone now, as if it had not been there.
    if (outcome == platform::SetAside::moved && !platform::stateAt(aside.target)) outcome = platform::SetAside::failed;
    if (outcome == platform::SetAside::notTheSame) {
        platform::services().messageBox(u"Il file " + logPath() +
                                            u" non è più quello che è stato letto: nel frattempo è stato sostituito "
                                            u"o modificato. Il file non è stato spostato.",
                                        u"Attenzione!");
    } else if (outcome == platform::SetAside::failed) {
        codiceerrore = errors::fileNotFound;
        platform::services().messageBox(u"Ipossibile rimuovere il file di registro delle chiamate: " +
                                            platform::logFolderText() + u"/" + platform::logNameText() +
                                            u". Controllare il percorso e rimuovere manualmente il file",
                                        u"Attenzione!");
    }
    viewer().close();
}

namespace {

// The costs that are not plain, through convertinumero.
class OtherCosts {
public:
    [[gnu::noinline]] double convert(std::span<const std::byte, costoLength> field) {
        platform::decodeCp1252Into(field, cost_);
        return detail::convertinumero(cost_, format_);
    }

private:
    std::u16string cost_;  // decoded anew into the same storage for every cost
    // The user's number format, read for the first cost and again after a message.
    std::optional<platform::NumberFormat> format_;
};

}  // namespace

double costototale(const std::u16string& path, std::int16_t mode) {
    codiceerrore = 0;
    const auto file = openLog(path);
    if (!file) {
        platform::services().messageBox(u"Impossibile aprire il file " + path, u"Attenzione!");
        return 0;
    }

    double total = 0;
    OtherCosts others;
    detail::UnfinishedSlots unfinished(*file, mode);
    const bool whole = detail::forEachEntry(*file, mode, [&total, &others, &unfinished](const SlotFields& entry) {
        double value = 0;
        if (detail::plainCostValue(entry.costo, value)) {
            codiceerrore = 0;
        } else {
            const SlotFields* settled = unfinished.settle(entry);
            if (settled == nullptr) return true;
            value = others.convert(settled->costo);
        }
        total += value;
        if (!std::isfinite(total)) codiceerrore = errors::overflow;
        return codiceerrore == 0;
    });
    if (!whole) {
        // recuperoregistro closes every file, the log included.
        recuperoregistro(*file);
        return 0;
    }

    if (!closeLog(*file)) codiceerrore = errors::badFileNumber;
    return total;
}

}  // namespace callog
