// ParGen.xml may be hand-edited or damaged: any bytes must either be refused with the
// project's error or give settings that survive a save and a reload unchanged, with every
// flag "1"/"0" and every choice an index of its list (or -1). A text XML 1.0 cannot hold (a
// character reference such as &#1;) is refused by the writer by name instead of being written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/project_error.h"
#include "common/text.h"
#include "pargen/controllo_dati.h"
#include "pargen/pargen_file.h"

namespace {

void check_stored_forms(const tessera::TParGenSettings& s) {
    using tessera::pargen::FieldKind;
    for (std::size_t i = 0; i < tessera::pargen::kFieldCount; ++i) {
        const tessera::pargen::FieldId id{i};
        const std::string& text = s.text(id);
        switch (id.spec().kind) {
            case FieldKind::Flag:
            case FieldKind::NumberFlag:
                if (text != "0" && text != "1") std::abort();
                break;
            case FieldKind::Choice:
                if (s.choice(id) < 0 && text != "-1") std::abort();
                if (s.choice(id) >= 0 && text != std::to_string(s.choice(id))) std::abort();
                break;
            case FieldKind::TextChoice:
                if (s.choice(id) < 0) std::abort();
                break;
            case FieldKind::Text:
            case FieldKind::Octet:
                break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tessera::TParGenSettings settings;
    try {
        settings = tessera::read_pargen_text(bytes, "ParGen.xml");
    } catch (const tessera::ProjectError&) {
        return 0;
    }
    check_stored_forms(settings);

    std::string saved;
    try {
        saved = tessera::pargen_file_text(settings);
    } catch (const tessera::ProjectError&) {
        bool unwritable = false;
        for (std::size_t i = 0; i < tessera::pargen::kFieldCount && !unwritable; ++i) {
            unwritable = tessera::first_unwritable_xml_character(settings.text(tessera::pargen::FieldId{i})).has_value();
        }
        if (!unwritable) std::abort();
        return 0;
    }
    const tessera::TParGenSettings reread = tessera::read_pargen_text(saved, "ParGen.xml");
    if (!(reread == settings)) std::abort();
    if (tessera::pargen_file_text(reread) != saved) std::abort();

    const tessera::CheckResult result = tessera::Controllo_Dati(settings);
    if (!result.ok() && (result.message < 0 || result.message >= 5300)) std::abort();
    return 0;
}
