#pragma once

// Whether a payload seen on the broker fits a topic row's template. A template is literal text
// with keywords between "$" signs (such as $VALUE$) that the converter fills in or reads; a
// keyword stands for any text, so a payload fits when it is the template's literal parts in
// order with anything where the keywords are.

#include <string>
#include <string_view>

namespace tessera::broker {

enum class TemplateFit {
    Fits,         // the literal parts were found in order
    AnyPayload,   // the template has no literal text (e.g. "$VALUE$"): nothing to check
    DoesNotFit,   // a literal part is missing, out of order, or the payload has more
    BadTemplate,  // an odd number of "$": the keywords cannot be told from the text
};

// The fit of `payload` to `template_text`. The payload must start with the literal text
// before the first keyword and end with the text after the last one; a template without
// keywords fits only its own text exactly (an empty template only the empty payload).
TemplateFit fit_template(std::string_view template_text, std::string_view payload);

// The template with every keyword $VALUE$ replaced by `value`: the payload that writes
// `value` through a subscribe row. Other keywords stay as they are.
std::string template_with_value(std::string_view template_text, std::string_view value);

}  // namespace tessera::broker
