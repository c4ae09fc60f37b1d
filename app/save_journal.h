#pragma once
// What the save holds, line by line as it changes, for QA's kill test (scripts/killtest.sh). With
// --progress the program prints, flushed at once:
//
//   save opened: Level=3 Coins=120 kUpgradeTimeLevel=1 ... kPendingReward=- owned=0,4
//   save #7 frame 5120 upgrade TIME: Level=3 Coins=70 kUpgradeTimeLevel=2 ...
//   saved #7
//
// "save opened" is the file as this run found it; "save #n" comes inside the n-th transaction,
// every row written but not yet committed, with the progress the save holds once it commits;
// "saved #n" once it is on disk. A kill between the two leaves either state, never a third.
// The progress is every key of the save that a player earns or spends ("-" when missing) and the
// owned characters.
//
// The kill test also makes the program kill itself at an exact point, with AGESPRINT_KILL_AT:
//   commit:N     inside the N-th transaction, after its "save #N" line (it must roll back)
//   committed:N  right after it, after its "saved #N" line
//   frame:N      before the N-th frame (0 is the first) is played
#include <optional>
#include <string>

namespace app {

// One line of the save's progress, in the order above.
std::string SaveProgressLine();

class SaveJournal {
public:
    // Reads AGESPRINT_KILL_AT; false with `error` set when it is set but not one of the forms.
    bool Configure(bool print, std::string* error);
    // Starts listening to the store (and prints "save opened" when printing).
    void Start(const long* frame);
    // Before each frame: the frame kill, when it is this one.
    void BeforeFrame(long frame) const;

private:
    enum class KillAt { Commit, Committed, Frame };
    bool m_print = false;
    std::optional<KillAt> m_killAt;
    long m_killNumber = 0;
    const long* m_frame = nullptr;
};

}  // namespace app
