#pragma once
// The in-memory model of one remote folder tree, built by the mirror's
// search and walked by its download phase.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace Tree {

constexpr int TYPE_ROOT = 0;
constexpr int TYPE_DIR = 1;
constexpr int TYPE_FILE = 2;
inline const char *const Nodetype[] = {"R", "D", "F"};

class DirNode;
class RootNode;

class Node {
public:
    virtual ~Node() = default;
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    int type;
    DirNode *parent;   // absent for the root; non-owning
    RootNode *root;    // non-owning; the root refers to itself
    std::string name;
    std::string date;

    std::string nodetype() const { return Nodetype[type]; }
    // "" for the root, "/" below it, else the parent's path + name + "/":
    // made from the parents when asked for, so that a node holds its name
    // alone (a tree of millions of nodes, 64 levels deep).
    std::string path() const;
    std::string fullpath() const { return path() + name; }
    bool isfolder() const { return type == TYPE_ROOT || type == TYPE_DIR; }
    bool isfile() const { return type == TYPE_FILE; }
    // "[D] /X/Y"; the root adds " (HOME: home)".
    virtual std::string text() const;

protected:
    Node(int type, DirNode *parent, const std::string &name, const std::string &date);
};

std::ostream &operator<<(std::ostream &out, const Node &node);

class FileNode : public Node {
public:
    std::string size;  // as the listing shows it; compared as text

    // A file under `parent`, which owns it. Creating a node changes the
    // root's counters and the parent's children: when several threads build
    // one tree, each creation must be made under one common lock.
    static FileNode &create(DirNode &parent, const std::string &filename, const std::string &size,
                            const std::string &date = {});
    const std::string &getsize() const { return size; }

private:
    FileNode(DirNode &parent, const std::string &filename, const std::string &size,
             const std::string &date);
};

class DirNode : public Node {
public:
    int n_chdirs = 0;
    std::vector<std::unique_ptr<Node>> children;  // creation order; owning
    double prate = 0.0;

    // A folder under `parent`, which owns it; see FileNode::create on locking.
    static DirNode &create(DirNode &parent, const std::string &name, const std::string &date = {});

    void set_nchdirs(int n) { n_chdirs = n; }
    int get_nchdirs() const { return n_chdirs; }
    void set_prate(double r) { prate = r; }
    double get_prate() const { return prate; }

    // Pre-order walk of this subtree: a folder, then each child's walk in
    // `children` order. The tree must not change during a walk.
    std::vector<Node *> traverse() const;
    // One line per folder of the subtree: tab, a blank, the text form;
    // children are shown with tab + three blanks.
    void show(const std::string &tab = {}, std::ostream &out = std::cout) const;

protected:
    DirNode(DirNode *parent, const std::string &name, const std::string &date);

private:
    void walk(std::vector<Node *> &out) const;
};

class RootNode : public DirNode {
public:
    explicit RootNode(const std::string &home);

    std::string home;
    int nfolders = 0;
    int nfiles = 0;

    std::string text() const override;
    std::vector<Node *> nodes() const { return traverse(); }
    std::vector<DirNode *> folders() const;
    std::vector<FileNode *> files() const;
};

} // namespace Tree
