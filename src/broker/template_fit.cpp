/*
 * Checks a payload against a template whose keywords are "$...$" pairs by splitting the template
 * into its literal parts and matching them in order. It also builds a payload by putting a value
 * in place of each $VALUE$. fit_template rejects an odd count of "$" before literal_parts runs,
 * because literal_parts relies on every opening "$" having a closing one.
 */
#include "broker/template_fit.h"

#include <algorithm>
#include <vector>

namespace tessera::broker {

namespace {

// The literal parts around the keywords: one more part than there are keywords.
std::vector<std::string_view> literal_parts(std::string_view text) {
    // Example: "a$X$b$Y$c" gives "a", "b" and "c"; "$VALUE$" gives two empty parts; text without
    // "$" is its own single part.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t open = text.find('$', start);
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('$', open + 1);
        parts.push_back(text.substr(start, open - start));
        start = close + 1;  // callers make sure every "$" has its partner
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

TemplateFit fit_template(std::string_view template_text, std::string_view payload) {
    if (std::count(template_text.begin(), template_text.end(), '$') % 2 != 0) return TemplateFit::BadTemplate;
    const std::vector<std::string_view> parts = literal_parts(template_text);
    // True when every literal part is empty, as in "$VALUE$" (two empty parts) or "$A$$B$"
    // (three).
    const bool any = std::all_of(parts.begin(), parts.end(), [](std::string_view p) { return p.empty(); });
    if (any && parts.size() > 1) return TemplateFit::AnyPayload;
    // A single part means the template has no keywords, so only an exact match fits.
    if (parts.size() == 1) return payload == parts.front() ? TemplateFit::Fits : TemplateFit::DoesNotFit;

    const std::string_view first = parts.front();
    const std::string_view last = parts.back();
    // The size check keeps the first and last parts from overlapping in the payload: template
    // "ab$X$ba" needs at least four characters, so "aba" does not fit.
    if (payload.size() < first.size() + last.size() || payload.substr(0, first.size()) != first ||
        payload.substr(payload.size() - last.size()) != last) {
        return TemplateFit::DoesNotFit;
    }
    // The parts between go leftmost first into what lies between the first and the last.
    std::string_view middle = payload.substr(first.size(), payload.size() - first.size() - last.size());
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        // Taking the leftmost match for each part leaves the most room for the parts after it, so
        // the order alone decides the fit. Example: template "T=$A$;H=$B$!" with payload
        // "T=21;H=40!" has first "T=", last "!" and middle "21;H=40", where ";H=" is found at 2.
        const std::size_t at = middle.find(parts[i]);
        if (at == std::string_view::npos) return TemplateFit::DoesNotFit;
        middle.remove_prefix(at + parts[i].size());
    }
    return TemplateFit::Fits;
}

std::string template_with_value(std::string_view template_text, std::string_view value) {
    constexpr std::string_view kValue = "$VALUE$";
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t open = template_text.find('$', start);
        const std::size_t close = open == std::string_view::npos ? open : template_text.find('$', open + 1);
        // A "$" without a partner ends the scan, and it is copied with the rest as literal text
        // below. Example: "t=$VALUE$" with value 5 gives "t=5".
        if (close == std::string_view::npos) break;
        const std::string_view keyword = template_text.substr(open, close + 1 - open);
        out.append(template_text.substr(start, open - start));
        if (keyword == kValue) {
            out.append(value);
        } else {
            out.append(keyword);
        }
        start = close + 1;
    }
    out.append(template_text.substr(start));
    return out;
}

}  // namespace tessera::broker
