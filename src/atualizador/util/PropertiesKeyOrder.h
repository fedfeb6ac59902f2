#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace atualizador::util::properties {

// Compares character by character; two characters that differ are compared through their upper-case
// forms and, when these still differ, through the lower-case forms of those. The result is the
// difference of the first compared codes that differ, else of the lengths.
int compareIgnoreCase(std::u16string_view a, std::u16string_view b);

// The index of the first element equal to key (exact comparison); -1 when there is none or order
// is absent.
int32_t indexOf(const std::vector<std::u16string>* order, std::u16string_view key);

// The order of the rewritten file: the keys of the list first, in the list's order, then all others
// ignoring case; keys equal ignoring case by their plain codes, so that no two keys compare equal.
class KeyComparator {
public:
    explicit KeyComparator(const std::vector<std::u16string>* order) : order(order) {}
    int compare(std::u16string_view a, std::u16string_view b) const;
    bool operator()(std::u16string_view a, std::u16string_view b) const { return compare(a, b) < 0; }

private:
    const std::vector<std::u16string>* order;
};

}  // namespace atualizador::util::properties
