#pragma once
// Registers the track elements a level layout may place, by name: "GateRow" (four lanes),
// "GateRow3", "GateRow2", "PortalRow", "Cash", "Pill", "Heart", "Checkpoint", "TriggerRelay",
// "ScrollingStripes", the hazards "CarsObstacle", "JumpObstacle", "Bridge", "RedZone", the
// machines "ATM", "ItemDispenser", and the plain templates "PillYounger", "PillOlder" (pill models
// the cohort lists) and "CoinIcon" (the success screen's flying coin). Tuning comes from
// data/settings/track.json and data/settings/hazards.json.
namespace game {

void RegisterGateTemplates();
void RegisterPickupTemplates();
void RegisterHazardTemplates();
void RegisterMachineTemplates();
// "PathSwitcher", "Fork" (a PathSplitter with its two switchers), "ForkJoin" and the partner side
// track "SideTrackLoveOfLife"; tuning from data/settings/routes.json.
void RegisterSwitchTemplates();
// The climbing block "Steps" (a plain template the runner lays) and "Escalator", "EscalatorDouble".
void RegisterClimbTemplates();
// All of the above; safe to call more than once (a second registration replaces the first).
void RegisterTrackElements();

class ContactTable;
// The runner's contact rows of the track elements, each registered from its element's unit:
// clock gates, the row's pass-through volume, portals, the pickups and checkpoint flag, the
// hazards and the machines.
void RegisterGateContacts(ContactTable& table);
void RegisterRowContacts(ContactTable& table);
void RegisterPortalContacts(ContactTable& table);
void RegisterPickupContacts(ContactTable& table);
// Cars, jump sections and bridges; the roadside machines.
void RegisterHazardContacts(ContactTable& table);
void RegisterMachineContacts(ContactTable& table);
// All of the above.
void RegisterTrackContacts(ContactTable& table);

}  // namespace game
