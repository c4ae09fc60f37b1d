/*
 * Simulates a whole advert, analytics and remote-record service on the player's own machine. One
 * clock, advanced by Update once a frame through the driver component, decides when the layer
 * becomes ready, when a running advert ends and whether the next interstitial is due. Requests
 * start an advert or are refused at once; both ways write an analytics line and put the caller's
 * callback in a queue that Update empties. Two files in the save folder hold what lasts: a small
 * state file read by the constructor and rewritten on change, and an event log that only grows.
 * Install must run before Current or the driver can reach a layer.
 */
#include "game/services/local_brinekit.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/numbers.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/services/field_table.h"

namespace game {

namespace {

// Points at the installed layer without owning it. The destructor clears it only while it still
// points at the layer being destroyed, so replacing one layer by another cannot wipe the newer
// pointer.
LocalBrinekit* g_current = nullptr;

constexpr const char* kStateFile = "brinekit.json";
constexpr const char* kAnalyticsFile = "analytics.jsonl";

// A float as the shortest decimal that reads back as the same float (1.2f is written 1.2).
nlohmann::json FloatJson(float f) {
    // JSON has no NaN or infinity, so such a value is written as null.
    if (!std::isfinite(f)) return nullptr;
    return engine::ShortestDouble(f);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for a negative char, which any byte above 127
    // can be where char is signed.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Case is ignored but spaces are not trimmed, so "Watch" is accepted and " watch" is not.
std::optional<AdBehaviour> ParseAdBehaviour(std::string_view text) {
    std::string t = Lower(text);
    if (t == "watch" || t == "earned") return AdBehaviour::Watch;
    if (t == "close" || t == "closed") return AdBehaviour::Close;
    if (t == "unavailable" || t == "none") return AdBehaviour::Unavailable;
    return std::nullopt;
}

std::optional<AdModes> ParseAdModes(std::string_view text) {
    // A single word sets both kinds. Only text that is not such a word goes on to the kind:word
    // form below.
    if (auto both = ParseAdBehaviour(text)) return AdModes{both, both};
    AdModes modes;
    while (!text.empty()) {
        // Without a comma, find gives npos, so substr takes all that is left and the remaining
        // text becomes empty, which ends the loop.
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t colon = part.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string kind = Lower(part.substr(0, colon));
        const std::optional<AdBehaviour> b = ParseAdBehaviour(part.substr(colon + 1));
        // A misspelt kind also lands on the interstitial slot here, but the next line refuses it
        // before anything is written. That line also refuses a slot already filled, so
        // "rewarded:watch,rewarded:close" is malformed rather than last one wins.
        std::optional<AdBehaviour>& slot = kind == "rewarded" ? modes.rewarded : modes.interstitial;
        if (!b || (kind != "rewarded" && kind != "interstitial") || slot) return std::nullopt;
        slot = b;
        // In "rewarded:watch," the comma was found yet nothing follows it. The loop would
        // otherwise end normally and accept the text.
        if (comma != std::string_view::npos && text.empty()) return std::nullopt;  // a trailing comma
    }
    // Reached with both unset only when the text was empty, as the loop then never ran.
    if (!modes.rewarded && !modes.interstitial) return std::nullopt;
    return modes;
}

const char* AdBehaviourName(AdBehaviour b) {
    switch (b) {
        case AdBehaviour::Watch: return "watch";
        case AdBehaviour::Close: return "close";
        case AdBehaviour::Unavailable: return "unavailable";
    }
    // Only a value outside the enum gets here; it reads as the default behaviour.
    return "watch";
}

const FieldTable<ServicesSettings>& ServicesSettings::Fields() {
    using S = ServicesSettings;
    using P = InterstitialPacing;
    // No range check on these fields, since a negative delay is how one is switched off. Both
    // tables are static and so built once, on the first call.
    static const FieldTable<P> pacing{
        {"secondsBeforeFirst", &P::secondsBeforeFirst},
        {"secondsBetween", &P::secondsBetween},
        {"gamesBetween", &P::gamesBetween},
        {"delayAfterRewarded", &P::delayAfterRewarded},
        {"delayAfterAppStart", &P::delayAfterAppStart},
        {"delayAfterAppOpen", &P::delayAfterAppOpen},
    };
    // The dereference after Fail counts on Fail not returning, which is why there is no fallback
    // value.
    auto behaviour = [](const engine::JsonReader& r) {
        auto b = ParseAdBehaviour(r.As<std::string>());
        if (!b) r.Fail("expected \"watch\", \"close\" or \"unavailable\"");
        return *b;
    };
    // Each entry ties a JSON key to a member, so a new setting needs a line here to be readable
    // from the file. Lengths and delays in seconds are refused when negative, because the advert
    // and ready timing add them to the clock.
    static const FieldTable<S> fields{
        {"readyDelay", &S::readyDelay, NotNegative()},
        {"interstitialAvailable", &S::interstitialAvailable},
        {"rewardedAvailable", &S::rewardedAvailable},
        {"interstitialLength", &S::interstitialLength, NotNegative()},
        {"rewardedLength", &S::rewardedLength, NotNegative()},
        {"adBehaviour", &S::adBehaviour, behaviour},
        {"earlyCloseAfter", &S::earlyCloseAfter, NotNegative()},
        {"earlyCloseEarnsReward", &S::earlyCloseEarnsReward},
        {"cohort", &S::cohort},
        {"chinaApp", &S::chinaApp},
        {"gdprApplies", &S::gdprApplies},
        {"interstitialPacing", &S::pacing, pacing},
        {"remoteRecords", &S::remoteRecords},
    };
    return fields;
}

ServicesSettings ServicesSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

// An exception leaves before any settings are returned, so one bad field gives the defaults for
// all of them, never a mix of file and defaults.
ServicesSettings ServicesSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the services use their default settings");
        return {};
    }
}

// Builds the object for one log line. Parameters keep their JSON type: a number stays a number and
// a bool stays a bool.
nlohmann::json AnalyticsEventToJson(const AnalyticsEvent& e) {
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [key, v] : e.params) {
        const std::string& k = key;  // clang before 16 cannot capture a structured binding
        std::visit([&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Assigning a float directly would widen it to double and print 1.2f as
            // 1.2000000476837158.
            if constexpr (std::is_same_v<T, float>) params[k] = FloatJson(x);
            else params[k] = x;
        }, v);
    }
    nlohmann::json providers = nlohmann::json::array();
    for (AnalyticsProvider p : e.providers) providers.push_back(AnalyticsProviderName(p));
    nlohmann::json j;
    // Time is kept to the millisecond: 12.34567 is written as 12.346.
    j["time"] = std::round(e.time * 1000.0) / 1000.0;
    j["name"] = e.name;
    j["params"] = std::move(params);
    j["type"] = e.type ? nlohmann::json(*e.type) : nlohmann::json(nullptr);
    j["providers"] = std::move(providers);
    return j;
}

