#pragma once
// Registers the track elements a level layout may place, by name: "GateRow" (four lanes),
// "GateRow3", "GateRow2", "PortalRow", "Cash", "Pill", "Heart", "Checkpoint", "TriggerRelay",
// "ScrollingStripes", the hazards "CarsObstacle", "JumpObstacle", "Bridge", "RedZone", the
// machines "ATM", "ItemDispenser", the pools, the instant-death skull "DeathSkull", the waiting baby
// "BabySpawner" and the partner "LOLPickup", and the plain templates "PillYounger", "PillOlder"
// (pill models the cohort lists) and "CoinIcon" (the success screen's flying coin). Tuning comes
// from data/settings/track.json and data/settings/hazards.json.
namespace game {

struct Behaviours;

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

// What the track elements do to runners and show the bot, each registered from its element's
// unit: clock gates (and climbing them), the row's pass-through volume, portals, the pickups and
// checkpoint flag, the skull, the hazards, the machines, the switchers, the followers, the
// escalators and the pools. The order is the order the bot's index holds their kinds in.
void RegisterGateBehaviours(Behaviours& b);
void RegisterRowBehaviours(Behaviours& b);
void RegisterPortalBehaviours(Behaviours& b);
void RegisterPickupBehaviours(Behaviours& b);
// Cars, jump sections, bridges, red zones and potholes.
void RegisterHazardBehaviours(Behaviours& b);
void RegisterMachineBehaviours(Behaviours& b);
void RegisterTrackBehaviours(Behaviours& b);

}  // namespace game
