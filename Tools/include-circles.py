#!/usr/bin/env python3
"""Prints the include circles of a folder: the sets of classes whose files include one another,
directly or through others (strongly connected parts of the graph of `#include "..."` lines),
largest first, with the folders each one spans. A class in a circle cannot be read, or rebuilt,
without the rest.

A class is its header with its sources: a source belongs to the header it includes first when that
header sits in the same folder (every source opens with its own header, and a class split over
several sources, like the document's, opens each with the same one). So a header that includes
B and a B source that includes A make a circle, as they do for a reader.

    python3 Tools/include-circles.py Editor              every circle under Editor/
    python3 Tools/include-circles.py Editor/Document -n 1 only the largest
    python3 Tools/include-circles.py --root ../other Editor  the same count in another checkout

Every folder of the tree is on some target's include path and names are included bare, so an
include is resolved the way the build finds it: beside the including file first, then the file of
that name (or path ending) in the tree whose folder lies nearest to the includer.
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
SKIPPED_FOLDERS = {".git", "build", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def tree_files(root):
	files = []
	for folder, children, names in os.walk(root):
		children[:] = sorted(c for c in children if c not in SKIPPED_FOLDERS and not c.startswith("build"))
		for name in sorted(names):
			if name.endswith(SOURCE_ENDINGS):
				files.append(os.path.relpath(os.path.join(folder, name), root))
	return files


def shared_depth(a, b):
	depth = 0
	for x, y in zip(a.split(os.sep), b.split(os.sep)):
		if x != y:
			break
		depth += 1
	return depth


def resolve(includer, name, by_name, known):
	beside = os.path.normpath(os.path.join(os.path.dirname(includer), name))
	if beside in known:
		return beside
	candidates = [f for f in by_name.get(os.path.basename(name), []) if f.endswith(os.sep + name) or f == name]
	if not candidates:
		return None
	return max(candidates, key=lambda f: (shared_depth(includer, f), f))


def include_graph(root, files):
	"""The classes (named by their header, or by the file itself) with the classes they include,
	and the files of each class."""
	known = set(files)
	by_name = {}
	for f in files:
		by_name.setdefault(os.path.basename(f), []).append(f)
	includes = {}
	for f in files:
		targets = []
		with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
			for line in text:
				match = INCLUDE.match(line)
				if match:
					target = resolve(f, match.group(1), by_name, known)
					if target and target != f:
						targets.append(target)
		includes[f] = targets
	owner = {}
	for f in files:
		first = includes[f][0] if includes[f] else None
		is_source = not f.endswith((".h", ".hpp", ".inl"))
		if is_source and first and os.path.dirname(first) == os.path.dirname(f) and first.endswith(".h"):
			owner[f] = first
		else:
			owner[f] = f
	graph, members = {}, {}
	for f in files:
		node = owner[f]
		members.setdefault(node, []).append(f)
		edges = graph.setdefault(node, set())
		edges.update(owner[t] for t in includes[f] if owner[t] != node)
	return {n: sorted(e) for n, e in graph.items()}, members


def circles(graph):
	"""Tarjan's strongly connected components, without recursion (include chains run deep)."""
	index, low, on_stack, stack, found = {}, {}, set(), [], []
	counter = 0
	for start in graph:
		if start in index:
			continue
		work = [(start, 0)]
		while work:
			node, edge = work.pop()
			if edge == 0:
				index[node] = low[node] = counter
				counter += 1
				stack.append(node)
				on_stack.add(node)
			recurse = False
			edges = graph[node]
			while edge < len(edges):
				nxt = edges[edge]
				edge += 1
				if nxt not in index:
					work.append((node, edge))
					work.append((nxt, 0))
					recurse = True
					break
				if nxt in on_stack:
					low[node] = min(low[node], index[nxt])
			if recurse:
				continue
			if low[node] == index[node]:
				part = []
				while True:
					member = stack.pop()
					on_stack.discard(member)
					part.append(member)
					if member == node:
						break
				if len(part) > 1:
					found.append(sorted(part))
			if work:
				parent = work[-1][0]
				low[parent] = min(low[parent], low[node])
	return found


def main():
	parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
	parser.add_argument("folders", nargs="+", help="folders (relative to the tree's root) whose circles to print")
	parser.add_argument("-n", type=int, default=0, help="print only the N largest circles")
	parser.add_argument("--root", help="the tree to count (default: the one this script is in)")
	args = parser.parse_args()

	here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
	root = os.path.normpath(os.path.abspath(args.root) if args.root else here)
	files = tree_files(root)
	prefixes = [os.path.normpath(f) + os.sep for f in args.folders]
	graph, members = include_graph(root, files)
	found = [(len(c), sorted(f for n in c for f in members[n])) for c in circles(graph)]
	found = [c for c in found if any(m.startswith(p) for m in c[1] for p in prefixes)]
	found.sort(key=lambda c: (-len(c[1]), c[1]))
	if args.n:
		found = found[: args.n]
	if not found:
		print("no include circle under " + ", ".join(args.folders))
		return 0
	for classes, part in found:
		folders = sorted({os.path.dirname(m) for m in part})
		print(f"{len(part)} files ({classes} classes) in {len(folders)} folder(s): " + ", ".join(folders))
		for member in part:
			print("  " + member)
	return 0


if __name__ == "__main__":
	sys.exit(main())
