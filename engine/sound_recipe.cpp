/*
 * Holds the clip recipes in one process-wide book, replaced whole by Set and looked up by Find,
 * with a name list kept in step.
 */
#include "engine/sound_recipe.h"

#include <utility>

namespace engine {
namespace {

struct Book {
    std::map<std::string, SoundRecipe> recipes;
    std::vector<std::string> names;
};

Book& TheBook() {
    static Book book;
    return book;
}

}  // namespace

void SoundRecipes::Set(std::map<std::string, SoundRecipe> recipes) {
    Book& book = TheBook();
    book.recipes = std::move(recipes);
    book.names.clear();
    // A map walks its keys in order, so the names come out sorted.
    for (const auto& [name, recipe] : book.recipes) book.names.push_back(name);
}

const SoundRecipe* SoundRecipes::Find(const std::string& clip) {
    const auto it = TheBook().recipes.find(clip);
    return it == TheBook().recipes.end() ? nullptr : &it->second;
}

const std::vector<std::string>& SoundRecipes::Names() { return TheBook().names; }

}  // namespace engine
