#include "logfile/logfile.h"

#include "platform/services.h"
#include "state/shared.h"

namespace callog {

std::optional<platform::FileNumber> openLog(std::u16string_view path) { return platform::openFile(path); }

SlotRead readSlotBytes(platform::FileNumber file, long k, SlotBytes& out) {
    if (k < 1) return SlotRead::failed;
    const auto read = platform::readAt(file, static_cast<std::uint64_t>(k - 1) * slotSize, out);
    if (!read.ok) return SlotRead::failed;
    return read.filled == 0 ? SlotRead::pastEnd : SlotRead::ok;
}

SlotRead readSlot(platform::FileNumber file, long k, collegamento& out) {
    SlotBytes bytes;
    const SlotRead read = readSlotBytes(file, k, bytes);
    if (read == SlotRead::failed) return read;
    if (!decodeSlot(bytes, out)) return SlotRead::failed;
    return read;
}

bool closeLog(platform::FileNumber file) { return platform::closeFile(file); }

std::int16_t contacollegamenti(const std::u16string& path) {
    codiceerrore = 0;
    const auto file = openLog(path);
    if (!file) {
        codiceerrore = errors::pathNotFound;
        platform::services().messageBox(u"Copiare il file Registro.dat, nella radice del disco C:", u"Attenzione!");
        platform::services().endProgram();
        return 0;
    }
    collegamento header;
    const bool read = readSlot(*file, 1, header) != SlotRead::failed;
    if (!read) codiceerrore = errors::badRecord;
    const bool closed = closeLog(*file);
    if (!closed) codiceerrore = errors::badFileNumber;
    return read && closed ? header.numero : std::int16_t{0};
}

}  // namespace callog
