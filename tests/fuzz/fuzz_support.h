#pragma once
// Shared by the fuzz harnesses: each defines LLVMFuzzerTestOneInput and, when it needs one-time
// set-up, does it in a function-local static. A documented refusal (an exception derived from
// std::exception, a false return) is a pass; a crash, a sanitizer report or a hang is a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The input as a JSON document, or nothing when it does not parse (also a pass).
inline bool ParseJson(const uint8_t* data, size_t size, nlohmann::json& out) {
    out = nlohmann::json::parse(Text(data, size), nullptr, false);
    return !out.is_discarded();
}

// Runs a reader; its documented refusal (an exception) is a pass.
template <class F>
void Try(F&& read) {
    try {
        read();
    } catch (const std::exception&) {
    }
}

// The input as a reader over its own text, as the game opens a data file; nothing when it does not parse.
inline std::optional<engine::JsonReader> ReadText(const uint8_t* data, size_t size) {
    try {
        return engine::JsonReader::FromText(std::string(Text(data, size)), "fuzz.json");
    } catch (const engine::DataError&) {
        return std::nullopt;
    }
}

// A problem found in a document read from text must say where it is.
inline void ExpectPlaced(const engine::DataProblem& p) {
    if (p.line < 1 || p.column < 1) std::abort();
}

// Runs a reader of a document read from text: refusing is a pass, refusing without a line and
// column is a finding.
template <class F>
void TryPlaced(F&& read) {
    try {
        read();
    } catch (const engine::DataError& e) {
        ExpectPlaced(e.problem());
    } catch (const std::exception&) {
    }
}

inline void Quiet() {
    static bool done = [] {
        engine::Log::SetEcho(false);
        return true;
    }();
    (void)done;
    engine::Log::Clear();
}

// A private scratch folder for the harness's files, made once per process.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "agesprint-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Scratch(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

}  // namespace fuzz

