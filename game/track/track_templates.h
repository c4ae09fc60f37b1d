#pragma once
// Registers the track elements a level layout may place, by name: "GateRow" (four lanes),
// "GateRow3", "GateRow2", "PortalRow", "Cash", "Pill", "Heart", "Checkpoint", "TriggerRelay",
// "ScrollingStripes", and the plain templates "PillYounger", "PillOlder" (pill models the cohort
// lists) and "CoinIcon" (the success screen's flying coin). Tuning comes from data/settings/track.json.
namespace game {

void RegisterGateTemplates();
void RegisterPickupTemplates();
// Both of the above; safe to call more than once (a second registration replaces the first).
void RegisterTrackElements();

}  // namespace game
