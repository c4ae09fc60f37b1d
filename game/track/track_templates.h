#pragma once
// Registers the track elements a level layout may place, by name: "GateRow" (four lanes),
// "GateRow3", "GateRow2", "PortalRow", "Cash", "Pill", "Heart", "Checkpoint", "TriggerRelay",
// "ScrollingStripes", and the plain templates "PillYounger", "PillOlder" (pill models the cohort
// lists) and "CoinIcon" (the success screen's flying coin). Tuning comes from data/settings/track.json.
namespace game {

void RegisterGateTemplates();
void RegisterPickupTemplates();
// "PathSwitcher", "Fork" (a PathSplitter with its two switchers), "ForkJoin" and the partner side
// track "SideTrackLoveOfLife"; tuning from data/settings/routes.json.
void RegisterSwitchTemplates();
// The climbing block "Steps" (a plain template the runner lays) and "Escalator", "EscalatorDouble".
void RegisterClimbTemplates();
// All of the above; safe to call more than once (a second registration replaces the first).
void RegisterTrackElements();

class ContactTable;
// The runner's contact rows of the track elements, each registered from its element's unit:
// clock gates, the row's pass-through volume, portals, and the pickups and checkpoint flag.
void RegisterGateContacts(ContactTable& table);
void RegisterRowContacts(ContactTable& table);
void RegisterPortalContacts(ContactTable& table);
void RegisterPickupContacts(ContactTable& table);
// All of the above.
void RegisterTrackContacts(ContactTable& table);

}  // namespace game