// The DrivenBy check lets only the driver held by the current layer advance it. A driver left over
// from an earlier layer would otherwise move the clock a second time in the same frame.
void BrinekitDriver::Update() {
    LocalBrinekit* b = LocalBrinekit::Current();
    if (b && b->DrivenBy(this)) b->Update(engine::Time::unscaledDeltaTime());
}

// The later initialisers read m_settings, which works because it is declared before them in the
// class; members are initialised in declaration order.
LocalBrinekit::LocalBrinekit(LocalBrinekitOptions options)
    : m_settings(std::move(options.settings)),
      m_rewardedBehaviour(m_settings.adBehaviour),
      m_interstitialBehaviour(m_settings.adBehaviour),
      m_pacing(m_settings.pacing) {
    // An explicit folder wins. Otherwise a store that is not open gives the default folder and one
    // on disk gives its own folder. A store in memory leaves m_saveDir unset, which turns off both
    // the state file and the event log.
    if (options.saveDir) {
        m_saveDir = *options.saveDir;
    } else {
        engine::Storage& st = engine::Storage::Get();
        if (!st.IsOpen()) m_saveDir = engine::Storage::DefaultDir();
        else if (!st.InMemory()) m_saveDir = st.Path().parent_path();
    }
    if (options.remoteRecords) {
        m_remote = std::move(*options.remoteRecords);
        if (!m_remote.is_object() && !m_remote.is_null()) engine::Log::Error("served records: expected an object of records; none are served");
    } else {
        try {
            m_remoteFile = engine::Resources::Open(m_settings.remoteRecords);
            if (!m_remoteFile->IsObject()) m_remoteFile->Fail("expected an object of records; none are served");
        } catch (const std::exception& e) {
            // m_remoteFile is already set when the failure came from the object check, whose
            // message says that nothing is served; the ending is added only when opening the file
            // failed.
            engine::Log::Error(std::string(e.what()) + (m_remoteFile ? "" : "; no remote records are served"));
            m_remoteFile.reset();
        }
    }
    // Null or refused records become an empty object, so FindRemoteItem can look up names without
    // checking the kind. LoadState comes last because it needs m_saveDir.
    if (!m_remote.is_object()) m_remote = nlohmann::json::object();
    LoadState();
}

