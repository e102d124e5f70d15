/*
 * Builds the tree from the root downwards: ownership runs down through `children`, plain pointers
 * run up to the parent and the root. A create function constructs a node, whose base constructor
 * counts it at the root, then appends it to its parent. The folder and file lists both filter one
 * pre-order walk, so the pointers they hand out live only as long as the tree.
 */
#include "mirror/Tree.h"

namespace Tree {

Node::Node(int type, DirNode *parent, const std::string &name, const std::string &date)
    : type(type), parent(parent), name(name), date(date)
{
    // Only RootNode is made without a parent; it sets `root` and its own counters.
    root = nullptr;
    // The parent was built first, so its `root` is already set and can be copied without climbing.
    // The count rises here, before create() puts the node into `children`.
    if (parent) {
        root = parent->root;
        if (isfolder())
            ++root->nfolders;
        else
            ++root->nfiles;
    }
}

std::string Node::path() const
{
    if (!parent)
        return {};
    std::vector<const Node *> above;
    std::size_t length = 1;
    // Stops at the root, whose name is "/" and whose slash is added separately below. For a file
    // in /A/B, `above` holds B then A, `length` is 1 + 2 + 2 = 5, and the reversed join gives
    // "/A/B/".
    for (const Node *n = parent; n->parent; n = n->parent) {
        above.push_back(n);
        length += n->name.size() + 1;
    }
    std::string p;
    p.reserve(length);
    p += '/';
    for (auto n = above.rbegin(); n != above.rend(); ++n)
        p += (*n)->name + '/';
    return p;
}

std::string Node::text() const
{
    return "[" + nodetype() + "] " + fullpath();
}

std::ostream &operator<<(std::ostream &out, const Node &node)
{
    return out << node.text();
}

FileNode::FileNode(DirNode &parent, const std::string &filename, const std::string &size,
                   const std::string &date)
    : Node(TYPE_FILE, &parent, filename, date), size(size)
{
}

FileNode &FileNode::create(DirNode &parent, const std::string &filename, const std::string &size,
                           const std::string &date)
{
    auto *node = new FileNode(parent, filename, size, date);
    parent.children.emplace_back(node);
    return *node;
}

DirNode::DirNode(DirNode *parent, const std::string &name, const std::string &date)
    : Node(TYPE_DIR, parent, name, date)
{
}

DirNode &DirNode::create(DirNode &parent, const std::string &name, const std::string &date)
{
    auto *node = new DirNode(&parent, name, date);
    parent.children.emplace_back(node);
    return *node;
}

void DirNode::walk(std::vector<Node *> &out) const
{
    out.push_back(const_cast<DirNode *>(this));
    for (const auto &child : children) {
        if (child->isfolder())
            static_cast<const DirNode &>(*child).walk(out);
        else
            out.push_back(child.get());
    }
}

std::vector<Node *> DirNode::traverse() const
{
    std::vector<Node *> out;
    walk(out);
    return out;
}

void DirNode::show(const std::string &tab, std::ostream &out) const
{
    out << tab << " " << text() << "\n";
    for (const auto &child : children)
        if (child->isfolder())
            static_cast<const DirNode &>(*child).show(tab + "   ", out);
    // Only the call on the root flushes, once the whole tree is out; showing a subtree leaves that
    // to the caller.
    if (!parent)
        out.flush();
}

RootNode::RootNode(const std::string &home) : DirNode(nullptr, "/", {}), home(home)
{
    // Without a parent the base constructor counted nothing and left `root` null, so the root
    // enters itself here as the first folder.
    root = this;
    nfolders = 1;
    nfiles = 0;
    type = TYPE_ROOT;
}

std::string RootNode::text() const
{
    return Node::text() + " (HOME: " + home + ")";
}

std::vector<DirNode *> RootNode::folders() const
{
    std::vector<DirNode *> out;
    for (Node *n : traverse())
        if (n->isfolder())
            out.push_back(static_cast<DirNode *>(n));
    return out;
}

std::vector<FileNode *> RootNode::files() const
{
    std::vector<FileNode *> out;
    for (Node *n : traverse())
        if (n->isfile())
            out.push_back(static_cast<FileNode *>(n));
    return out;
}

} // namespace Tree
