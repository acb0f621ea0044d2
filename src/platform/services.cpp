// The installed services and the defaults that stand in before any is installed.

#include "platform/services.h"

#include "platform/clock.h"

#include <cstdlib>
#include <thread>

namespace callog::platform {

namespace detail {
bool servicesTodayIsSystemToday = true;  // the default services' date
bool todayFromSystemClock = true;
}  // namespace detail

namespace {

// Used before anything else is installed: no windows, today's date from the
// system clock, Italian separators.
class DefaultServices final : public Services {
public:
    void messageBox(std::u16string_view, std::u16string_view) override {}
    CivilDate today() override { return systemToday(); }
    bool todayIsSystemToday() const override { return true; }
    NumberFormat numberFormat() override { return italianFormat; }
    std::int32_t openDocument(std::u16string_view) override { return 0; }
    void endProgram() override { std::exit(EXIT_FAILURE); }
};

DefaultServices defaultServices;
Services* current = &defaultServices;

}  // namespace

std::chrono::steady_clock::time_point Services::steadyNow() { return std::chrono::steady_clock::now(); }

void Services::pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }

Services& services() { return *current; }

Services* installServices(Services* s) {
    Services* previous = current == &defaultServices ? nullptr : current;
    current = s != nullptr ? s : &defaultServices;
    detail::servicesTodayIsSystemToday = current->todayIsSystemToday();
    detail::todayFromSystemClock = detail::servicesTodayIsSystemToday && detail::timeSource == nullptr;
    return previous;
}

}  // namespace callog::platform
