/*
 * Builds a less-than test on names from one locale's collator, which every copy of the returned
 * function shares and so keeps alive.
 */
#include "ui/userorder.h"

#include <memory>

#include <QCollator>
#include <QStringView>

namespace callog::ui {

report::UserOrder userOrder(const QLocale& locale) {
    auto collator = std::make_shared<QCollator>(locale);
    return [collator](std::u16string_view a, std::u16string_view b) {
        return collator->compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                                 QStringView(b.data(), static_cast<qsizetype>(b.size()))) < 0;
    };
}

}  // namespace callog::ui