LocalBrinekit::~LocalBrinekit() {
    // Destroying the layer in the middle of an advert must give the audio back, as no FinishAdvert
    // will follow.
    if (m_advert) Silence(false);
    m_overlay.Hide();
    if (BrinekitDriver* d = m_driver.Get())
        if (engine::Scene* s = d->gameObject()->scene()) s->Destroy(d->gameObject());
    if (g_current == this) g_current = nullptr;
}

LocalBrinekit& LocalBrinekit::Install(LocalBrinekitOptions options) {
    auto b = std::make_unique<LocalBrinekit>(std::move(options));
    // Taken before the move hands ownership over; moving the unique_ptr does not move the layer
    // itself, so the reference stays valid.
    LocalBrinekit& ref = *b;
    Brinekit::Install(std::move(b));
    g_current = &ref;
    ref.EnsureDriver();
    return ref;
}

LocalBrinekit& LocalBrinekit::InstallFromData(std::optional<std::filesystem::path> saveDir) {
    LocalBrinekitOptions o;
    o.settings = ServicesSettings::Load();
    o.saveDir = std::move(saveDir);
    return Install(std::move(o));
}

LocalBrinekit* LocalBrinekit::Current() { return g_current; }

// A change applies from the next advert on. One already running in the overlay keeps its closeAt,
// which StartAdvert fixed.
void LocalBrinekit::SetAdModes(const AdModes& modes) {
    if (modes.rewarded) m_rewardedBehaviour = *modes.rewarded;
    if (modes.interstitial) m_interstitialBehaviour = *modes.interstitial;
    if (m_rewardedBehaviour == m_interstitialBehaviour)
        engine::Log::Info(std::string("Adverts: ") + AdBehaviourName(m_rewardedBehaviour));
    else
        engine::Log::Info(std::string("Adverts: rewarded videos ") + AdBehaviourName(m_rewardedBehaviour) + ", interstitials " +
                          AdBehaviourName(m_interstitialBehaviour));
}

void LocalBrinekit::SetCohortOverride(std::optional<std::string> cohort) { m_cohortOverride = std::move(cohort); }

// The driver lives in the active scene; a test world or a fresh scene gets a new one. Every entry
// point makes sure it exists, so the layer's clock runs from the first question the game asks.
void LocalBrinekit::EnsureDriver() const {
    if (m_driver) return;
    engine::Scene* s = engine::Scene::Active();
    // Without a live scene nothing is created, and the next entry point tries again. m_driver is
    // mutable so that const questions such as IsInterstitialAvailable can do this too.
    if (!s || !s->IsLive()) return;
    engine::GameObject* go = s->CreateObject("Brinekit");
    go->dontDestroyOnLoad = true;
    m_driver = go->AddComponent<BrinekitDriver>();
}

// The driver is made sure of first, because without one nothing would ever run the queue.
void LocalBrinekit::Queue(std::function<void()> fn) {
    EnsureDriver();
    m_pending.push_back(std::move(fn));
}

