#pragma once

#include <cstddef>
#include <string>

namespace tessera {

// One decoded field of a device image, for `cfg2093 dump`: its name, its offset in the image
// (or its absolute device address for bank 2 texts and tables), and its value as text.
struct DumpField {
    std::string name;
    std::size_t address;
    std::string value;
};

}  // namespace tessera
