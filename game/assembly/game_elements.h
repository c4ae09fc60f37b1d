#pragma once
// Every element of the game, registered in one place: the templates a layout may place (the
// starter set, then each subsystem's), and what they do to runners and show the bot (their
// contact rows, hooks into the runner, parts of the runner templates and rows of the bot's sight
// table). Adding an element adds its family's row here once.
namespace game {

struct Behaviours;

// The game's behaviour tables, cleared and filled again: the runner's own rows, then the track's,
// then the level end's. Before the first runner template is built.
void RegisterGameBehaviours();
// The same into other tables (tests).
void RegisterGameBehaviours(Behaviours& b);

// Every template, then the behaviours; safe to call more than once.
void RegisterGameElements();

}  // namespace game