void LocalBrinekit::Update(double unscaledDelta) {
    // A callback that itself calls Update returns here, so the clock does not advance twice and
    // batches do not nest.
    if (m_inUpdate) return;
    m_inUpdate = true;
    // A negative frame time counts as zero, so the clock never runs backwards.
    m_clock += std::max(0.0, unscaledDelta);
    // The small tolerance, used in the other clock comparisons too, absorbs rounding in summed
    // frame times: ten steps of 0.1 add up to 0.9999999999999999, which would miss a limit of 1 by
    // a whole frame.
    if (!m_ready && m_clock + 1e-9 >= m_settings.readyDelay) {
        m_ready = true;
        engine::Log::Info("Brinekit ready");
    }
    if (m_advert && !m_advert->hosted) {
        const Advert& ad = *m_advert;
        // The early close is tested first, so it wins when both moments coincide. FinishAdvert
        // empties m_advert, which leaves `ad` dangling; nothing may read it after that call.
        if (ad.closeAt && m_clock + 1e-9 >= *ad.closeAt) FinishAdvert(true, m_settings.earlyCloseEarnsReward);
        else if (m_clock + 1e-9 >= ad.startedAt + ad.length) FinishAdvert(false, true);
        else m_overlay.SetRemaining(ad.startedAt + ad.length - m_clock);
    }
    // One batch per frame: what a callback queues waits for the next frame.
    std::vector<std::function<void()>> batch;
    // An advert finished just above has queued its callback by now, so that callback runs in this
    // same update. Swapping leaves m_pending empty for whatever the callbacks add, and keeps the
    // loop from walking a vector that grows.
    batch.swap(m_pending);
    for (auto& fn : batch) {
        try {
            // Catching per callback lets the rest of the batch run and m_inUpdate be cleared
            // below.
            fn();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("A services callback failed: ") + e.what());
        }
    }
    // Done on every update once ready, so a handler that subscribes late is still called, at the
    // next update.
    if (m_ready) RunInitSubscribers();
    m_inUpdate = false;
}

void LocalBrinekit::RunInitSubscribers() {
    // Handlers may subscribe or unsubscribe while this runs, which would disturb a direct walk
    // over the map. A handler added meanwhile is not in the list and waits for the next update.
    std::vector<SubscriptionId> ids;
    for (auto& [id, cb] : m_subscribers) ids.push_back(id);
    for (SubscriptionId id : ids) {
        auto it = m_subscribers.find(id);
        if (it == m_subscribers.end()) continue;  // an earlier subscriber unsubscribed it
        // Taken out and erased before the call, so it runs once even if it throws, and may
        // unsubscribe its own id without destroying the function being run.
        InitCallback cb = std::move(it->second);
        m_subscribers.erase(it);
        try {
            cb(InitResult{});
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("A services ready handler failed: ") + e.what());
        }
    }
}

SubscriptionId LocalBrinekit::SubscribeOnInitFinishedEvent(InitCallback cb) {
    EnsureDriver();
    SubscriptionId id = m_nextSubscription++;
    // An empty callback still gets an id, but nothing is stored; unsubscribing that id does
    // nothing.
    if (cb) m_subscribers.emplace(id, std::move(cb));
    return id;
}

void LocalBrinekit::UnSubscribeOnInitFinishedEvent(SubscriptionId id) { m_subscribers.erase(id); }

std::optional<engine::JsonReader> LocalBrinekit::FindRemoteItem(std::string_view typeName) const {
    EnsureDriver();
    // Callers get the same null answer before readiness as for a record that does not exist.
    if (!m_ready) return std::nullopt;
    const engine::JsonReader records = m_remoteFile ? *m_remoteFile : engine::JsonReader(m_remote, "served records");
    if (!records.Has(typeName)) return std::nullopt;
    return records.Child(typeName);
}

std::optional<std::string> LocalBrinekit::GetPlayerCohort() const {
    // The override beats the stored cohort, which beats the one in the settings. An empty string
    // counts as a choice: with an override of "" and a stored "A" the result is no cohort, not
    // "A".
    std::optional<std::string> c = m_cohortOverride ? m_cohortOverride : m_storedCohort ? m_storedCohort : m_settings.cohort;
    if (c && c->empty()) return std::nullopt;
    return c;
}

void LocalBrinekit::SetPlayerCohort(const std::string& name) {
    // Stored even while an override is set, though GetPlayerCohort goes on returning the override.
    m_storedCohort = name;
    SaveState();
    engine::Log::Info("Player cohort set to " + engine::Log::Quote(name));
}

