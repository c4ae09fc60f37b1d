// A locale table file as the game loads one (data/locale/<CODE>.json), then looked up, and the
// input as a system locale name to normalise.
#include <fstream>

#include "engine/resources.h"
#include "game/services/localization.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        fs::create_directories(fuzz::Scratch() / "locale");
        return fuzz::Scratch();
    }();
    game::Localization::NormalizeLanguageCode(fuzz::Text(data, size));
    for (const char* code : {"EN", "ES"}) {
        std::ofstream(dir / "locale" / (std::string(code) + ".json"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    engine::Resources::SetDataDir(dir);
    game::Localization& l = game::Localization::instance();
    l.Reset();
    l.SetLanguage("ES");
    l.GetTranslation("ui_play");
    l.GetTranslation(std::string(fuzz::Text(data, std::min<size_t>(size, 16))));
    return 0;
}
