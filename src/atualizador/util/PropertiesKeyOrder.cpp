#include "atualizador/util/PropertiesKeyOrder.h"

#include <algorithm>

#include "atualizador/util/UnitCase.h"

namespace atualizador::util::properties {

int compareIgnoreCase(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t ca = a[i], cb = b[i];
        if (ca == cb) continue;
        ca = upperUnit(ca);
        cb = upperUnit(cb);
        if (ca == cb) continue;
        ca = lowerUnit(ca);
        cb = lowerUnit(cb);
        if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

int32_t indexOf(const std::vector<std::u16string>* order, std::u16string_view key) {
    if (!order) return -1;
    auto found = std::find(order->begin(), order->end(), key);
    return found == order->end() ? -1 : static_cast<int32_t>(found - order->begin());
}

int KeyComparator::compare(std::u16string_view a, std::u16string_view b) const {
    int32_t ia = indexOf(order, a), ib = indexOf(order, b);
    if (ia >= 0 && ib < 0) return -1;
    if (ib >= 0 && ia < 0) return 1;
    if (ia >= 0 && ia != ib) return ia < ib ? -1 : 1;
    if (int byCase = compareIgnoreCase(a, b)) return byCase;
    return a.compare(b);
}

}  // namespace atualizador::util::properties