void LocalBrinekit::OnGameStarted(const std::string& level) {
    // Counted before saving and recording, so the event and the file include this game.
    // PacingAllows measures games between interstitials with the same counter.
    ++m_gameCount;
    SaveState();
    Record("brinekit_game_started", {{"level", level}, {"game_count", m_gameCount}}, "sdk", {});
    if (m_host) m_host->GameStarted(level);
}

void LocalBrinekit::OnGameFinished(bool won, float score, const std::string& level) {
    Record("brinekit_game_finished", {{"won", won}, {"score", score}, {"level", level}}, "sdk", {});
    if (m_host) m_host->GameFinished(won, score, level);
}

std::string LocalBrinekit::GetUserId() {
    // Made on first request and then kept in the state file; without a save folder it lasts for
    // this session only.
    if (m_userId.empty()) {
        std::random_device rd;
        char buf[33];
        // Four 32-bit values give 32 hex digits, zero-padded so that 0x1f becomes 0000001f. Each
        // write ends with a null that the next one overwrites; the last falls on buf[32], hence 33
        // bytes.
        for (int i = 0; i < 4; ++i) std::snprintf(buf + i * 8, 9, "%08x", unsigned(rd()));
        m_userId = buf;
        SaveState();
    }
    return m_userId;
}

void LocalBrinekit::TrackCustomEvent(const std::string& name, const AnalyticsParams& properties,
                                     const std::optional<std::string>& type, const ProviderList& providers) {
    Record(name, properties, type, providers);
}

void LocalBrinekit::Record(const std::string& name, AnalyticsParams params, std::optional<std::string> type,
                           ProviderList providers) {
    AnalyticsEvent e{m_clock, name, std::move(params), std::move(type), std::move(providers)};
    // With an active scene the event carries that scene's unscaled time; the layer's own clock is
    // only the fallback.
    if (engine::Scene::Active()) e.time = engine::Scene::Active()->time().unscaledTime;
    if (auto path = AnalyticsPath()) {
        std::error_code ec;
        // The error code is not looked at, because a folder that could not be made shows up as a
        // failed write below.
        std::filesystem::create_directories(path->parent_path(), ec);
        // A line cut short (the game killed mid-write, a full disk) is closed first, so it cannot
        // swallow this event.
        bool partial = false;
        // Opening at the end makes tellg the file size, so a missing or empty file skips the
        // check.
        if (std::ifstream last(*path, std::ios::binary | std::ios::ate); last && last.tellg() > 0) {
            last.seekg(-1, std::ios::end);
            partial = last.get() != '\n';
        }
        std::ofstream out(*path, std::ios::app | std::ios::binary);
        if (out && partial) out << '\n';
        // The replace handler swaps invalid UTF-8 for a substitute character; the default one
        // would throw and lose the event. The indent of -1 keeps the object on one line.
        if (out) out << AnalyticsEventToJson(e).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        if (!out) engine::Log::Warning("Could not append to " + path->string());
    }
    // Moved only now, as the line above still reads it. One event comes in per call, so dropping
    // one is enough to hold the limit.
    m_events.push_back(std::move(e));
    if (m_events.size() > kEventMemory) m_events.pop_front();
}

int LocalBrinekit::CountEvents(std::string_view name) const {
    int n = 0;
    // Only remembered events are counted, so the result never exceeds kEventMemory even when the
    // log file holds more.
    for (const auto& e : m_events) n += e.name == name;
    return n;
}

std::optional<std::filesystem::path> LocalBrinekit::AnalyticsPath() const {
    if (!m_saveDir) return std::nullopt;
    return *m_saveDir / kAnalyticsFile;
}

void LocalBrinekit::ShowBanner() {
    if (!m_bannerShown) engine::Log::Debug("Banner advert requested (the local services draw no banner)");
    m_bannerShown = true;
}

