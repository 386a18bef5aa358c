#!/usr/bin/python3
"""Prints what a screen reader can ask of every object of the program with process id
<pid>, one object a line, tab-separated:

    depth, role, name, description, states, interfaces, labelled by, text

"states" and "interfaces" are comma-separated; "labelled by" is the name of the
object's label; "text" is what its Text or Value interface gives. Exits 1 when the
program is not on the accessibility bus.

    accessibility_tree.py <pid>
"""
import sys

import pyatspi


def flat(value):
    return " ".join(str(value).split("\t")).replace("\n", " ").replace("\r", " ")


def labels(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return ",".join(names)


def text(accessible, interfaces):
    if "Text" in interfaces:
        return accessible.queryText().getText(0, -1)
    if "Value" in interfaces:
        return str(accessible.queryValue().currentValue)
    return ""


def walk(accessible, depth, out):
    interfaces = accessible.get_interfaces()
    states = sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates())
    fields = (depth, accessible.getRoleName(), accessible.name, accessible.description, ",".join(states),
              ",".join(sorted(interfaces)), labels(accessible), text(accessible, interfaces))
    out.append("\t".join(flat(field) for field in fields))
    for child in accessible:
        if child is not None:
            walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            out = []
            walk(application, 0, out)
            print("\n".join(out))
            return 0
    print(f"no program with pid {pid} on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
