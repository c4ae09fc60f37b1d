/*
 * Holds the one backend behind Brinekit's static calls and creates the default one on first use.
 */
#include "game/services/brinekit.h"

#include "game/services/local_brinekit.h"

namespace game {

namespace {
// Kept inside a function so that it exists by the first call, however early that comes.
std::unique_ptr<BrinekitBackend>& Slot() {
    static std::unique_ptr<BrinekitBackend> backend;
    return backend;
}
}  // namespace

const char* AnalyticsProviderName(AnalyticsProvider p) {
    switch (p) {
        case AnalyticsProvider::QuillonAnalytics: return "QuillonAnalytics";
        case AnalyticsProvider::GameAnalytics: return "GameAnalytics";
        case AnalyticsProvider::Mixpanel: return "Mixpanel";
        case AnalyticsProvider::FirebaseAnalytics: return "FirebaseAnalytics";
        case AnalyticsProvider::Adjust: return "Adjust";
    }
    return "?";
}

void Brinekit::Install(std::unique_ptr<BrinekitBackend> backend) {
    Slot().reset();  // the old backend goes first, so it can tidy up what it made
    Slot() = std::move(backend);
}

BrinekitBackend& Brinekit::Backend() {
    // InstallFromData has to fill the slot, because the next line dereferences it. After
    // Uninstall, the next call installs a backend again.
    if (!Slot()) LocalBrinekit::InstallFromData();
    return *Slot();
}

bool Brinekit::HasBackend() { return Slot() != nullptr; }

void Brinekit::Uninstall() { Slot().reset(); }

}  // namespace game