void LocalBrinekit::SetInterstitialAdsDisplayConditions(int secondsBeforeFirst, int secondsBetween, int gamesBetween,
                                                        int delayAfterRewarded, int delayAfterAppStart,
                                                        int delayAfterAppOpen) {
    // The times and game count of the last interstitial stay, so the new limits apply at once to
    // the time already passed.
    m_pacing = {secondsBeforeFirst, secondsBetween, gamesBetween, delayAfterRewarded, delayAfterAppStart, delayAfterAppOpen};
}

bool LocalBrinekit::IsInterstitialAvailable() const {
    EnsureDriver();
    // A running advert of either kind makes both kinds unavailable. Pacing is not asked here, so
    // ShowInterstitial may still refuse after this said true.
    return m_ready && m_settings.interstitialAvailable && m_interstitialBehaviour != AdBehaviour::Unavailable && !m_advert;
}

bool LocalBrinekit::IsRewardedVideoAvailable() const {
    EnsureDriver();
    return m_ready && m_settings.rewardedAvailable && m_rewardedBehaviour != AdBehaviour::Unavailable && !m_advert;
}

// An interstitial is due when enough time has passed since the last one (or since start, for the
// first), or when enough games were played since; the optional delays hold it back further.
bool LocalBrinekit::PacingAllows(std::string* reason) const {
    // Writes `reason` only when it refuses, and ShowInterstitial relies on that: it ignores the
    // returned bool and looks at whether the text is empty.
    const InterstitialPacing& p = m_pacing;
    double sinceLast = m_lastInterstitialAt ? m_clock - *m_lastInterstitialAt : m_clock;
    int wait = m_lastInterstitialAt ? p.secondsBetween : p.secondsBeforeFirst;
    bool timeOk = sinceLast + 1e-9 >= wait;
    // Either route is enough. With the default 30 seconds and 2 games, and a last interstitial at
    // 100 s when the count was 5, a request at 110 s is too early by time but passes if the count
    // has reached 7. Zero or less turns this route off.
    bool gamesOk = p.gamesBetween > 0 && m_gameCount - m_gamesAtLastInterstitial >= p.gamesBetween;
    if (!timeOk && !gamesOk) {
        *reason = "pacing";
        return false;
    }
    if (p.delayAfterAppStart >= 0 && m_clock + 1e-9 < p.delayAfterAppStart) {
        *reason = "too soon after start";
        return false;
    }
    if (p.delayAfterRewarded >= 0 && m_lastRewardedAt && m_clock - *m_lastRewardedAt + 1e-9 < p.delayAfterRewarded) {
        *reason = "too soon after a rewarded video";
        return false;
    }
    return true;
}

void LocalBrinekit::ShowInterstitial(InterstitialCallback onComplete, bool ignoreConditions,
                                     const std::optional<std::string>& type) {
    std::string placement = type.value_or("");
    std::string reason;
    // ignoreConditions skips the pacing only; an advert that is not available is refused
    // regardless.
    if (!IsInterstitialAvailable()) reason = "not available";
    else if (!ignoreConditions) PacingAllows(&reason);
    if (!reason.empty()) {
        m_adverts.push_back({false, placement, false, false, false});
        Record("brinekit_interstitial", {{"placement", placement}, {"shown", false}, {"reason", reason}}, "sdk", {});
        // A refused request still answers its caller, through the queue like a shown one, so the
        // game can wait for the callback in both cases.
        Queue([cb = std::move(onComplete)] { if (cb) cb(); });
        return;
    }
    Advert ad;
    ad.placement = placement;
    ad.onInterstitial = std::move(onComplete);
    ad.length = m_settings.interstitialLength;
    StartAdvert(std::move(ad));
}

void LocalBrinekit::ShowRewardedVideo(RewardedCallback onComplete, const std::string& type) {
    // Rewarded videos are not paced; availability is the only condition, and a refusal reports no
    // reward.
    if (!IsRewardedVideoAvailable()) {
        m_adverts.push_back({true, type, false, false, false});
        Record("brinekit_rewarded", {{"placement", type}, {"shown", false}, {"earned", false}}, "sdk", {});
        Queue([cb = std::move(onComplete)] { if (cb) cb(false); });
        return;
    }
    Advert ad;
    ad.rewarded = true;
    ad.placement = type;
    ad.onRewarded = std::move(onComplete);
    ad.length = m_settings.rewardedLength;
    StartAdvert(std::move(ad));
}

