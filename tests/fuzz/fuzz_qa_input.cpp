// The QA script reader and the input-recording reader on the same bytes.
#include "app/qa_session.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string text(fuzz::Text(data, size));
    std::string error;
    {
        app::QaSession qa;
        qa.LoadScriptText(text, "fuzz.json", &error);
    }
    {
        app::QaSession qa;
        if (qa.LoadReplayText(text, "fuzz.jsonl", &error)) {
            app::Options o;
            qa.ApplyRecordedOptions(o);
            qa.FrameTime(1.f / 60.f);
        }
    }
    return 0;
}
