/*
 * Prints the save's progress around each store commit and can kill the process at a chosen commit
 * or frame. Configure has to run before Start, which subscribes to the store only when printing or
 * a kill is set. One observer handles both stages of a commit, while the frame kill rests on
 * BeforeFrame alone. The observer keeps this object and the caller's frame counter by pointer, so
 * both must live as long as commits can arrive.
 */
#include "app/save_journal.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/numbers.h"
#include "engine/store.h"
#include "game/core/saved_state.h"

namespace app {

namespace {

[[noreturn]] void KillNow() {
    // SIGKILL discards buffered output, so the lines printed so far have to leave first.
    std::fflush(stdout);
    // SIGKILL as the kill test sends it from outside: no handler, no exit code, no flush of ours.
    kill(getpid(), SIGKILL);
    // Keeps the [[noreturn]] promise should kill() fail and return.
    std::abort();
}

}  // namespace

// Collects the rows first and prints them in the order of kKeys, so the line's layout does not
// depend on row order. A value that is not an integer shows as "?".
std::string SaveProgressLine() {
    using namespace game::save_keys;
    static const char* const kKeys[] = {kLevel, kCoins, kUpgradeTimeLevel, kUpgradeMultiplierLevel, kUpgradeStairsLevel,
                                        kUpgradeDeathAgeLevel, kSelectedCharacterId, kPendingReward, kPendingRewardLevel};
    std::map<std::string, std::string> values;
    std::string owned;
    for (const engine::StoredRow& row : engine::Storage::Get().Rows(engine::StoreTable::Save)) {
        if (!row.key) continue;
        const engine::StoredValue& v = row.value;
        const std::string text = v.kind == engine::StoredValue::Kind::Integer ? std::to_string(v.integer) : "?";
        // The prefix is five characters long: "Item_4" with a non-zero integer adds "4" to the
        // owned list, and with 0 it adds nothing.
        if (row.key->starts_with("Item_")) {
            if (v.kind == engine::StoredValue::Kind::Integer && v.integer != 0)
                owned += (owned.empty() ? "" : ",") + row.key->substr(5);
        } else {
            values[*row.key] = text;
        }
    }
    std::string line;
    for (const char* key : kKeys) {
        auto it = values.find(key);
        line += std::string(key) + "=" + (it == values.end() ? "-" : it->second) + " ";
    }
    return line + "owned=" + (owned.empty() ? "-" : owned);
}

bool SaveJournal::Configure(bool print, std::string* error) {
    m_print = print;
    const char* at = std::getenv("AGESPRINT_KILL_AT");
    if (!at || !*at) return true;
    const std::string text = at;
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    // A missing colon and an unreadable number both become -1, which the check below rejects.
    const int number = colon == std::string::npos ? -1 : engine::ParseInt(text.substr(colon + 1)).value_or(-1);
    if (kind == "commit") m_killAt = KillAt::Commit;
    else if (kind == "committed") m_killAt = KillAt::Committed;
    else if (kind == "frame") m_killAt = KillAt::Frame;
    if (!m_killAt || number < 0) {
        *error = "AGESPRINT_KILL_AT: expected commit:N, committed:N or frame:N, got \"" + text + "\"";
        m_killAt.reset();
        return false;
    }
    m_killNumber = number;
    return true;
}

void SaveJournal::Start(const long* frame) {
    m_frame = frame;
    if (m_print) {
        std::printf("save opened: %s\n", SaveProgressLine().c_str());
        std::fflush(stdout);
    }
    if (!m_print && !m_killAt) return;
    engine::Storage::Get().SetCommitObserver([this](const engine::StoreCommit& c) {
        const bool writing = c.stage == engine::StoreCommit::Stage::Writing;
        if (m_print) {
            if (writing)
                std::printf("save #%ld frame %ld %.*s: %s\n", c.serial, m_frame ? *m_frame : 0L, int(c.action.size()),
                            c.action.data(), SaveProgressLine().c_str());
            else
                std::printf("saved #%ld\n", c.serial);
            std::fflush(stdout);
        }
        // Tested after the printing, so the line for this stage is out before the process dies.
        if (m_killAt && c.serial == m_killNumber &&
            ((writing && *m_killAt == KillAt::Commit) || (!writing && *m_killAt == KillAt::Committed)))
            KillNow();
    });
}

void SaveJournal::BeforeFrame(long frame) const {
    if (m_killAt == KillAt::Frame && frame == m_killNumber) KillNow();
}

}  // namespace app