void LocalBrinekit::StartAdvert(Advert ad) {
    EnsureDriver();
    ad.startedAt = m_clock;
    ad.serial = ++m_advertSerial;
    // Settled once at the start, so the same side that starts a break also ends it.
    ad.hosted = m_host && m_host->RunsAdverts(ad.rewarded);
    engine::Log::Info(std::string("Advert started: ") + (ad.rewarded ? "rewarded" : "interstitial") +
                      (ad.placement.empty() ? "" : " \"" + ad.placement + "\"") + (ad.hosted ? ", run by the host" : ""));
    Silence(true);
    if (ad.hosted) {
        const bool rewarded = ad.rewarded;
        const std::string placement = ad.placement;
        const int serial = ad.serial;
        // Stored before the host is called, since the host may answer from inside RunAdvert and
        // EndHostedAdvert needs to find the break. The values passed on are copied first because
        // `ad` is moved from here.
        m_advert = std::move(ad);
        m_host->RunAdvert(rewarded, placement, [self = std::weak_ptr<LocalBrinekit*>(m_self), serial](bool earned) {
            if (auto alive = self.lock()) (*alive)->EndHostedAdvert(serial, earned);
        });
        return;
    }
    if ((ad.rewarded ? m_rewardedBehaviour : m_interstitialBehaviour) == AdBehaviour::Close)
        ad.closeAt = m_clock + std::min<double>(m_settings.earlyCloseAfter, ad.length);
    m_overlay.Show(ad.rewarded, ad.placement, ad.length, [this] { CloseAdvert(); });
    m_advert = std::move(ad);
}

void LocalBrinekit::CloseAdvert() {
    if (!m_advert || m_advert->hosted) return;
    // A 5-second video started at 10 and closed at 12 is early and earns only if the settings say
    // so; closed at 15 or later it counts as watched.
    const bool early = m_clock + 1e-9 < m_advert->startedAt + m_advert->length;
    FinishAdvert(early, !early || m_settings.earlyCloseEarnsReward);
}

// Only the break that is running ends, and only once: a late or repeated answer changes nothing.
void LocalBrinekit::EndHostedAdvert(int serial, bool earned) {
    // The serial tells breaks apart: an answer to break 3 that arrives during break 4 does not
    // match and is dropped.
    if (!m_advert || !m_advert->hosted || m_advert->serial != serial) return;
    FinishAdvert(!earned, earned);
}

void LocalBrinekit::Silence(bool on) {
    // Remembers whether the game had already paused the audio, so ending the advert does not
    // unpause it. Calls must come in pairs: a second Silence(true) would remember the advert's own
    // pause and leave the game mute.
    if (on) m_listenerWasPaused = engine::AudioListener::pause();
    engine::AudioListener::SetPause(on || m_listenerWasPaused);
}

void LocalBrinekit::FinishAdvert(bool early, bool earned) {
    // Needs a running advert. It is moved out and cleared first, so the layer already reads as
    // free while the rest of this runs.
    Advert ad = std::move(*m_advert);
    m_advert.reset();
    m_overlay.Hide();
    Silence(false);
    AdvertRecord rec{ad.rewarded, ad.placement, true, early, false};
    if (ad.rewarded) {
        // Set for rewarded videos only; an interstitial's record keeps false whatever the caller
        // passed.
        rec.earned = earned;
        m_lastRewardedAt = m_clock;
        Record("brinekit_rewarded", {{"placement", ad.placement}, {"shown", true}, {"closed_early", early}, {"earned", rec.earned}},
               "sdk", {});
        Queue([cb = std::move(ad.onRewarded), earned = rec.earned] { if (cb) cb(earned); });
    } else {
        // Pacing counts from the end of the advert, not its start, so the length of the break does
        // not use up the wait.
        m_lastInterstitialAt = m_clock;
        m_gamesAtLastInterstitial = m_gameCount;
        Record("brinekit_interstitial", {{"placement", ad.placement}, {"shown", true}, {"closed_early", early}}, "sdk", {});
        Queue([cb = std::move(ad.onInterstitial)] { if (cb) cb(); });
    }
    engine::Log::Info(std::string("Advert ") + (early ? "closed early" : "watched") +
                      (ad.rewarded ? (rec.earned ? ", reward earned" : ", no reward") : ""));
    m_adverts.push_back(rec);
}

