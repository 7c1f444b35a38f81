// Arbitrary bytes as a bank 2 image for `cfg2093 dump`: the decoder never reads outside the
// bytes, never throws, and its output stays about the size of the image, however the counts
// and references of a damaged image point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/mqtt_image_describe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> image(data, size);
    (void)tessera::looks_like_mqtt_image(image);
    const auto fields = tessera::describe_mqtt_image(image);
    std::size_t output = 0;
    for (const tessera::DumpField& f : fields) output += f.name.size() + f.value.size();
    // Each text byte is shown once, as at most four characters (\xNN); the rest is per field.
    if (output > 4 * size + 200 * fields.size()) std::abort();
    return 0;
}
