#include "mirror/namerule.h"

bool nameok(const Tree::Node &node)
{
    for (const Tree::Node *n = &node; n && n->type != Tree::TYPE_ROOT; n = n->parent)
        if (!usableName(n->name))
            return false;
    return true;
}