void LocalBrinekit::OnRewardedVideoButtonShown(const std::string& type) {
    ++m_rvButtonShown[type];
    Record("brinekit_rv_button_shown", {{"type", type}}, "sdk", {});
}

int LocalBrinekit::RewardedButtonShownCount(const std::string& type) const {
    auto it = m_rvButtonShown.find(type);
    return it == m_rvButtonShown.end() ? 0 : it->second;
}

void LocalBrinekit::ShowGDPRBanner() {
    if (m_settings.gdprApplies && !m_gdprBannerShown) engine::Log::Debug("Consent banner requested (the local services draw no banner)");
    // Once set, the flag stays set, so the request is logged a single time; where consent rules do
    // not apply it stays false.
    m_gdprBannerShown = m_gdprBannerShown || m_settings.gdprApplies;
}

// The local consent screen has nothing to ask, so it closes at the next update.
void LocalBrinekit::ShowGDPRSettings(std::function<void()> onSettingsClosed) {
    engine::Log::Info("Consent settings shown");
    Queue([cb = std::move(onSettingsClosed)] { if (cb) cb(); });
}

void LocalBrinekit::RequestGdprApplicability(std::function<void(bool)> cb) {
    Queue([cb = std::move(cb), applies = m_settings.gdprApplies] { if (cb) cb(applies); });
}

void LocalBrinekit::ShowCrossPromo() { m_crossPromoShown = true; }
void LocalBrinekit::HideCrossPromo() { m_crossPromoShown = false; }

void LocalBrinekit::LoadState() {
    if (!m_saveDir) return;
    std::filesystem::path file = *m_saveDir / kStateFile;
    std::error_code ec;
    // No file is the normal first start, and the members keep their initial values.
    if (!std::filesystem::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // Not damage: the file may be fine and readable later, so it is neither moved nor replaced.
        m_stateUnreadable = true;
        engine::Log::Warning("Services state " + file.string() + " cannot be read; it is left untouched and this session starts anew");
        return;
    }
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        FieldReader r(j, file.string());
        r.Read("gameCount", m_gameCount);
        r.Read("cohort", m_storedCohort);
        r.Read("userId", m_userId);
    } catch (const std::exception& e) {
        // Kept aside rather than overwritten, like the game's own save file; every damaged copy keeps its own name.
        in.close();
        std::string moveError;
        if (auto aside = engine::MoveAside(file, &moveError)) {
            engine::Log::Warning(std::string("Services state could not be read (") + e.what() + "); kept it as " +
                                 aside->string() + " and started anew");
        } else {
            m_stateUnreadable = true;
            engine::Log::Warning(std::string("Services state could not be read (") + e.what() +
                                 ") nor moved aside (" + moveError + "); it is left untouched and this session starts anew");
        }
        // Reading may have failed halfway, for example at userId after gameCount was already
        // filled in, so all three go back to their starting values.
        m_gameCount = 0;
        m_storedCohort.reset();
        m_userId.clear();
    }
}

void LocalBrinekit::SaveState() const {
    // Once the old file proved unreadable and could not be moved, nothing is saved for the rest of
    // the session, as a save would replace it.
    if (!m_saveDir || m_stateUnreadable) return;
    nlohmann::json j;
    // These keys must match the ones LoadState reads.
    j["gameCount"] = m_gameCount;
    j["cohort"] = m_storedCohort ? nlohmann::json(*m_storedCohort) : nlohmann::json(nullptr);
    j["userId"] = m_userId;
    std::error_code ec;
    std::filesystem::create_directories(*m_saveDir, ec);
    // The player id and cohort must outlive a power cut: the new file is synced before it
    // replaces the old one, and the folder after.
    std::string error;
    if (!engine::ReplaceFileDurably(*m_saveDir / kStateFile, j.dump(2) + "\n", &error))
        engine::Log::Warning("Could not save the services state: " + error + "; the old state stays as it was");
}

}  // namespace game
