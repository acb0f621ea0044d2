// `costototale`: the period's costs converted and summed; a cost that cannot be converted starts the recovery.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/services.h"
#include "totals/conversion.h"
#include "totals/totals.h"
#include "totals/totalswalk.h"

namespace callog {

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

// The plain costs of a part of the walk, in the log's order.
struct CostPart {
    std::vector<double> values;
    void clear() { values.clear(); }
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
    // Of this walk alone: a walk inside a message box of this one has its own.
    detail::SideParts<CostPart> parts;
    const bool whole = detail::forEachEntryBeside(
        *file, mode, parts,
        [](const SlotFields& entry, CostPart& part) {
            double value = 0;
            if (!detail::plainCostValue(entry.costo, value)) return false;
            part.values.push_back(value);
            return true;
        },
        [&total, &others, &unfinished](const SlotFields& entry) {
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
        },
        [&total](const CostPart& part) -> std::optional<bool> {
            // As the walk adds a plain cost.
            for (const double value : part.values) {
                codiceerrore = 0;
                total += value;
                if (!std::isfinite(total)) {
                    codiceerrore = errors::overflow;
                    return false;
                }
            }
            return true;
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
