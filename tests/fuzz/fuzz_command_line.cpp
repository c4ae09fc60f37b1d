// The program's command line: the input split at NUL bytes into arguments.
#include <vector>

#include "app/options.h"
#include "tests/fuzz/fuzz_support.h"

// Builds an argc/argv pair behind a fixed program name and passes it to the option parser,
// ignoring its result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"agesprint"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<char*> argv;
    // Pointers are taken only once args has stopped growing, since a push_back could move the
    // strings.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string error;
    app::ParseOptions(int(args.size()), argv.data(), &error);
    return 0;
}
