#pragma once
// The services of the running application, built on Qt.

#include "platform/services.h"

namespace callog::platform {

class QtServices final : public Services {
public:
    void messageBox(std::u16string_view text, std::u16string_view title) override;
    CivilDate today() override;
    bool todayIsSystemToday() const override { return true; }
    NumberFormat numberFormat() override;
    std::int32_t openDocument(std::u16string_view address) override;
    void endProgram() override;
};

}  // namespace callog::platform
