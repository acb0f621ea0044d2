// `recuperoregistro`: the damaged log set aside (only the file that was read), the viewer closed.

#include <optional>

#include "logfile/logfile.h"
#include "platform/errorcode.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/services.h"
#include "state/viewer.h"
#include "totals/totals.h"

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

}  // namespace callog
