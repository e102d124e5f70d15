/*
 * Climbs the parent links from a node up to the root, whose own name is left out, either to check
 * each name or to join them into a path.
 */
#include "mirror/namerule.h"

#include "platform/names.h"

#include <vector>

std::optional<std::string> nameProblemOf(const Tree::Node &node)
{
    std::optional<std::string> first;
    // In X/Y/file with X and Y both unusable, Y is stored first and then replaced by X.
    for (const Tree::Node *n = &node; n && n->type != Tree::TYPE_ROOT; n = n->parent)
        if (const auto why = platform::nameProblem(n->name))
            first = platform::UnusableName(n->name, *why).what();  // the one nearest the top wins
    return first;
}

bool nameok(const Tree::Node &node)
{
    return !nameProblemOf(node);
}

std::filesystem::path localPathIn(const std::filesystem::path &top, const Tree::Node &node)
{
    // The climb collects the names deepest first, so they are joined in reverse. For the root it
    // stays empty and `top` is returned.
    std::vector<const Tree::Node *> down;
    for (const Tree::Node *n = &node; n && n->type != Tree::TYPE_ROOT; n = n->parent)
        down.push_back(n);
    std::filesystem::path path = top;
    for (auto n = down.rbegin(); n != down.rend(); ++n)
        path = platform::inFolder(path, (*n)->name);
    return path;
}
