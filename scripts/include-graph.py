#!/usr/bin/env python3
"""Draws the include graph of the source folders and fails on a cycle.

Every file under src/ belongs to its folder (core/card/fat, gui/app, cli, ...). An edge
A -> B means that a file in A includes a header of B. A folder may use only the folders
below it, so the graph must have no cycle; the output lists every edge with its count, and
then each cycle with one include that makes it, so the line to change is easy to find.

It also holds the core's libraries to their link lines: a file of one core module
(tk6200_core_module in src/core/CMakeLists.txt) may include headers only of its own module
and of the modules its DEPS reach, so a new include across modules needs a new link first,
where a cycle shows at once.

    scripts/include-graph.py [--dot FILE]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
ROOTS = ("src/core", "src", "src/gui")


def folder_of(path, src):
    return os.path.relpath(os.path.dirname(path), src).replace(os.sep, "/")


def resolve(name, including_file, top):
    candidates = [os.path.join(os.path.dirname(including_file), name)]
    candidates += [os.path.join(top, root, name) for root in ROOTS]
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.normpath(candidate)
    return None


def collect_edges(top):
    src = os.path.join(top, "src")
    edges = {}
    for folder, _, files in os.walk(src):
        for file_name in files:
            if not file_name.endswith((".h", ".cpp", ".in")):
                continue
            path = os.path.join(folder, file_name)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for name in INCLUDE.findall(text):
                target = resolve(name, path, top)
                if target is None or not target.startswith(src + os.sep):
                    continue
                a, b = folder_of(path, src), folder_of(target, src)
                if a != b:
                    edges.setdefault((a, b), []).append(
                        (os.path.relpath(path, top), name))
    return edges


def strongly_connected(nodes, edges):
    """Tarjan's algorithm, iterative enough for a few dozen folders."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    successors = {n: sorted(b for (a, b) in edges if a == n) for n in nodes}

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in successors[node]:
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            result.append(sorted(component))

    for node in sorted(nodes):
        if node not in index:
            visit(node)
    return [c for c in result if len(c) > 1]


MODULE_CALL = re.compile(r"tk6200_core_module\(([^)]*)\)", re.S)


def core_modules(top):
    """{module: (folder, excluded subfolders, deps)} from the core's build file."""
    with open(os.path.join(top, "src/core/CMakeLists.txt"), encoding="utf-8") as build:
        text = build.read()
    text = re.sub(r"#[^\n]*", "", text)
    modules = {}
    for call in MODULE_CALL.findall(text):
        words = call.split()
        name, section, folder = words[0], None, words[0]
        deps, excluded = [], []
        for word in words[1:]:
            if word in ("FOLDER", "DEPS", "SYSTEM_LIBS", "EXCLUDE"):
                section = word
            elif section == "FOLDER":
                folder = word
            elif section == "DEPS" and word.startswith("tk6200_"):
                deps.append(word[len("tk6200_"):])
            elif section == "EXCLUDE" and not word.startswith("$"):
                excluded.append(word)
        modules[name] = ("core/" + folder, excluded, deps)
    return modules


def module_of(folder, modules):
    best = None
    for name, (root, excluded, _) in modules.items():
        inside = folder == root or folder.startswith(root + "/")
        if not inside or any(folder == f"{root}/{e}" or folder.startswith(f"{root}/{e}/")
                             for e in excluded):
            continue
        if best is None or len(root) > len(modules[best][0]):
            best = name
    return best


def link_violations(edges, modules):
    reach = {}

    def reachable(name, seen=()):
        if name not in reach:
            found = set()
            for dep in modules.get(name, ((), (), ()))[2]:
                if dep not in seen:
                    found |= {dep} | reachable(dep, seen + (name,))
            reach[name] = found
        return reach[name]

    problems = []
    for (a, b), uses in sorted(edges.items()):
        ma, mb = module_of(a, modules), module_of(b, modules)
        if ma and mb and ma != mb and mb not in reachable(ma):
            path, name = uses[0]
            problems.append(f"{path} includes \"{name}\" of tk6200_{mb}, "
                            f"which tk6200_{ma} does not link")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dot", help="also write the graph in Graphviz form to this file")
    args = parser.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    edges = collect_edges(top)
    nodes = {n for edge in edges for n in edge}
    for (a, b), uses in sorted(edges.items()):
        print(f"{a} -> {b} ({len(uses)})")
    if args.dot:
        with open(args.dot, "w", encoding="utf-8") as dot:
            dot.write("digraph folders {\n  rankdir=TB;\n")
            for (a, b), uses in sorted(edges.items()):
                dot.write(f'  "{a}" -> "{b}" [label="{len(uses)}"];\n')
            dot.write("}\n")
    cycles = strongly_connected(nodes, edges)
    for cycle in cycles:
        print("cycle: " + " <-> ".join(cycle), file=sys.stderr)
        members = set(cycle)
        for (a, b), uses in sorted(edges.items()):
            if a in members and b in members:
                path, name = uses[0]
                print(f"  {a} -> {b}: {path} includes \"{name}\"", file=sys.stderr)
    problems = link_violations(edges, core_modules(top))
    for problem in problems:
        print("unlinked: " + problem, file=sys.stderr)
    if cycles or problems:
        return 1
    print(f"no cycle among {len(nodes)} folders; every core include within its module's links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
